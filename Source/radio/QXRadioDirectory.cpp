/*
 * Turns the settings and one request into a list of URLs, tries them in order through HttpGet and
 * reads the first body that arrives into station rows. A failed fetch moves on to the next URL; a
 * body that arrives but cannot be read ends the search.
 */
#include "QXRadioDirectory.h"

#include <sstream>

#include "QXConfig.h"

namespace qx {

namespace {

std::vector<std::string> SplitServers(std::string Text) {
  for (char& c : Text)
    if (c == ',') c = ' ';
  std::istringstream words(Text);
  std::vector<std::string> servers;
  for (std::string server; words >> server;) servers.push_back(server);
  return servers;
}

// An answer without a usable playlist still counts as read, but with Replace false, so the caller
// keeps its rows.
void ReadDirectoryAnswer(const THttpResult& Fetched, TRadioAnswer& Answer) {
  std::string xml;
  if (!InflateZlib(Fetched.Body, xml, Answer.Error)) return;
  TStationListDocument document = ParseStationList(xml);
  Answer.Read = true;
  Answer.Replace = document.Replace;
  Answer.Stations = std::move(document.Stations);
}

// An empty JSON array is a valid answer here: it replaces the table with no rows.
void ReadRadioBrowserAnswer(const THttpResult& Fetched, TRadioAnswer& Answer) {
  Answer.Read = ParseRadioBrowserStations(Fetched.Body, Answer.Stations, Answer.Error);
  Answer.Replace = Answer.Read;
}

}  // namespace

TRadioSettings ReadRadioSettings() {
  TRadioSettings settings;
  settings.DirectoryHost = ReadSetting(RadioSettingsKey, "host", DefaultDirectoryHost);
  settings.RadioBrowserServers = SplitServers(ReadSetting(RadioSettingsKey, "servers", DefaultRadioBrowserServers));
  // 0 stands for a missing setting; zero and negative values keep the default of THttpOptions.
  const int stall = ReadSettingInteger(RadioSettingsKey, "stalltimeout", 0);
  if (stall > 0) settings.Http.StallTimeoutS = stall;
  return settings;
}

TRadioAnswer FetchStations(const TRadioRequest& Request, const TRadioSettings& Settings, const THttpProgress& Progress,
                           const std::atomic<bool>* Cancel) {
  std::vector<std::string> urls;
  if (Request.Source == TRadioSource::Directory)
    urls.push_back(DirectoryUrl(Settings.DirectoryHost));
  else
    for (const std::string& server : Settings.RadioBrowserServers)
      urls.push_back(RadioBrowserUrl(server, Request.Query));
  TRadioAnswer answer;
  // This text survives only when the list of URLs is empty. If the first server fails and the
  // second answers, the reset below drops the first error; if none answers, the last one tried
  // leaves its error.
  answer.Error = "no server is set";
  for (const std::string& url : urls) {
    const THttpResult fetched = HttpGet(url, Settings.Http, Progress, Cancel);
    if (!fetched.Ok) {
      answer.Error = fetched.Error;
      if (Cancel && Cancel->load()) break;
      continue;  // the next mirror may answer
    }
    answer = {};
    answer.Fetched = true;
    answer.Bytes = fetched.Body.size();
    if (Request.Source == TRadioSource::Directory)
      ReadDirectoryAnswer(fetched, answer);
    else
      ReadRadioBrowserAnswer(fetched, answer);
    break;
  }
  return answer;
}

}  // namespace qx
