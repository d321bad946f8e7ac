// quavix3-tool playlist read|convert|export: the playlist readers, the native
// list writer and the export templates on files.

#include <optional>

#include "Json.h"
#include "QXPlaylistTemplates.h"
#include "QXConfig.h"
#include "QXPlaylistUtils.h"
#include "ToolCommand.h"
#include "UPlaylist.h"

namespace qxtool {

namespace {

// Loads playlists and reports, rewrites or exports them. RunPlaylist picks a handler by the first
// positional word, and each handler fills a fresh TQXPlaylist through LoadInto, so commands share
// no state. Wrong argument counts throw TUsageError, while problems with files go through Fail.
// Convert and Export load through LoadEntries, which also rejects a list without entries; Read
// accepts one and prints an empty array.
constexpr const char* kUsage =
    "usage: quavix3-tool playlist read FILE\n"
    "       quavix3-tool playlist convert IN OUT\n"
    "       quavix3-tool playlist export IN TEMPLATE OUT\n"
    "\n"
    "read loads FILE (format recognised by content) into an empty list and prints\n"
    "{\"format\": \"Q3L\"|\"QPL\"|\"B4S\"|\"M3U\"|\"PLS\"|\"MLS\"|\"NPL\"|\"LAP\"|null,\n"
    " \"current\": N, \"entries\": [{\"file\", \"caption\", \"length\"}, ...]}; lengths in ms,\n"
    "current -1 when no entry is current.\n"
    "convert loads IN and writes it as a native list (.q3l) to OUT.\n"
    "export loads IN and writes it through the export template TEMPLATE (.exp) to\n"
    "OUT with its extension replaced by the template's; it prints the path written.\n";

// Loads Path into List; false (after a message) when the file cannot be read.
bool LoadInto(qx::TQXPlaylist& list, const std::string& path, qx::TPlaylistFormat& format) {
  // When this returns false, format has not been written, so callers must test the result before
  // they use it.
  if (!qx::FileExistsNoDialog(path)) return false;
  qx::LoadPlaylist(list, path, true, &format);
  return true;
}

// Loads Path for a command that writes it out again: an unreadable file or
// one without entries gives the message to fail with.
std::optional<std::string> LoadEntries(qx::TQXPlaylist& list, const std::string& path) {
  // LoadInto needs somewhere to store the format, but the writing commands have no use for it and
  // drop it.
  qx::TPlaylistFormat format;
  if (!LoadInto(list, path, format)) return "cannot read " + path;
  // An empty list counts as a failure here so that convert and export stop before they touch the
  // output path.
  if (list.Count() == 0) return path + " holds no playlist entries";
  return std::nullopt;
}

int Read(const TWords& args) {
  // The verb itself is args[0], so a call with one operand has two words and FILE is args[1].
  if (args.size() != 2) throw TUsageError("read takes FILE");
  qx::TQXPlaylist list;
  qx::TPlaylistFormat format;
  if (!LoadInto(list, args[1], format)) return Fail("cannot read " + args[1]);
  TJson entries = TJson::Array();
  for (int i = 0; i < list.Count(); ++i) {
    const qx::TQXPlaylistItem& item = list.Items()[i];
    entries.Push(TJson::Object({{"file", item.FileName}, {"caption", item.Caption}, {"length", item.Length}}));
  }
  const std::string_view tag = qx::PlaylistFormatTag(format);
  // An empty tag stands for an unrecognised format and is printed as JSON null rather than as an
  // empty string.
  PrintJson(TJson::Object({{"format", tag.empty() ? TJson() : TJson(tag)},
                           {"current", list.CurrentItem()},
                           {"entries", std::move(entries)}}));
  return 0;
}

int Convert(const TWords& args) {
  if (args.size() != 3) throw TUsageError("convert takes IN and OUT");
  qx::TQXPlaylist list;
  if (const auto problem = LoadEntries(list, args[1])) return Fail(*problem);
  if (!qx::WriteFileAtomically(args[2], qx::NativePlaylistText(list))) return Fail("cannot write " + args[2]);
  PrintJson(TJson::Object({{"written", args[2]}, {"entries", list.Count()}}));
  return 0;
}

int Export(const TWords& args) {
  if (args.size() != 4) throw TUsageError("export takes IN, TEMPLATE and OUT");
  qx::TQXPlaylist list;
  if (const auto problem = LoadEntries(list, args[1])) return Fail(*problem);
  // The template is loaded here to check it and to learn its extension before anything is written;
  // SavePlaylistAsTemplate below gets the template's path, not this object.
  const qx::TQXPlaylistTemplate tpl(args[2], false);
  if (!tpl.Valid) return Fail(args[2] + " is not a usable export template");
  // This path serves the messages and the printed result: with a template whose extension is html,
  // OUT list.txt is reported as list.html. The save call takes the unchanged args[3], so both must
  // derive the extension in the same way.
  const std::string out = qx::ChangeFileExt(args[3], tpl.Extension);
  if (!qx::SavePlaylistAsTemplate(list, args[3], args[2])) return Fail("cannot write " + out);
  PrintJson(TJson::Object({{"written", out}, {"entries", list.Count()}}));
  return 0;
}

// The positional words are passed on with the verb still in front, which is what the handlers'
// size checks count on.
int RunPlaylist(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  if (args.Positional.empty()) throw TUsageError("expected read, convert or export");
  const std::string& verb = args.Positional[0];
  if (verb == "read") return Read(args.Positional);
  if (verb == "convert") return Convert(args.Positional);
  if (verb == "export") return Export(args.Positional);
  throw TUsageError("expected read, convert or export, not '" + verb + "'");
}

const TRegistration kRegistration{"playlist", "read, convert and export playlist files", kUsage, RunPlaylist};

}  // namespace

}  // namespace qxtool
