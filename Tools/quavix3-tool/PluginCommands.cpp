// quavix3-tool plugins: which plug-ins the player would load, and why not.

#include "Json.h"
#include "QXPluginFramework.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

// Loads plug-ins through the host class and prints which were accepted and which were refused with
// a reason. RunPlugins builds one TQXGeneralPurpose over the folders, then reads its loaded
// entries and its refusals into two JSON arrays.
constexpr const char* kUsage =
    "usage: quavix3-tool plugins [FOLDER...]\n"
    "\n"
    "Loads the plug-ins of the FOLDERs (default: the player's plug-in folders)\n"
    "as the player does, then unloads them. Prints {\"loaded\": [{\"name\", \"file\"}],\n"
    "\"refused\": [{\"file\", \"reason\"}]}.\n";

int RunPlugins(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  // Folders named on the command line replace the default search folders; they are not added to
  // them.
  const std::vector<std::string> folders =
      args.Positional.empty() ? qx::PluginSearchFolders() : args.Positional;
  // The host is a local object, so it stays alive while its names and refusals are read and is
  // destroyed on return, after the JSON has been printed.
  qx::TQXGeneralPurpose host(nullptr, folders);
  TJson loaded = TJson::Array();
  for (size_t i = 0; i < host.Count(); ++i) {
    loaded.Push(TJson::Object({{"name", host.DisplayName(i)}, {"file", host.FileName(i)}}));
  }
  TJson refused = TJson::Array();
  for (const qx::TQXPluginRefusal& refusal : host.Refusals()) {
    refused.Push(TJson::Object({{"file", refusal.FileName}, {"reason", refusal.Reason}}));
  }
  PrintJson(TJson::Object({{"loaded", loaded}, {"refused", refused}}));
  return 0;
}

const TRegistration kRegistration{"plugins", "list the plug-ins the player would load", kUsage,
                                  RunPlugins};

}  // namespace

}  // namespace qxtool
