// quavix3-tool play, graph, probe and filters.

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "QXWaveFile.h"
#include "TestSupport.h"

namespace qx {
namespace {

using qxtest::RunTool;
using qxtest::ShellQuote;

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Runs the whole tool with the equaliser, pre-amplifier and seek options together. The seek to 500
// ms leaves about 1.5 s of the file to play.
TEST(PlayTool, PlaysToTheEndWithPositionLines) {
  qxtest::TTempDir dir;
  const std::string settings = qxtest::WriteSettings(dir.Path());
  const qxtest::TCommandResult result =
      RunTool("play " + ShellQuote(qxtest::MediaFixture("video.mkv")) + " --audio-out null --settings " +
              ShellQuote(settings) + " --bands 0,0,0,0,0,50,0,0,0,0 --preamp 120 --seek 500");
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  // The opening line is compared as text, so a change in the order, spacing or number format of
  // its fields fails here. The duration is that of the whole file, not of what remains after the
  // seek.
  EXPECT_NE(result.Stdout.find("{\"event\": \"opened\", \"result\": 0, \"duration_ms\": 2020, \"has_video\": true, "
                               "\"width\": 320, \"height\": 240, \"frame_rate\": 25, \"channels\": 2}"),
            std::string::npos)
      << result.Stdout;
  // Only a minimum is asked for, since the number of position lines depends on timing.
  EXPECT_GE(Count(result.Stdout, "\"event\": \"position\""), 2u);
  EXPECT_NE(result.Stdout.find("\"event\": \"eos\""), std::string::npos);
}

TEST(PlayTool, FailedOpenPrintsCodeAndMessage) {
  qxtest::TTempDir dir;
  const qxtest::TCommandResult result = RunTool("play " + ShellQuote(dir.File("none.mp3")) + " --audio-out null");
  EXPECT_EQ(result.ExitStatus, 1);
  // -2147024809 is 0x80070057, E_INVALIDARG, printed as a signed 32-bit number. The message is
  // compared word for word.
  EXPECT_NE(result.Stdout.find("\"result\": -2147024809, \"message\": \"FILE DOESN'T EXISTS!\""), std::string::npos)
      << result.Stdout;
  EXPECT_EQ(RunTool("play a.mp3 --bands 1,2").ExitStatus, 1);  // the open fails before the bands are read
  // Status 2 stands for a command line that cannot be used, status 1 for a command that ran and
  // failed.
  EXPECT_EQ(RunTool("play").ExitStatus, 2);
}

TEST(PlayTool, RecordsTheAudioAfterTheFilter) {
  qxtest::TTempDir dir;
  const std::string out = dir.File("out.wav");
  const qxtest::TCommandResult result =
      RunTool("play " + ShellQuote(qxtest::MediaFixture("sine.flac")) + " --audio-out null --seconds 1 --settings " +
              ShellQuote(qxtest::WriteSettings(dir.Path())) + " --record " + ShellQuote(out));
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  TWaveData wave;
  std::string error;
  ASSERT_TRUE(ReadWaveFile(out, wave, error)) << error;
  EXPECT_EQ(wave.Format.SampleRate, 44100u);
  EXPECT_EQ(wave.Format.Channels, 2);
  // Samples holds bytes, so the size is divided by the bytes per frame and then by the rate: in
  // 16-bit stereo, 176400 / 4 / 44100 = 1 s.
  const double seconds = static_cast<double>(wave.Samples.size()) / wave.Format.BlockAlign() / 44100;
  // The bounds are wide because the one-second limit need not fall exactly on a sample.
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 1.5);
}

TEST(GraphTool, ShowsFiltersConnectionsAndTheLog) {
  qxtest::TTempDir dir;
  const std::string file = ShellQuote(qxtest::MediaFixture("sine.mp3"));
  qxtest::TCommandResult result = RunTool("graph " + file + " --settings " + ShellQuote(qxtest::WriteSettings(dir.Path())));
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Stdout.find("\"name\": \"Quavix3 Audio\", \"factory\": \"qxaudiofilter\""), std::string::npos);
  EXPECT_NE(result.Stdout.find("\"connected_to\": \"Quavix3 Audio::sink_0\""), std::string::npos);
  EXPECT_NE(result.Stdout.find("\"log\": []"), std::string::npos);

  // Writes over the settings file of the first run, which has finished by now. With each MP3
  // decoder found on this machine on the black list, the graph cannot be completed.
  const std::string blocked = qxtest::WriteSettings(dir.Path(), qxtest::Mp3Decoders());
  result = RunTool("graph " + file + " --settings " + ShellQuote(blocked));
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_NE(result.Stdout.find("\"result\": 1"), std::string::npos);
  // The GUID begins with the wave format tag, 0x55 for MP3, which is how the log names the stream
  // left without a decoder.
  EXPECT_NE(result.Stdout.find("subtype: MPEG Layer-3 {00000055-0000-0010-8000-00AA00389B71}"), std::string::npos)
      << result.Stdout;
}

TEST(ProbeAndFiltersTools, PrintDurationAndRegistry) {
  qxtest::TCommandResult result = RunTool("probe " + ShellQuote(qxtest::MediaFixture("sine.ogg")));
  EXPECT_EQ(result.ExitStatus, 0);
  // Accepts durations such as 1990 or 2010 ms, as the length found for the two-second file need
  // not be exact.
  EXPECT_TRUE(result.Stdout.starts_with("{\"duration_ms\": 19") || result.Stdout.starts_with("{\"duration_ms\": 20"))
      << result.Stdout;
  EXPECT_EQ(RunTool("probe /nonexistent.ogg").ExitStatus, 1);

  result = RunTool("filters --caps 'audio/mpeg, mpegversion=(int)1, layer=(int)3'");
  EXPECT_EQ(result.ExitStatus, 0);
  // The class id is expected literally, so a factory must keep the same one on every machine.
  // Black lists in the settings file store these ids next to the names.
  EXPECT_NE(result.Stdout.find("{\"factory\": \"avdec_mp3\", \"long_name\": \"libav MP3 (MPEG audio layer 3) decoder\", "
                               "\"rank\": 64, \"class_id\": \"{FEDB0A77-7332-50FF-A928-862BDCBAB264}\"}"),
            std::string::npos)
      << result.Stdout;
  // A decoder of another format shows that the caps really narrow the list.
  EXPECT_EQ(result.Stdout.find("vorbis"), std::string::npos);
  EXPECT_EQ(RunTool("filters --caps 'not caps ((('").ExitStatus, 2);
}

}  // namespace
}  // namespace qx
