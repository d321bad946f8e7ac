// Entry titles through the title pattern and entry lengths from the files'
// own headers, on files made at test time.

#include "UTags.h"

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "QXGraphBuilder.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using qxtest::ID3v2Frame;
using qxtest::ID3v2Tag;
using qxtest::Le32;
using qxtest::MPEGFrames;
using qxtest::TTempDir;
using qxtest::WriteFile;

namespace {

TTitleValues ArtistAndTitle(std::string artist, std::string title) {
  TTitleValues values;
  values.Artist = std::move(artist);
  values.Title = std::move(title);
  return values;
}

// An ID3v1 trailer with only a title.
std::string ID3v1TitleOnly(const std::string& title) {
  std::string trailer = "TAG" + title;
  trailer.resize(127, '\0');
  return trailer + char(255);
}

std::string TextFrame(const std::string& id, const std::string& text) {
  return ID3v2Frame(3, id, std::string(1, '\0') + text);
}

// The main AVI header of a file: RIFF, hdrl list, avih with its 56 bytes.
std::string AVIHeader(uint32_t microSecondsPerFrame, uint32_t totalFrames) {
  std::string avih = Le32(microSecondsPerFrame) + std::string(12, '\0') + Le32(totalFrames);
  avih.resize(56, '\0');
  const std::string hdrl = "hdrl" + std::string("avih") + Le32(56) + avih;
  const std::string list = "LIST" + Le32(uint32_t(hdrl.size())) + hdrl;
  return "RIFF" + Le32(uint32_t(list.size() + 4)) + "AVI " + list;
}

// A probe that must not be asked.
int32_t NoProbe(const std::string& path) {
  ADD_FAILURE() << "the media framework was asked for " << path;
  return 0;
}

}  // namespace

// Placeholders in either case; the path parts from Windows and POSIX paths
// and URLs; tag text inserted as it is, never expanded again.
TEST(FormatTitle, ReplacesEveryPlaceholder) {
  TTitleValues all;
  all.Artist = "Ar", all.Title = "Ti", all.Album = "Al", all.Year = "1999", all.Comment = "Co", all.Genre = "Ge";
  all.Track = "7", all.Composer = "Cm", all.OriginalArtist = "OA", all.Copyright = "(c)", all.Encoder = "En";
  struct {
    std::string Pattern;
    TTitleValues Values;
    std::string Path;
    std::string Expected;
  } cases[] = {
      {"%1 - %2", ArtistAndTitle("A", "T"), "/m/x.mp3", "A - T"},
      {"%7 [%9]", {}, R"(C:\music\song.mp3)", "song [mp3]"},
      {"%8", {}, R"(C:\music\song.mp3)", R"(C:\music\)"},
      {"%7 [%9]", {}, "/home/u/a.b.ogg", "a.b [ogg]"},
      {"%7", {}, "http://radio.example/live.mp3", "http://radio.example/live.mp3"},
      {"%1|%2|%3|%4|%5|%6|%a|%b|%c|%d|%e", all, "/x.mp3", "Ar|Ti|Al|1999|Co|Ge|7|Cm|OA|(c)|En"},
      {"%A|%B|%C|%D|%E", all, "/x.mp3", "7|Cm|OA|(c)|En"},
      {"%1 - %2", ArtistAndTitle("50%2", "%7"), "/m/x.mp3", "50%2 - %7"},
      {"100% %x %", {}, "/x.mp3", "100% %x %"},
      {"%3%4", {}, "/x.mp3", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTitle(c.Pattern, c.Values, c.Path), c.Expected) << c.Pattern;
}

// Which tag a file's title comes from, and the fall-back to the file name.
TEST(GetMediaTitle, FromTagsOrFileName) {
  TTempDir dir;
  const std::string v1Only = dir.File("v1only.mp3");
  WriteFile(v1Only, MPEGFrames(20) + ID3v1TitleOnly("T"));
  const std::string commentOnly = dir.File("comment.mp3");
  WriteFile(commentOnly, ID3v2Tag(3, TextFrame("TALB", "Al")) + MPEGFrames(20));
  const std::string v2OverV1 = dir.File("both.mp3");
  WriteFile(v2OverV1, ID3v2Tag(3, TextFrame("TPE1", "A2") + TextFrame("TIT2", "T2")) + MPEGFrames(20) +
                          ID3v1TitleOnly("T1"));
  const std::string taggedOgg = qxtest::MadeFile(
      "tagged.ogg", std::string(qxtest::kSine) +
                        " ! taginject tags=title=OT,artist=OA,album=OAl ! vorbisenc ! oggmux ! filesink location=%s");

  struct {
    std::string Path;
    std::string Pattern;
    std::string Expected;
  } cases[] = {
      {qxtest::MediaFixture("sine-id3v23.mp3"), "%1 - %2", "Quavix3Tests - Sine"},
      {qxtest::MediaFixture("sine-id3v24.mp3"), "%2 by %1", "Sine by Quavix3Tests"},
      {qxtest::MediaFixture("sine.mp3"), "%1 - %2", "sine"},
      {qxtest::MediaFixture("sine.ogg"), "%1 - %2", "sine"},
      {v1Only, "%1 - %2", " - T"},
      {commentOnly, "%1 - %2", " - "},
      {v2OverV1, "%1 - %2", "A2 - T2"},
      {taggedOgg, "%1 - %2 (%3)", "OA - OT (OAl)"},
      {dir.File("missing.mp3"), "%1 - %2", "missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMediaTitle(c.Path, c.Pattern), c.Expected) << c.Path;
}

// Lengths from the headers without the media framework, and the framework
// only for what the headers leave open.
TEST(GetMediaDuration, HeadersFirstThenProbe) {
  TTempDir dir;
  // Frames times the frame duration: 1500 frames at 25 fps are 60 s, at 40 fps 37.5 s.
  const std::string avi = dir.File("header.avi");
  WriteFile(avi, AVIHeader(40000, 1500));
  EXPECT_EQ(GetMediaDuration(avi, NoProbe), 60000u);
  WriteFile(avi, AVIHeader(25000, 1500));
  EXPECT_EQ(GetMediaDuration(avi, NoProbe), 37500u);
  EXPECT_NEAR(GetMediaDuration(qxtest::MediaFixture("video.avi"), NoProbe), 2000, 50);

  const std::string wav = dir.File("two.wav");
  ASSERT_TRUE(qxtest::MakeWithGStreamer(
      "audiotestsrc num-buffers=2 samplesperbuffer=44100 ! audio/x-raw,rate=44100,channels=2 ! wavenc ! "
      "filesink location=" + qxtest::ShellQuote(wav),
      wav));
  EXPECT_EQ(GetMediaDuration(wav, NoProbe), 2000u);
  const std::string cbr = qxtest::MadeFile(
      "cbr.mp3", std::string(qxtest::kSine) + " ! lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=%s");
  EXPECT_NEAR(GetMediaDuration(cbr, NoProbe), 2000, 60);
  EXPECT_NEAR(GetMediaDuration(qxtest::MediaFixture("sine.ogg"), NoProbe), 2000, 30);

  // Streams and missing files get no length and cost no probe.
  EXPECT_EQ(GetMediaDuration("http://radio.example/live", NoProbe), 0u);
  EXPECT_EQ(GetMediaDuration(dir.File("missing.wav"), NoProbe), 0u);

  // A format no header reader knows, and an AVI whose header says nothing.
  EXPECT_NEAR(GetMediaDuration(qxtest::MediaFixture("sine.flac"), ProbeMediaDuration), 2000, 30);
  const std::string silentAvi = dir.File("zero.avi");
  WriteFile(silentAvi, AVIHeader(0, 1500));
  int asked = 0;
  EXPECT_EQ(GetMediaDuration(silentAvi, [&](const std::string&) { return ++asked, 1234; }), 1234u);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(GetMediaDuration(silentAvi, [](const std::string&) { return -5; }), 0u);
}
