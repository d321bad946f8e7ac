#pragma once
// The plug-in host: finds the plug-in libraries, checks their information
// records, sends them the player's events and passes their requests on to the
// application.
//
// Every call into a plug-in is guarded: a C++ exception thrown by a plug-in is
// caught and logged, and the host goes on. A plug-in that crashes or blocks
// still takes the player with it; plug-ins run in the player's process.
//
// Invariant: a plug-in receives QX_MSG_INIT before any other message and
// QX_MSG_QUIT last. Everything runs on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "QXPluginAPI.h"
#include "UTypes.h"

namespace qx {

// What a plug-in's preferences-page request asks for. Caption is empty when
// the plug-in gave none.
struct TQXPluginPageRequest {
  int32_t Tag = 0;
  int32_t Id = 0;
  std::string Caption;
};

// A library the host would not load, and why (for the user to see).
struct TQXPluginRefusal {
  std::string FileName;
  std::string Reason;
};

// Implemented by the application's controller: the plug-ins' requests arrive
// here, on the main thread, from inside a plug-in's callback.
class IQXPluginRequests {
 public:
  virtual ~IQXPluginRequests() = default;
  // A remote command (QX_COMMAND_*): its result, -1 for an unknown command.
  virtual intptr_t RemoteCommand(int32_t Command) = 0;
  // The new page's window id, or -1 when the preferences are not open.
  virtual intptr_t AddPreferencesPage(const TQXPluginPageRequest& Request) = 0;
  // 1 when a page matched and is shown, otherwise -1.
  virtual intptr_t SelectPreferencesPage(const TQXPluginPageRequest& Request) = 0;
};

// The folders searched for plug-ins, in load order: beside the executable,
// then the user's data folder.
std::vector<std::string> PluginSearchFolders();

class TQXGeneralPurpose {
 public:
  // Loads every "*.so" of Folders at once: folder by folder, each in name
  // order. Requests may be null (the plug-ins' requests then answer -1).
  TQXGeneralPurpose(IQXPluginRequests* Requests, const std::vector<std::string>& Folders);
  ~TQXGeneralPurpose();  // UnloadAll
  TQXGeneralPurpose(const TQXGeneralPurpose&) = delete;
  TQXGeneralPurpose& operator=(const TQXGeneralPurpose&) = delete;

  // Refused (false, with the reason logged) when 64 are loaded, the file is
  // missing or not a loadable library, it is a library already loaded (also
  // through a link, or a file of the same name from an earlier folder), it
  // lacks QXPluginInfo, QXPluginInfo throws, or the record's kind or version
  // is wrong.
  bool LoadPlugin(const std::string& FileName);
  // Sends QX_MSG_QUIT and unloads. False for a bad index or when called from
  // inside a plug-in's callback (the library's code is still running).
  bool UnloadPlugin(size_t Index);
  void UnloadAll();

  // Calls every plug-in with a callback in load order; the last result, 1
  // when none was called.
  int32_t Broadcast(int32_t Message, intptr_t Param1, intptr_t Param2);
  // QX_MSG_PROPERTIES to one plug-in; true when it answered 0.
  bool ShowProperties(size_t Index, intptr_t OwnerWindow);

  // The player's events, as the controller reports them.
  void NotifyPlaying(const TMediaInformation& Media);
  void NotifyPaused(const TMediaInformation& Media);
  void NotifyStopped();
  void NotifyPreferences(bool Closing, intptr_t PreferencesWindow);

  size_t Count() const { return FPlugins.size(); }
  std::string DisplayName(size_t Index) const;
  const std::string& FileName(size_t Index) const { return FPlugins.at(Index).FileName; }
  // Every refusal since creation, in order.
  const std::vector<TQXPluginRefusal>& Refusals() const { return FRefusals; }

 private:
  struct TPlugin {
    void* Library = nullptr;
    QXPluginInfoRecord* Record = nullptr;
    std::string FileName;
  };

  void LoadFolder(const std::string& Folder);
  bool Refuse(const std::string& FileName, const std::string& Reason);
  bool AlreadyLoaded(void* Library, const std::string& FileName) const;
  bool CallPlugin(const TPlugin& Plugin, int32_t Message, intptr_t Param1, intptr_t Param2,
                  int32_t& Result);
  void SendMedia(int32_t Message, const TMediaInformation& Media);
  static intptr_t HostRequest(void* HostContext, intptr_t WParam, int32_t LParam);
  intptr_t HandleRequest(intptr_t WParam, int32_t LParam);

  IQXPluginRequests* FRequests;
  std::vector<TPlugin> FPlugins;
  std::vector<TQXPluginRefusal> FRefusals;
  int FCallDepth = 0;  // > 0 while a plug-in's callback runs
};

}  // namespace qx
