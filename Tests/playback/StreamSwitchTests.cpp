// Switching between the audio tracks of one file: a Matroska file with three
// tracks of their own languages and sine frequencies, played through the own
// graph; what the audio filter passes on is heard through its sample tap.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "TestSupport.h"

namespace qx {
namespace {

using namespace std::chrono_literals;
using qxtest::TTempDir;

// The first channel of every buffer the audio filter passes on.
struct TTap : IQXAudioFilterPCMCallBack {
  std::mutex Lock;
  std::vector<float> Samples;
  HRESULT ProcessPCM(uint8_t* buffer, int32_t bytes, int32_t* newBytes, const TQXAudioFormat* format) override {
    *newBytes = bytes;
    const int frameBytes = format->Channels * format->BitsPerSample / 8;
    std::lock_guard guard(Lock);
    for (int at = 0; format->IsFloat && at + frameBytes <= bytes; at += frameBytes) {
      float value;
      std::memcpy(&value, buffer + at, 4);
      Samples.push_back(value);
    }
    return S_OK;
  }
  HRESULT FormatChanged(const TQXAudioFormat*) override { return S_OK; }
  HRESULT Flush() override { return S_OK; }
  size_t Heard() {
    std::lock_guard guard(Lock);
    return Samples.size();
  }
  // Playback starts later on a busy machine: wait for the sound, not for a time.
  bool WaitUntilHeard(size_t samples, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Heard() < samples) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // The frequency between two sample counts, by upward zero crossings.
  double FrequencyBetween(size_t first, size_t last) {
    std::lock_guard guard(Lock);
    last = std::min(last, Samples.size());
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) crossings += Samples[i - 1] < 0 && Samples[i] >= 0;
    return last > first ? crossings * 44100.0 / static_cast<double>(last - first) : 0;
  }
};

struct TStream {
  int32_t Flags = -1;
  int32_t LanguageId = -1;
  int32_t Group = -1;
  std::string Name;
  std::optional<TAMMediaType> Type;
};

TStream StreamInfo(IAMStreamSelect& select, int index) {
  TStream s;
  EXPECT_EQ(select.Info(index, &s.Type, &s.Flags, &s.LanguageId, &s.Group, &s.Name), S_OK) << index;
  return s;
}

// The three-track file open, its sound tapped at the audio filter.
class StreamSwitchingTracks : public ::testing::Test {
 protected:
  void SetUp() override {
    player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
    ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("tracks.mkv")), S_OK);
    player.AudioFilter()->SetPCMCallBack(tap);
  }
  TTempDir dir;
  TQXMediaPlayer player;
  std::shared_ptr<TTap> tap = std::make_shared<TTap>();
};

// Three tracks make three inputs named after their languages and titles; a
// switch while playing keeps the position, moves the exclusive flag and
// changes what is heard from the first track's 440 Hz to the second's 660 Hz.
TEST_F(StreamSwitchingTracks, ThreeTracksSwitchWhilePlaying) {
  player.PlayPause();
  // The other tracks' names come with their first data, long before half a
  // second of the first track is heard.
  ASSERT_TRUE(tap->WaitUntilHeard(22050, 4s)) << tap->Heard();
  IAMStreamSelect* select = player.StreamSelect();
  ASSERT_NE(select, nullptr);
  int32_t count = 0;
  select->Count(&count);
  EXPECT_EQ(count, 3);
  const struct {
    int32_t Flags, LanguageId;
    const char* Name;
  } expected[] = {{2, 9, "English [Original]"}, {0, 7, "German [Synchron]"}, {0, 12, "French [Doublage]"}};
  for (int i = 0; i < 3; ++i) {
    const TStream s = StreamInfo(*select, i);
    EXPECT_EQ(s.Flags, expected[i].Flags) << i;
    EXPECT_EQ(s.LanguageId, expected[i].LanguageId) << i;
    EXPECT_EQ(s.Name, expected[i].Name) << i;
    EXPECT_EQ(s.Group, 1);
    ASSERT_TRUE(s.Type.has_value()) << i;
    EXPECT_EQ(s.Type->MajorType, guids::MEDIATYPE_Audio);
  }
  EXPECT_EQ(select->Info(3, nullptr, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(select->Info(-1, nullptr, nullptr, nullptr, nullptr, nullptr), S_FALSE);

  const int before = player.GetPositionMs();
  const size_t heardBefore = tap->Heard();
  ASSERT_EQ(select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  const int after = player.GetPositionMs();
  EXPECT_NEAR(after, before, 100);
  EXPECT_EQ(player.GetState(), StatePlaying);
  EXPECT_EQ(StreamInfo(*select, 1).Flags, AMSTREAMSELECTINFO_EXCLUSIVE);
  EXPECT_EQ(StreamInfo(*select, 0).Flags, 0);
  // Not eligible: already active, missing; the enable-all and empty flags are refused.
  EXPECT_EQ(select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_FALSE);
  EXPECT_EQ(select->Enable(5, AMSTREAMSELECTENABLE_ENABLE), S_FALSE);
  EXPECT_EQ(select->Enable(1, 0), E_NOTIMPL);
  EXPECT_EQ(select->Enable(0, AMSTREAMSELECTENABLE_ENABLEALL), E_NOTIMPL);
  ASSERT_TRUE(tap->WaitUntilHeard(heardBefore + 17640, 4s)) << tap->Heard();
  // A tenth of a second of margin on both sides of the switch.
  EXPECT_NEAR(tap->FrequencyBetween(heardBefore - 17640, heardBefore - 4410), 440, 15);
  EXPECT_NEAR(tap->FrequencyBetween(heardBefore + 4410, heardBefore + 17640), 660, 15);
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
}

// A switch before playing (the graph paused at the start) leaves it paused
// and the chosen track is what plays afterwards.
TEST_F(StreamSwitchingTracks, SwitchWhileStoppedPlaysTheChosenTrack) {
  ASSERT_EQ(player.StreamSelect()->Enable(2, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  EXPECT_EQ(player.GetState(), StateStopped);
  EXPECT_LT(player.GetPositionMs(), 100);
  player.PlayPause();
  // Three tenths of a second, once the start is well past.
  ASSERT_TRUE(tap->WaitUntilHeard(30870, 4s)) << tap->Heard();
  EXPECT_NEAR(tap->FrequencyBetween(17640, 30870), 880, 15);
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
}

// With stream switching off the filter keeps its one input: the first track
// plays, there is nothing to choose, and nothing switches.
TEST(StreamSwitching, OffKeepsOneInput) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path(), {}, "", "switching='0'"));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("tracks.mkv")), S_OK);
  IAMStreamSelect* select = player.StreamSelect();
  ASSERT_NE(select, nullptr);
  int32_t count = 0;
  select->Count(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(select->Info(0, nullptr, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_FALSE);
  player.PlayPause();
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
}

// A file whose demultiplexer names nothing takes its names from the side
// file beside it; a track without a name is "Audio Track N".
TEST(StreamSwitching, SideFileNamesTheTracksOfAnAvi) {
  TTempDir dir;
  const std::string film = dir.File("film.avi");
  std::filesystem::copy_file(qxtest::MediaFixture("video.avi"), film);
  qxtest::WriteFile(dir.File("film.mss"), "[MSS]\nAudio_1=0x0C\n");
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(film), S_OK);
  EXPECT_EQ(StreamInfo(*player.StreamSelect(), 0).Name, "French");
  player.CloseFile();

  std::filesystem::remove(dir.File("film.mss"));
  ASSERT_EQ(player.OpenFile(film), S_OK);
  EXPECT_EQ(StreamInfo(*player.StreamSelect(), 0).Name, "Audio Track 1");
}

}  // namespace
}  // namespace qx
