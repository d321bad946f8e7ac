/*
 * Checks the format GetFileFormat reports for a path, first on small synthetic headers and then on
 * real media files. The synthetic ones are put together by Bytes and At, written to a temporary
 * file and detected from there, so the whole path from disk to result is tested.
 */
#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "QXFileFormat.h"
#include "TestSupport.h"

using namespace qx;

namespace {

// Appending one char at a time keeps zero bytes, which would end a string literal passed as a C
// string.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// Overwrites base at offset without shifting what follows, padding a short base with 0x11. At(8,
// "AVI ", "RIFF") grows 4 bytes to 12: RIFF, four filler bytes, then "AVI ". Calls nest to set
// several marks in one header.
std::string At(size_t offset, const std::string& what, std::string base = std::string(64, '\x11')) {
  if (base.size() < offset + what.size()) base.resize(offset + what.size(), '\x11');
  return base.replace(offset, what.size(), what);
}

}  // namespace

// The signatures, byte for byte, including the near misses.
TEST(FileFormat, Signatures) {
  // The near misses keep the container mark but change or omit the inner one, so matching only
  // RIFF or OggS would fail here.
  const struct {
    const char* Name;
    std::string Data;
    TFileFormat Expected;
  } cases[] = {
      {"avi", At(8, "AVI ", "RIFF"), ffAVI},
      {"wav", At(8, "WAVE", "RIFF"), ffWAV},
      {"cda", At(8, "CDDA", "RIFF"), ffCDA},
      {"vcd dat", At(36, "data", At(8, "CDXA", "RIFF")), ffMPEG1},
      {"cdxa without data", At(8, "CDXA", "RIFF"), ffUnknown},
      {"other riff", At(8, "RMID", "RIFF"), ffUnknown},
      {"ogg vorbis", At(29, "vorbis", "OggS"), ffOggVorbis},
      {"ogg video", At(29, "video", "OggS"), ffOggVideo},
      {"ogg other", At(29, "theora", "OggS"), ffUnknown},
      {"realmedia", ".RMF", ffRealMedia},
      {"mpeg1 ps", At(12, Bytes({0, 0, 1, 0xBB}), Bytes({0, 0, 1, 0xBA})), ffMPEG1},
      {"mpeg2 ps", At(13, Bytes({0xF8, 0, 0}), Bytes({0, 0, 1, 0xBA})), ffMPEG2},
      {"quicktime", At(4, "moov"), ffQuickTime},
      {"iso media", At(4, "ftypisom"), ffQuickTime},
      {"matroska at 8", At(8, "matroska"), ffMatroska},
      {"mpeg audio sync", Bytes({0xFF, 0xFB, 0x90, 0x00}), ffMPEGAudio},
      {"id3v2.2", Bytes({'I', 'D', '3', 2, 0}), ffMPEGAudio},
      {"id3v2.3", Bytes({'I', 'D', '3', 3, 0}), ffMPEGAudio},
      {"id3v2.4", Bytes({'I', 'D', '3', 4, 0}), ffMPEGAudio},
      {"id3 version 9", Bytes({'I', 'D', '3', 9, 0}), ffUnknown},
      {"asf", Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66}), ffASF},
      {"three bytes Ogg", "Ogg", ffUnknown},
      {"empty", "", ffUnknown},
      {"text", "hello, world\n", ffUnknown},
  };
  qxtest::TTempDir dir;
  for (const auto& c : cases) {
    // The name has no extension, so only the content can tell the cases apart.
    const std::string path = dir.File("f");
    qxtest::WriteFile(path, c.Data);
    EXPECT_EQ(GetFileFormat(path), c.Expected) << c.Name;
  }
  // A missing file and a folder must give ffUnknown too.
  EXPECT_EQ(GetFileFormat(dir.File("missing")), ffUnknown);
  EXPECT_EQ(GetFileFormat(dir.Path()), ffUnknown);
}

// Real files written by GStreamer's encoders and muxers.
TEST(FileFormat, RealFiles) {
  const std::pair<const char*, TFileFormat> cases[] = {
      {"sine.mp3", ffMPEGAudio},        {"sine-id3v23.mp3", ffMPEGAudio}, {"sine-id3v24.mp3", ffMPEGAudio},
      {"sine.ogg", ffOggVorbis},        {"sine.wav", ffWAV},              {"sine.flac", ffUnknown},
      {"sine.wma", ffASF},              {"video.avi", ffAVI},             {"video.mkv", ffMatroska},
      {"video.mp4", ffQuickTime},
  };
  for (const auto& [name, kind] : cases) {
    const std::string path = qxtest::MediaFixture(name);
    // An empty path means no fixture to test, and the assertion ends the whole test there.
    ASSERT_FALSE(path.empty()) << name;
    EXPECT_EQ(GetFileFormat(path), kind) << name;
  }
}
