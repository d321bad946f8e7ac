/*
 * Loads plug-in libraries, passes the player's events to their callbacks and brings their requests
 * back to the player. LoadPlugin checks the record a library returns, fills in its host fields and
 * sends QX_MSG_INIT before the plug-in joins FPlugins. Later messages go through CallPlugin, which
 * catches exceptions and counts the calls in progress in FCallDepth. Unloading is refused while
 * that count is above zero, because the code of a running callback must not be unmapped. Requests
 * enter through the static HostRequest, which finds its object in HostContext.
 */
#include "QXPluginFramework.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "QXTextEncoding.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace fs = std::filesystem;

namespace {

// A caption longer than this is cut: the text comes from a plug-in's memory.
constexpr size_t MaxCaptionBytes = 1024;

// Runs Call; an exception escaping from a plug-in is logged and reported as
// false. Thread cancellation is not an error of the plug-in and goes on.
template <typename TCall>
bool Guarded(const std::string& FileName, const char* What, TCall&& Call) {
  std::string reason;
  try {
    Call();
    return true;
  } catch (abi::__forced_unwind&) {
    // This handler must stand before the catch-all: glibc ends the process when a forced unwind is
    // swallowed instead of rethrown.
    throw;
  } catch (const std::exception& Error) {
    reason = Error.what();
  } catch (...) {
    reason = "an exception of unknown type";
  }
  DebugLog("Plug-in " + FileName + ": " + What + " threw: " + reason);
  return false;
}

std::vector<std::string> SortedLibraries(const std::string& Folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a missing or unreadable folder gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(Folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && name.ends_with(".so") && entry.is_regular_file(error)) {
      names.push_back(entry.path().string());
    }
  }
  // Directory order is unspecified; sorting makes the load order, and so the order in which
  // messages arrive, repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileNamePart(const std::string& Path) { return fs::path(Path).filename().string(); }

int32_t DurationInMilliseconds(int64_t Duration100ns) {
  // Ten thousand units of 100 ns make one millisecond: 2450000000 becomes 245000 ms. Negative
  // lengths become 0, and longer ones stop at INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(Duration100ns / 10000, 0, INT32_MAX));
}

}  // namespace

// The order decides which copy wins: AlreadyLoaded turns away a file whose name was loaded from an
// earlier folder.
std::vector<std::string> PluginSearchFolders() { return {PluginsFolder(), UserPluginsFolder()}; }

TQXGeneralPurpose::TQXGeneralPurpose(IQXPluginRequests* Requests,
                                     const std::vector<std::string>& Folders)
    : FRequests(Requests) {
  // Plug-ins run during construction and may send requests at once, so FRequests is set first.
  // They also keep this object's address, and can still send requests while the destructor unloads
  // them, so Requests must outlive the object.
  for (const std::string& folder : Folders) LoadFolder(folder);
}

TQXGeneralPurpose::~TQXGeneralPurpose() { UnloadAll(); }

void TQXGeneralPurpose::LoadFolder(const std::string& Folder) {
  if (Folder.empty()) return;
  for (const std::string& path : SortedLibraries(Folder)) LoadPlugin(path);
}

// Returns false in every case, so that LoadPlugin can log, record and leave in one statement.
bool TQXGeneralPurpose::Refuse(const std::string& FileName, const std::string& Reason) {
  DebugLog("Plug-in " + FileName + " not loaded: " + Reason);
  FRefusals.push_back({FileName, Reason});
  return false;
}

// The same library reached again (through a link dlopen sees the same handle)
// or a file of the same name from an earlier folder: two copies would both
// write the same outputs.
bool TQXGeneralPurpose::AlreadyLoaded(void* Library, const std::string& FileName) const {
  const std::string name = FileNamePart(FileName);
  return std::any_of(FPlugins.begin(), FPlugins.end(), [&](const TPlugin& Plugin) {
    return Plugin.Library == Library || FileNamePart(Plugin.FileName) == name;
  });
}

bool TQXGeneralPurpose::LoadPlugin(const std::string& FileName) {
  // Checked before dlopen, which already runs a library's static initializers.
  if (FPlugins.size() >= QX_PLUGIN_MAX_LOADED) {
    return Refuse(FileName, "already " + std::to_string(QX_PLUGIN_MAX_LOADED) + " plug-ins loaded");
  }
  std::error_code error;
  if (FileName.empty() || !fs::is_regular_file(FileName, error)) {
    return Refuse(FileName, "no such file");
  }
  // A path without a slash would make dlopen search the library path instead.
  const std::string path = FileName.find('/') == std::string::npos ? "./" + FileName : FileName;
  // RTLD_NOW makes an unresolved symbol fail here with a reason, not later in the middle of a
  // callback. RTLD_LOCAL keeps the symbols of one plug-in from being used to resolve those of
  // another.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    return Refuse(FileName, reason ? reason : "not a loadable library");
  }
  auto unloadAndRefuse = [&](const std::string& Reason) {
    // Balances the dlopen above. For a library that was loaded already this only drops the extra
    // reference, and the first copy stays usable.
    dlclose(library);
    return Refuse(FileName, Reason);
  };
  if (AlreadyLoaded(library, FileName)) return unloadAndRefuse("the same library is loaded already");

  auto info = reinterpret_cast<QXPluginInfoFunction>(dlsym(library, QX_PLUGIN_INFO_EXPORT));
  if (!info) return unloadAndRefuse("it does not export " QX_PLUGIN_INFO_EXPORT);
  QXPluginInfoRecord* record = nullptr;
  if (!Guarded(FileName, QX_PLUGIN_INFO_EXPORT, [&] { record = info(QX_PLUGIN_INTERFACE_VERSION); })) {
    return unloadAndRefuse(QX_PLUGIN_INFO_EXPORT " failed");
  }
  if (!record) return unloadAndRefuse(QX_PLUGIN_INFO_EXPORT " returned no record");
  // Kind and Version are checked before anything is written to the record, because the rest of its
  // layout is agreed only for this interface version.
  if (record->Kind != QX_PLUGIN_KIND_GENERAL) {
    return unloadAndRefuse("kind " + std::to_string(record->Kind) + " is not a general-purpose plug-in");
  }
  if (record->Version != QX_PLUGIN_INTERFACE_VERSION) {
    return unloadAndRefuse("interface version " + std::to_string(record->Version) + ", expected " +
                           std::to_string(QX_PLUGIN_INTERFACE_VERSION));
  }

  // Both fields must be set before QX_MSG_INIT, since the plug-in may send a request from inside
  // that call.
  record->HostRequest = &TQXGeneralPurpose::HostRequest;
  record->HostContext = this;
  TPlugin plugin{library, record, FileName};
  int32_t ignored = 0;
  // A plug-in whose start-up threw is kept: it may still work, and it will be
  // told to quit like every other.
  CallPlugin(plugin, QX_MSG_INIT, 0, 0, ignored);
  // Added only after QX_MSG_INIT has returned, so a broadcast set off during the start-up cannot
  // reach the plug-in ahead of it.
  FPlugins.push_back(std::move(plugin));
  DebugLog("Plug-in loaded: " + DisplayName(FPlugins.size() - 1) + " (" + FileName + ")");
  return true;
}

bool TQXGeneralPurpose::UnloadPlugin(size_t Index) {
  if (Index >= FPlugins.size() || FCallDepth > 0) return false;
  // A copy, because the erase below destroys the entry while the library handle is still needed.
  // The order matters too: the quit message needs the code mapped, and no entry may keep a record
  // pointer into a library that has been closed.
  const TPlugin plugin = FPlugins[Index];
  int32_t ignored = 0;
  CallPlugin(plugin, QX_MSG_QUIT, 0, 0, ignored);
  FPlugins.erase(FPlugins.begin() + static_cast<std::ptrdiff_t>(Index));
  dlclose(plugin.Library);
  return true;
}

// Takes the first entry each time, so plug-ins quit in the order they were loaded. The loop ends
// when none is left, or at once when called from inside a callback.
void TQXGeneralPurpose::UnloadAll() {
  while (UnloadPlugin(0)) {
  }
}

// False means no callback or one that threw; Result then keeps the value the caller gave it.
bool TQXGeneralPurpose::CallPlugin(const TPlugin& Plugin, int32_t Message, intptr_t Param1,
                                   intptr_t Param2, int32_t& Result) {
  const QXPluginCallback callback = Plugin.Record->Callback;
  if (!callback) return false;
  // A counter and not a flag, because a callback's request can lead to another message before the
  // first call returns.
  ++FCallDepth;
  const bool done = Guarded(Plugin.FileName, ("message " + std::to_string(Message)).c_str(),
                            [&] { Result = callback(Message, Param1, Param2); });
  --FCallDepth;
  return done;
}

// Returns the answer of the last callback that completed, or 1 when there was none: answers 0, an
// exception and 5 give 5. The size is read again each round, so a plug-in loaded meanwhile gets
// the message as well.
int32_t TQXGeneralPurpose::Broadcast(int32_t Message, intptr_t Param1, intptr_t Param2) {
  int32_t result = 1;
  // By index and by copy: a request handled inside a callback may load a
  // plug-in and so move the vector.
  for (size_t i = 0; i < FPlugins.size(); ++i) {
    const TPlugin plugin = FPlugins[i];
    CallPlugin(plugin, Message, Param1, Param2, result);
  }
  return result;
}

bool TQXGeneralPurpose::ShowProperties(size_t Index, intptr_t OwnerWindow) {
  if (Index >= FPlugins.size()) return false;
  int32_t result = -1;
  const TPlugin plugin = FPlugins[Index];
  return CallPlugin(plugin, QX_MSG_PROPERTIES, OwnerWindow, 0, result) && result == 0;
}

void TQXGeneralPurpose::SendMedia(int32_t Message, const TMediaInformation& Media) {
  // The record lives on the stack and points into Media's strings. That is enough because
  // Broadcast returns only after every callback has finished.
  const QXPluginMedia record{Media.FileName.c_str(), DurationInMilliseconds(Media.Duration),
                             Media.Title.c_str(),
                             static_cast<int32_t>(std::min<size_t>(Media.Title.size(), INT32_MAX))};
  Broadcast(Message, reinterpret_cast<intptr_t>(&record), 0);
}

void TQXGeneralPurpose::NotifyPlaying(const TMediaInformation& Media) { SendMedia(QX_MSG_PLAYING, Media); }
void TQXGeneralPurpose::NotifyPaused(const TMediaInformation& Media) { SendMedia(QX_MSG_PAUSED, Media); }
void TQXGeneralPurpose::NotifyStopped() { Broadcast(QX_MSG_STOPPED, 0, 0); }

void TQXGeneralPurpose::NotifyPreferences(bool Closing, intptr_t PreferencesWindow) {
  Broadcast(QX_MSG_PREFERENCES, Closing ? 1 : 0, PreferencesWindow);
}

std::string TQXGeneralPurpose::DisplayName(size_t Index) const {
  const char* name = FPlugins.at(Index).Record->Name;
  // The length is bounded because a name may fill the whole array without a final zero. Bytes that
  // are not UTF-8 are taken as Windows-1252. An index out of range throws from at().
  const std::string text(name, strnlen(name, QX_PLUGIN_NAME_SIZE));
  return IsValidUTF8(text) ? text : Windows1252ToUTF8(text);
}

// Static so that its address fits the plain C function pointer. The preset -1 is also the answer
// when the handler throws.
intptr_t TQXGeneralPurpose::HostRequest(void* HostContext, intptr_t WParam, int32_t LParam) {
  if (!HostContext) return -1;
  auto* host = static_cast<TQXGeneralPurpose*>(HostContext);
  intptr_t result = -1;
  // The plug-in's own frames lie between here and the host: nothing may
  // unwind through them.
  Guarded("request", "the player's handler", [&] { result = host->HandleRequest(WParam, LParam); });
  return result;
}

intptr_t TQXGeneralPurpose::HandleRequest(intptr_t WParam, int32_t LParam) {
  if (!FRequests) return -1;
  if (LParam == QX_REQUEST_COMMAND) return FRequests->RemoteCommand(static_cast<int32_t>(WParam));
  // WParam holds a number for a command and a pointer for the page requests, so it is not read as
  // a pointer until the request is known to be one of those.
  if (LParam != QX_REQUEST_ADD_PAGE && LParam != QX_REQUEST_SELECT_PAGE) return -1;
  const auto* raw = reinterpret_cast<const QXPluginPageRequest*>(WParam);
  if (!raw) return -1;
  TQXPluginPageRequest request{raw->Tag, raw->Id, {}};
  // The text is copied, so the request does not depend on the plug-in's memory; a null caption
  // stays empty.
  if (raw->Caption) request.Caption.assign(raw->Caption, strnlen(raw->Caption, MaxCaptionBytes));
  return LParam == QX_REQUEST_ADD_PAGE ? FRequests->AddPreferencesPage(request)
                                       : FRequests->SelectPreferencesPage(request);
}

}  // namespace qx
