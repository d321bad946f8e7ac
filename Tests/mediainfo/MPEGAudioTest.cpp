#include <gtest/gtest.h>
#include <taglib/mpegfile.h>

#include <cstdlib>

#include "QXMPEGAudioTag.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using namespace qxtest;
using namespace std::string_literals;

namespace {

// Count frames of Size bytes starting with Header.
std::string Frames(const std::string& header, size_t size, int count) {
  std::string frame = header;
  frame.resize(size, '\0');
  std::string out;
  for (int i = 0; i < count; ++i) out += frame;
  return out;
}

const std::string kMPEG1Header("\xFF\xFB\x90\x00", 4);  // Layer III, 128 kbit/s, 44100 Hz, stereo

// A first frame carrying a variable bit rate header at offset 36.
std::string WithVBRHeader(const std::string& vbr, int count) {
  std::string frames = Frames(kMPEG1Header, 417, count);
  frames.replace(36, vbr.size(), vbr);
  return frames;
}

}  // namespace

// Stream information from GStreamer's encoder, constant and variable bit rate,
// as TagLib reads it.
TEST(MPEGAudio, MatchesTagLibOnEncodedFiles) {
  const struct {
    const char* Name;
    std::string Pipeline;
    const char* VBR;
  } cases[] = {
      {"cbr.mp3", std::string(kSine) + " ! lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=%s", ""},
      {"xing.mp3", std::string(kSine) + " ! lamemp3enc ! xingmux ! id3mux ! filesink location=%s", "Xing"},
  };
  for (const auto& c : cases) {
    const std::string path = MadeFile(c.Name, c.Pipeline);
    const TQXMPEGAudioTag ours(path);
    const TagLib::MPEG::File theirs(path.c_str());
    ASSERT_TRUE(ours.Frame.Found) << c.Name;
    ASSERT_NE(theirs.audioProperties(), nullptr) << c.Name;
    EXPECT_EQ(ours.Version, "MPEG 1") << c.Name;
    EXPECT_EQ(ours.Layer, "Layer III") << c.Name;
    EXPECT_EQ(ours.SampleRate, theirs.audioProperties()->sampleRate()) << c.Name;
    EXPECT_EQ(ours.VBR.ID, c.VBR) << c.Name;
    EXPECT_NEAR(ours.BitRate, theirs.audioProperties()->bitrate(), 1) << c.Name;
    EXPECT_NEAR(ours.Duration, theirs.audioProperties()->lengthInMilliseconds(), 30) << c.Name;
    EXPECT_NEAR(ours.Duration, 1997, 80) << c.Name;  // 86 × 1024 samples at 44.1 kHz
  }
}

// Frame counts and durations of hand-made streams, including the search in
// the middle of the file and the headers that are not recognised.
TEST(MPEGAudio, HandMadeStreams) {
  std::string xing = "Xing" + Be32(15) + Be32(1000) + Be32(1000 * 417);
  std::string vbri = "VBRI" + std::string(5, '\0') + "\x32" + Be32(500 * 417) + Be32(500);
  const struct {
    const char* Name;
    std::string Data;
    bool Found;
    int32_t Frames;
    int32_t Duration;
  } cases[] = {
      {"cbr 128", Frames(kMPEG1Header, 417, 41), true, 41, 1069},  // 17097 × 8 / 128000 s
      {"padded first frame", Frames(std::string("\xFF\xFB\x92\x00", 4), 418, 10), true, 10, 261},
      {"xing 1000 frames", WithVBRHeader(xing, 10), true, 1000, 26122},
      {"vbri 500 frames", WithVBRHeader(vbri, 10), true, 500, 13061},
      {"junk before the audio", std::string(3500, '\0') + Frames(kMPEG1Header, 417, 40), true, 48, 0},
      {"id3v2 of 5000 bytes", ID3v2Tag(3, "", 0, 4990) + Frames(kMPEG1Header, 417, 20), true, 20, 521},
      {"mpeg-2 layer iii", Frames(std::string("\xFF\xF3\x80\x40", 4), 208, 30), true, 30, 780},
      {"free format", Frames(std::string("\xFF\xFB\x00\x00", 4), 417, 10), false, 0, 0},
      {"reserved sample rate", Frames(std::string("\xFF\xFB\x9C\x00", 4), 417, 10), false, 0, 0},
      {"lone header", kMPEG1Header + std::string(2000, '\0'), false, 0, 0},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("m.mp3");
    WriteFile(path, c.Data);
    const TQXMPEGAudioTag tag(path);
    EXPECT_EQ(tag.Frame.Found, c.Found) << c.Name;
    if (!c.Found) {
      EXPECT_EQ(tag.Duration, 0) << c.Name;
      continue;
    }
    EXPECT_EQ(tag.Frames, c.Frames) << c.Name;
    if (c.Duration) {
      EXPECT_EQ(tag.Duration, c.Duration) << c.Name;
    }
  }
  // The second search starts in the middle and counts from its own block.
  WriteFile(dir.File("j.mp3"), cases[4].Data);
  const TQXMPEGAudioTag junk(dir.File("j.mp3"));
  EXPECT_EQ((int64_t(cases[4].Data.size()) / 2 + junk.Frame.Position - 3500) % 417, 0);
  EXPECT_EQ(junk.BitRate, 128);
  EXPECT_EQ(junk.ChannelMode, "Stereo");
}

// A Xing header gives the bit rate from its byte count; an ID3v1 trailer is
// not audio.
TEST(MPEGAudio, BitRateAndTrailer) {
  TTempDir dir;
  const std::string path = dir.File("x.mp3");
  const std::string xing = "Xing" + Be32(15) + Be32(1000) + Be32(1000 * 209);
  WriteFile(path, WithVBRHeader(xing, 10));
  EXPECT_EQ(TQXMPEGAudioTag(path).BitRate, 64);  // round((209 - 0) × 44100 / 144 / 1000)

  std::string trailer = "TAG" + std::string(125, '\0');
  trailer.replace(3, 5, "Title");
  WriteFile(path, Frames(kMPEG1Header, 417, 41) + trailer);
  const TQXMPEGAudioTag tagged(path);
  EXPECT_EQ(tagged.Frames, 41);
  EXPECT_EQ(tagged.Duration, 1069);
  EXPECT_EQ(tagged.ID3v1.Title, "Title");
}

// Files other encoders and taggers write: a constant bit rate file whose
// "Info" header sits in a smaller first frame (the frame count, not that
// frame's bit rate, gives the length), and audio after two ID3v2 tags in a row.
TEST(MPEGAudio, InfoHeaderAndTwoTags) {
  std::string infoFrame = Frames(std::string("\xFF\xFB\x50\x00", 4), 208, 1);  // 64 kbit/s
  infoFrame.replace(36, 16, "Info" + Be32(3) + Be32(100) + Be32(100 * 417));
  const std::string twoTags = ID3v2Tag(4, ID3v2Frame(4, "TIT2", "\x03New"s), 0, 100) +
                              ID3v2Tag(3, ID3v2Frame(3, "TIT2", "\x00Old"s), 0, 4000);
  const struct {
    const char* Name;
    std::string Data;
    int32_t Frames;
    int32_t Duration;
  } cases[] = {
      {"info header", infoFrame + Frames(kMPEG1Header, 417, 100), 100, 2612},  // 100 × 1152 / 44100 s
      {"two id3v2 tags", twoTags + Frames(kMPEG1Header, 417, 3), 3, 78},       // 1251 × 8 / 128000 s
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("i.mp3");
    WriteFile(path, c.Data);
    const TQXMPEGAudioTag tag(path);
    ASSERT_TRUE(tag.Frame.Found) << c.Name;
    EXPECT_EQ(tag.Frames, c.Frames) << c.Name;
    EXPECT_EQ(tag.Duration, c.Duration) << c.Name;
    EXPECT_EQ(tag.BitRate, 128) << c.Name;
  }
}
