#pragma once
// The Radio Manager's work without its window: where the directories are (the
// "radio" settings), and one fetch of a station list from either directory,
// read into rows. It runs on any thread; progress and cancellation come in
// from the caller.

#include <atomic>
#include <string>
#include <vector>

#include "QXHttp.h"
#include "QXStationList.h"

namespace qx {

inline constexpr char RadioSettingsKey[] = "radio";
inline constexpr char DefaultDirectoryHost[] = "yp.shoutcast.com";
inline constexpr char DefaultRadioBrowserServers[] =
    "https://de1.api.radio-browser.info https://fi1.api.radio-browser.info https://de2.api.radio-browser.info";

enum class TRadioSource { Directory, RadioBrowser };

struct TRadioSettings {
  std::string DirectoryHost = DefaultDirectoryHost;
  std::vector<std::string> RadioBrowserServers;  // base URLs, tried in order
  THttpOptions Http;
};

// From the settings file: radio/@host, radio/@servers (separated by blanks or
// commas) and radio/@stalltimeout (seconds).
TRadioSettings ReadRadioSettings();

struct TRadioRequest {
  TRadioSource Source = TRadioSource::Directory;
  TRadioBrowserQuery Query;  // Radio Browser only
};

struct TRadioAnswer {
  bool Fetched = false;  // false: Error says why nothing arrived
  size_t Bytes = 0;      // the size of the answer as it came over the network
  bool Read = false;     // false: Error says why the answer is no station list
  bool Replace = false;  // the rows replace the table's (else it keeps its own)
  std::vector<TStation> Stations;
  std::string Error;
};

TRadioAnswer FetchStations(const TRadioRequest& Request, const TRadioSettings& Settings,
                           const THttpProgress& Progress = {}, const std::atomic<bool>* Cancel = nullptr);

}  // namespace qx
