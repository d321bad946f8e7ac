// A plug-in for the host's tests, built in several variants by compile
// definitions. It records every message it receives; the test reads the record
// through TestPluginLog after opening the same library itself.
//
// Custom messages (outside the player's set): 200 makes a remote-command
// request (command in Param1), 201 asks to add a preferences page, 202 to
// select one; each returns the player's answer.
#include <stdexcept>
#include <string>

#include "QXPluginAPI.h"

#ifndef TEST_KIND
#define TEST_KIND QX_PLUGIN_KIND_GENERAL
#endif
#ifndef TEST_VERSION
#define TEST_VERSION QX_PLUGIN_INTERFACE_VERSION
#endif

namespace {

QXPluginInfoRecord Info{TEST_KIND, TEST_VERSION, "Test Recorder", {}, nullptr, nullptr, nullptr};
std::string Log;

void RecordMedia(const QXPluginMedia* Media) {
  Log += ":" + std::string(Media->FileName) + "|" + std::to_string(Media->Duration) + "|" +
         Media->Title + "|" + std::to_string(Media->TitleLength);
}

intptr_t Request(intptr_t WParam, int32_t LParam) {
  return Info.HostRequest(Info.HostContext, WParam, LParam);
}

[[maybe_unused]] int32_t Callback(int32_t Message, intptr_t Param1, intptr_t Param2) {
  Log += (Log.empty() ? "" : ";") + std::to_string(Message);
  if (Message == QX_MSG_PLAYING || Message == QX_MSG_PAUSED) {
    RecordMedia(reinterpret_cast<const QXPluginMedia*>(Param1));
  }
#ifdef TEST_THROW_IN_CALLBACK
  throw std::runtime_error("test plug-in failure");
#endif
  QXPluginPageRequest page{7, 3, "Test page"};
  switch (Message) {
    case 200:
      return static_cast<int32_t>(Request(Param1, QX_REQUEST_COMMAND));
    case 201:
      return static_cast<int32_t>(Request(reinterpret_cast<intptr_t>(&page), QX_REQUEST_ADD_PAGE));
    case 202:
      return static_cast<int32_t>(Request(reinterpret_cast<intptr_t>(&page), QX_REQUEST_SELECT_PAGE));
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* TestPluginLog() { return Log.c_str(); }

#ifndef TEST_NO_EXPORT
__attribute__((visibility("default"))) QXPluginInfoRecord* QXPluginInfo(int32_t) {
#ifdef TEST_THROW_IN_INFO
  throw std::logic_error("no record today");
#endif
  Info.Callback = Callback;
  return &Info;
}
#endif
}
