// The station lists of both directories read from bytes, and the HTTP fetch
// against a loopback server: time-outs, dropped connections, redirects,
// cancellation and the size bound.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QXHttp.h"
#include "QXRadioDirectory.h"
#include "QXStationList.h"
#include "RadioServer.h"
#include "UDebug.h"

namespace {

using namespace qx;
using namespace qxtest;
using Clock = std::chrono::steady_clock;

struct TListCase {
  const char* Xml;
  bool Replace;
  size_t Rows;
  const char* FirstName;
  const char* FirstUrl;
};

// The document's rules: the root and its count decide whether the table is
// replaced; an entry needs an attribute; element names in any case, the
// Playstring attribute only in its own.
TEST(StationList, DocumentRules) {
  const TListCase cases[] = {
      {"<playlist num_entries='1'><entry Playstring='u'><name>A</name><genre>G</genre><nowplaying>N</nowplaying>"
       "<bitrate>64</bitrate><listeners>7</listeners></entry></playlist>",
       true, 1, "A", "u"},
      {"<PlayList num_entries='2'><ENTRY Playstring='u1'><NAME>A</NAME></ENTRY><Entry Playstring='u2'/></PlayList>",
       true, 2, "A", "u1"},
      {"<playlist num_entries='0'><entry Playstring='u'><name>A</name></entry></playlist>", false, 0, "", ""},
      {"<playlist><entry Playstring='u'><name>A</name></entry></playlist>", false, 0, "", ""},
      {"<playlist num_entries='many'><entry Playstring='u'/></playlist>", false, 0, "", ""},
      {"<stations num_entries='1'><entry Playstring='u'/></stations>", false, 0, "", ""},
      // An entry without attributes opens no row, and its text goes nowhere.
      {"<playlist num_entries='1'><entry><name>lost</name></entry><entry x='1'><name>B</name></entry></playlist>", true,
       1, "B", ""},
      {"<playlist num_entries='1'><entry playstring='lower'><genre>G</genre></entry></playlist>", true, 1, "", ""},
      // Text outside an entry's elements, and anything after the root's end, is ignored.
      {"<playlist num_entries='1'><name>no</name><entry Playstring='u'>loose<name>C</name>tail</entry></playlist>"
       "<playlist num_entries='1'><entry Playstring='after'/></playlist>",
       true, 1, "C", "u"},
      {"<playlist num_entries='3'><entry Playstring='u'><name>Broken &amp; cut", true, 1, "Broken & cut", "u"},
      {"", false, 0, "", ""},
  };
  for (const TListCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    const TStationListDocument document = ParseStationList(c.Xml);
    EXPECT_EQ(document.Replace, c.Replace);
    ASSERT_EQ(document.Stations.size(), c.Rows);
    if (c.Rows == 0) continue;
    EXPECT_EQ(document.Stations[0].Name, c.FirstName);
    EXPECT_EQ(document.Stations[0].PlayUrl, c.FirstUrl);
  }
  const TStation station = ParseStationList(cases[0].Xml).Stations[0];
  EXPECT_EQ(station.Genre, "G");
  EXPECT_EQ(station.Info, "N");
  EXPECT_EQ(station.Bitrate, "64");
  EXPECT_EQ(station.Popularity, "7");
}

// Empty input is an empty list; anything that is not a whole zlib stream, or
// inflates past the bound, is an error rather than a partial list.
TEST(StationList, Inflate) {
  const std::string xml = StationListXml(50, "http://x/");
  std::string output, error;
  ASSERT_TRUE(InflateZlib(ZlibCompressed(xml), output, error));
  EXPECT_EQ(output, xml);
  EXPECT_TRUE(InflateZlib("", output, error));
  EXPECT_TRUE(output.empty());
  EXPECT_FALSE(InflateZlib(xml, output, error));
  EXPECT_NE(error.find("not a compressed list"), std::string::npos) << error;
  const std::string packed = ZlibCompressed(xml);
  EXPECT_FALSE(InflateZlib(packed.substr(0, packed.size() / 2), output, error));
  EXPECT_EQ(error, "the compressed list breaks off");
  const std::string bomb = ZlibCompressed(std::string(8 * 1024 * 1024, ' '));
  EXPECT_FALSE(InflateZlib(bomb, output, error, 1024 * 1024));
  EXPECT_NE(error.find("more than 1 MiB"), std::string::npos) << error;
}

// A Radio Browser answer: the resolved address wins over the listed one,
// numbers become text, values nested deeper are ignored, and anything that is
// not an array of stations is refused whole.
TEST(StationList, RadioBrowserAnswer) {
  const char* answer = R"([
    {"name": "Jazz One", "url": "http://listed/1", "url_resolved": "http://resolved/1", "tags": "jazz,swing",
     "country": "Austria", "bitrate": 128, "votes": 4021, "extra": {"name": "inner"}, "list": ["x", 1]},
    {"name": "Fallback", "url": "http://listed/2", "url_resolved": "", "bitrate": 0, "votes": 1.5, "tags": null,
     "nested": {"url": "http://inner/"}}
  ])";
  std::vector<TStation> stations;
  std::string error;
  ASSERT_TRUE(ParseRadioBrowserStations(answer, stations, error)) << error;
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0].Name, "Jazz One");
  EXPECT_EQ(stations[0].PlayUrl, "http://resolved/1");
  EXPECT_EQ(stations[0].Genre, "jazz,swing");
  EXPECT_EQ(stations[0].Info, "Austria");
  EXPECT_EQ(stations[0].Bitrate, "128");
  EXPECT_EQ(stations[0].Popularity, "4021");
  EXPECT_EQ(stations[1].PlayUrl, "http://listed/2");
  EXPECT_EQ(stations[1].Bitrate, "");
  EXPECT_EQ(stations[1].Popularity, "1.5");

  for (const std::string& bad : {std::string(R"({"name": "not in an array"})"), std::string("[{\"name\": \"cut"),
                                 std::string("<html>busy</html>"), std::string(200000, '[')}) {
    EXPECT_FALSE(ParseRadioBrowserStations(bad, stations, error)) << bad.substr(0, 40);
    EXPECT_TRUE(stations.empty());
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(ParseRadioBrowserStations("[]", stations, error));
}

TEST(StationList, RadioBrowserQueries) {
  EXPECT_EQ(RadioBrowserUrl("https://de1.api.radio-browser.info/", {}),
            "https://de1.api.radio-browser.info/json/stations/topvote?limit=500&hidebroken=true");
  EXPECT_EQ(RadioBrowserUrl("http://h", {"Rock & Roll", "", "at"}),
            "http://h/json/stations/search?order=votes&reverse=true&limit=500&hidebroken=true"
            "&name=Rock%20%26%20Roll&countrycode=at");
  EXPECT_EQ(RadioBrowserUrl("http://h", {"", "jazz", "Österreich"}),
            "http://h/json/stations/search?order=votes&reverse=true&limit=500&hidebroken=true"
            "&tag=jazz&country=%C3%96sterreich");
}

class Fetch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetDebugLogFileName("/dev/null"); }
  void SetUp() override {
    ASSERT_TRUE(FServer.Running());
    FServer.Serve("list.z", FBody);
  }
  TRadioServer FServer;
  const std::string FBody = ZlibCompressed(StationListXml(500, "http://x/"));
};

TEST_F(Fetch, WholeAnswersAndRedirects) {
  size_t lastProgress = 0;
  THttpResult result = HttpGet(FServer.Url("list.z"), {}, [&](size_t Received) { lastProgress = Received; });
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Body, FBody);
  EXPECT_EQ(lastProgress, FBody.size());
  result = HttpGet(FServer.Url("redirect/list.z"));
  EXPECT_TRUE(result.Ok && result.Body == FBody) << result.Error;
}

// Every failure is a failure with a reason, never a short body taken as whole.
TEST_F(Fetch, Failures) {
  struct TCase {
    std::string Url;
    size_t MaxBytes;
    const char* Reason;
  } cases[] = {
      {FServer.Url("missing"), 10000, "the server answered HTTP 404"},
      {FServer.Url("drop/list.z"), 10000, "the connection was dropped after"},
      {FServer.Url("stall/list.z"), 10000, "the server stopped sending after"},
      {FServer.Url("list.z"), 1000, "the answer is larger than 1000 bytes"},
      {"http://127.0.0.1:1/", 10000, "Couldn't connect"},
      {"file:///etc/passwd", 10000, "Unsupported protocol"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    THttpOptions options;
    options.StallTimeoutS = 1;
    options.MaxBytes = c.MaxBytes;
    const auto start = Clock::now();
    const THttpResult result = HttpGet(c.Url, options);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Body.empty());
    EXPECT_NE(result.Error.find(c.Reason), std::string::npos) << result.Error;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  }
}

// A cancel from another thread ends a stalled transfer within about a second.
TEST_F(Fetch, Cancel) {
  std::atomic<bool> cancel = false;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const auto start = Clock::now();
  const THttpResult result = HttpGet(FServer.Url("stall/list.z"), {}, {}, &cancel);
  canceller.join();
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error, "cancelled");
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

// A Radio Browser server that does not answer gives way to the next one.
TEST_F(Fetch, NextRadioBrowserServer) {
  FServer.Serve("json/stations/topvote", R"([{"name": "Only", "url": "http://s/1"}])");
  TRadioSettings settings;
  settings.RadioBrowserServers = {"http://127.0.0.1:1", FServer.Url("")};
  const TRadioAnswer answer = FetchStations({TRadioSource::RadioBrowser, {}}, settings);
  ASSERT_TRUE(answer.Fetched && answer.Read) << answer.Error;
  ASSERT_EQ(answer.Stations.size(), 1u);
  EXPECT_EQ(answer.Stations[0].PlayUrl, "http://s/1");
}

}  // namespace
