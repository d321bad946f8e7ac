// The player core and both graph builders on real files, played in real time
// through the null outputs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "TestSupport.h"

namespace qx {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using qxtest::TTempDir;

// Drives the player through whole sessions: a test writes a settings file into its own temporary
// directory, hands it to the player, opens a fixture, then plays, seeks or inspects the graph. The
// settings must be in place before OpenFile, which builds the graph from them. Timing is checked
// against the wall clock, so the limits leave room for slow starts. Player times count in units of
// 100 nanoseconds, 10000 to the millisecond, while positions read through GetPositionMs are
// already milliseconds.
constexpr int64_t kUnitsPerMs = 10000;

struct TFixtureFacts {
  const char* Name;
  bool HasVideo;
};

TEST(PlayerFixtures, EachFileOpensPlaysToTheEndInRealTime) {
  TTempDir dir;
  // One player takes all the files in turn without closing between them, so each open also has to
  // replace a graph that has played to its end.
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  const TFixtureFacts fixtures[] = {{"sine.mp3", false},  {"sine.ogg", false},  {"sine.wav", false},
                                    {"sine.flac", false}, {"video.avi", true}, {"video.mkv", true},
                                    {"video.mp4", true}};
  for (const TFixtureFacts& f : fixtures) {
    SCOPED_TRACE(f.Name);
    ASSERT_EQ(player.OpenFile(qxtest::MediaFixture(f.Name)), S_OK);
    const TMediaInformation& media = player.MediaInformation();
    // The fixtures last about two seconds; the margin covers formats whose length is not exact.
    EXPECT_NEAR(media.Duration / kUnitsPerMs, 2000, 120);
    EXPECT_EQ(media.HasVideo, f.HasVideo);
    if (f.HasVideo) {
      EXPECT_EQ(media.VideoWidth, 320);
      EXPECT_EQ(media.VideoHeight, 240);
      EXPECT_NEAR(media.FrameRate, 25.0, 0.01);
    }
    EXPECT_EQ(player.GetChannels(), 2);
    EXPECT_EQ(player.GetState(), StateStopped);
    // The log collects pins that could not be rendered, so an empty one means every stream found
    // its way to an output.
    EXPECT_TRUE(player.GraphLog().Count() == 0);
    const auto started = TClock::now();
    ASSERT_TRUE(player.PlayPause());
    EXPECT_EQ(player.GetState(), StatePlaying);
    EXPECT_TRUE(qxtest::WaitForEnd(player, 6000));
    // The null outputs must still keep to the clock. Without this lower bound, a graph that rushed
    // through the two seconds would pass.
    EXPECT_GT(TClock::now() - started, 1700ms);
  }
  // Closing also clears the media information, not only the state.
  player.CloseFile();
  EXPECT_EQ(player.GetState(), StateClosed);
  EXPECT_EQ(player.MediaInformation().FileName, "");
}

TEST(PlayerControl, PauseResumeSeekClampAndStop) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.ogg")), S_OK);
  EXPECT_FALSE(player.Pause());  // stopped: nothing to pause
  EXPECT_EQ(player.GetState(), StateStopped);
  ASSERT_TRUE(player.PlayPause());
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(player.Pause());
  EXPECT_EQ(player.GetState(), StatePaused);
  // Had the clock run on, the 300 ms sleep would move the position far beyond the tolerance of 20.
  const int pausedAt = player.GetPositionMs();
  std::this_thread::sleep_for(300ms);
  EXPECT_NEAR(player.GetPositionMs(), pausedAt, 20);
  // Pause is a toggle: a second call resumes.
  EXPECT_TRUE(player.Pause());
  EXPECT_EQ(player.GetState(), StatePlaying);

  // A target before the start is clamped to zero, so after 100 ms of playing the position is still
  // below 150.
  ASSERT_TRUE(player.Seek(-5000 * kUnitsPerMs));
  std::this_thread::sleep_for(100ms);
  EXPECT_LT(player.GetPositionMs(), 150);
  // One second plus the 100 ms sleep, less some time for the seek to take effect: 1000 to 1160 is
  // accepted.
  ASSERT_TRUE(player.Seek(1000 * kUnitsPerMs));
  std::this_thread::sleep_for(100ms);
  EXPECT_NEAR(player.GetPositionMs(), 1080, 80);
  // A minute is far past the end; the seek is clamped and still succeeds, and the end of stream
  // follows almost at once.
  ASSERT_TRUE(player.Seek(60000 * kUnitsPerMs));
  EXPECT_TRUE(qxtest::WaitForEnd(player, 1000));

  // Stop rewinds, and the graph can be played again even though it had reached its end.
  ASSERT_TRUE(player.Stop());
  EXPECT_EQ(player.GetState(), StateStopped);
  EXPECT_EQ(player.GetPositionMs(), 0);
  EXPECT_TRUE(player.PlayPause());
  EXPECT_EQ(player.GetState(), StatePlaying);
}

TEST(PlayerControl, RateIsClampedAndChangesTheSpeed) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  // Atomic, so the notification may come from another thread than the one reading the count.
  std::atomic<int> notified = 0;
  player.SetEventNotify([&notified] { ++notified; });
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.wav")), S_OK);
  // Set before playing starts, so the rate has to survive the change of state.
  ASSERT_TRUE(player.SetRate(5.0));
  EXPECT_EQ(player.Graph()->GetRate(), MaximumRate);
  const auto started = TClock::now();
  player.PlayPause();
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
  // Two seconds of sound at normal speed could not end within 1.5, so the clamped rate is really
  // applied and not just reported.
  EXPECT_LT(TClock::now() - started, 1500ms);
  EXPECT_EQ(notified, 1);  // the end of stream was announced before it was fetched
  EXPECT_TRUE(player.SetRate(0.1));
  EXPECT_EQ(player.Graph()->GetRate(), MinimumRate);
  EXPECT_TRUE(player.SetVolumeLevel(-5000));
}

// The result points into the given vector, which must outlive it; null when no filter has that
// name.
const TFilterInfo* FindFilter(const std::vector<TFilterInfo>& filters, const std::string& name) {
  for (const TFilterInfo& filter : filters)
    if (filter.Name == name) return &filter;
  return nullptr;
}

// The filter names from From downstream, following each first output pin.
std::vector<std::string> Downstream(const std::vector<TFilterInfo>& filters, std::string from) {
  std::vector<std::string> chain;
  // The walk ends when the name matches no filter, which includes the empty name left by a filter
  // without a connected output.
  while (const TFilterInfo* filter = FindFilter(filters, from)) {
    chain.push_back(from);
    // Cleared first so that the loop below can tell by emptiness whether it has already taken a
    // pin; later outputs are then ignored.
    from.clear();
    for (const TPinInfo& pin : filter->Pins)
      if (pin.IsOutput && pin.Connected && from.empty()) from = pin.PeerFilter;
    // A bound for graphs that loop back on themselves, which would otherwise never end the walk.
    if (chain.size() > 20) break;
  }
  return chain;
}

TEST(OwnGraph, AudioRunsThroughTheAudioFilterToTheOutput) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.mp3")), S_OK);
  ASSERT_NE(player.AudioFilter(), nullptr);
  // A snapshot kept in a variable, because FindFilter returns pointers into it.
  const std::vector<TFilterInfo> filters = player.Graph()->EnumFilters();
  const std::vector<std::string> chain = Downstream(filters, "Quavix3 Source File");
  // Fatal, as the next check reads the last element.
  ASSERT_GE(chain.size(), 4u);
  EXPECT_EQ(chain.back(), "Null Audio Output");
  EXPECT_NE(std::find(chain.begin(), chain.end(), QXAudioFilterGraphName), chain.end());
  // Which MP3 decoder is chosen depends on the installed plugins, so either will do. The lookup
  // cannot return null here, since the chain holds only names found in the same list.
  EXPECT_TRUE(std::any_of(chain.begin(), chain.end(), [&](const std::string& name) {
    return FindFilter(filters, name)->FactoryName == "avdec_mp3" ||
           FindFilter(filters, name)->FactoryName == "mpg123audiodec";
  }));
}

// Index 3 is the subtype line of a description, after the heading, the rule and the major type.
// Matching its beginning lets callers leave out the rest of the identifier.
bool LogNamesCodec(const TQXGraphLog& log, const std::string& line) {
  for (size_t i = 0; i < log.Count(); ++i)
    for (size_t t = 0; t < log.Item(i).SubItems.size(); ++t)
      if (MediaTypeDescription(log.Item(i).SubItems[t], t)[3].starts_with(line)) return true;
  return false;
}

TEST(OwnGraph, BlackListedDecoderLeavesThePinInTheLog) {
  TTempDir dir;
  const std::vector<std::string> decoders = qxtest::Mp3Decoders();
  // With no decoder installed the open would fail anyway and prove nothing about the black list.
  ASSERT_FALSE(decoders.empty());
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path(), decoders));
  // Every MP3 decoder is barred and the file has no other stream, so nothing can be rendered.
  EXPECT_EQ(player.OpenFile(qxtest::MediaFixture("sine.mp3")), S_FALSE);
  EXPECT_EQ(player.GetState(), StateClosed);
  // The log has to outlive the failed open, since it is what explains the failure.
  ASSERT_GE(player.GraphLog().Count(), 1u);
  // Items are named element::pin.
  EXPECT_NE(player.GraphLog().Item(0).Name.find("::"), std::string::npos);
  EXPECT_TRUE(LogNamesCodec(player.GraphLog(), "subtype: MPEG Layer-3 {00000055-"));

  // With a stream that still renders, the open succeeds and only logs the pin.
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("video.avi")), S_OK);
  EXPECT_TRUE(player.MediaInformation().HasVideo);
  // The film's MP3 sound found no decoder, so no audio filter was built in.
  EXPECT_EQ(player.AudioFilter(), nullptr);
  EXPECT_TRUE(LogNamesCodec(player.GraphLog(), "subtype: MPEG Layer-3"));
}

TEST(OwnGraph, MissingFilesAndTextFilesFail) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  EXPECT_EQ(player.OpenFile(dir.File("missing.mp3")), E_INVALIDARG);
  // A directory exists but is not a file, and is refused like a missing one.
  EXPECT_EQ(player.OpenFile(dir.Path()), E_INVALIDARG);
  // The name promises MP3 but the content is text. The file exists, so the answer is S_FALSE and
  // not E_INVALIDARG.
  qxtest::WriteFile(dir.File("notes.mp3"), "Nothing here is a media stream, just a few words of text.\n");
  EXPECT_EQ(player.OpenFile(dir.File("notes.mp3")), S_FALSE);
  EXPECT_STREQ(OpenFileMessage(S_FALSE), "CANNOT RENDER MEDIA!");
  EXPECT_EQ(player.GetState(), StateClosed);
}

TEST(OwnGraph, FirstStartWithoutFilterListStillPlays) {
  TTempDir dir;
  const std::string settings = dir.File("settings.xml");
  // The settings lack a filters section, a case in which the list reader reports failure.
  qxtest::WriteFile(settings, "<Quavix3.Configuration><playback><audio output='null'/></playback></Quavix3.Configuration>");
  TQXMediaPlayer player;
  player.SetSettingsFileName(settings);
  EXPECT_EQ(player.OpenFile(qxtest::MediaFixture("sine.flac")), S_OK);
  std::vector<TFilterListEntry> list;
  // Reading succeeds now, which shows that opening the file added the missing section.
  EXPECT_TRUE(GetBlackAndWhiteList(settings, list));
}

TEST(AutomaticGraph, PlaybinRendersWithoutOurFilters) {
  TTempDir dir;
  TQXMediaPlayer player;
  // This attribute selects the graph built by playbin in place of the player's own.
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path(), {}, "intelligentconnect='1'"));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("video.mkv")), S_OK);
  // The channel count is 0 although the file opens, as there is no audio filter in this graph.
  EXPECT_EQ(player.AudioFilter(), nullptr);
  EXPECT_EQ(player.GetChannels(), 0);
  EXPECT_TRUE(player.MediaInformation().HasVideo);
  EXPECT_NEAR(player.MediaInformation().Duration / kUnitsPerMs, 2000, 120);
  player.PlayPause();
  std::this_thread::sleep_for(300ms);
  // Well below the 300 ms slept, to allow for a slow start.
  EXPECT_GT(player.GetPositionMs(), 100);
  EXPECT_TRUE(player.Seek(1500 * kUnitsPerMs));
  EXPECT_TRUE(qxtest::WaitForEnd(player, 3000));
}

TEST(VideoOutput, FramesReachTheCallback) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  // Replaces the null video output of the settings file, and must be set before the open that
  // reads it.
  player.SetBuildOverrides([](TBuildSettings& s) { s.VideoOutput = "Default"; });
  std::mutex lock;
  int frames = 0, width = 0, stride = 0;
  // Frames may arrive on another thread, so the callback and the checks below share one lock.
  player.SetFrameCallback([&](const TVideoFrame& frame) {
    std::lock_guard guard(lock);
    ++frames;
    width = frame.Width;
    stride = frame.Stride;
  });
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("video.mp4")), S_OK);
  player.PlayPause();
  std::this_thread::sleep_for(1000ms);
  std::lock_guard guard(lock);
  // At 25 frames a second about 25 are due; 15 allows for a late start.
  EXPECT_GT(frames, 15);
  EXPECT_EQ(width, 320);
  // Four bytes a pixel make at least 1280 a row; more is allowed because rows can be padded.
  EXPECT_GE(stride, 320 * 4);
}

TEST(Streams, HttpStreamOpensAndPlays) {
  TTempDir dir;
  // Declared before the player and therefore destroyed after it, so the server answers for as long
  // as the player may read.
  qxtest::TLoopbackServer server(qxtest::MediaFixture("sine.mp3"));
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(server.Url("sine.mp3")), S_OK);
  // A plain HTTP file goes through the same source filter as a station.
  EXPECT_NE(FindFilter(player.Graph()->EnumFilters(), "Quavix3 SHOUTcast Source"), nullptr);
  player.PlayPause();
  EXPECT_TRUE(qxtest::WaitForEnd(player, 6000));
}

TEST(Streams, ShoutcastStationOpensAndPlays) {
  TTempDir dir;
  qxtest::TLoopbackServer server(qxtest::MediaFixture("sine.mp3"), true);
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  // The address has no file extension, so the format cannot be taken from the name.
  ASSERT_EQ(player.OpenFile(server.Url("station")), S_OK);
  const std::vector<TFilterInfo> filters = player.Graph()->EnumFilters();
  // The station mixes titles into the sound data, and this element has to take them out before the
  // decoder sees them.
  EXPECT_TRUE(std::any_of(filters.begin(), filters.end(), [](const TFilterInfo& f) { return f.FactoryName == "icydemux"; }));
  player.PlayPause();
  EXPECT_TRUE(qxtest::WaitForEnd(player, 6000));
}

TEST(Probe, DurationOfFilesAndZeroOtherwise) {
  TTempDir dir;
  // The probe answers in milliseconds, not in the player's 100 nanosecond units.
  EXPECT_NEAR(ProbeMediaDuration(qxtest::MediaFixture("sine.flac")), 2000, 50);
  EXPECT_NEAR(ProbeMediaDuration(qxtest::MediaFixture("video.mp4")), 2000, 120);
  // A missing file, a directory and a file without media all give 0, so a caller cannot tell these
  // cases apart.
  EXPECT_EQ(ProbeMediaDuration(dir.File("missing.ogg")), 0);
  EXPECT_EQ(ProbeMediaDuration(dir.Path()), 0);
  qxtest::WriteFile(dir.File("text.ogg"), "plain text");
  EXPECT_EQ(ProbeMediaDuration(dir.File("text.ogg")), 0);
}

}  // namespace
}  // namespace qx
