/*
 * Checks the AVI, WAV and CD track readers against files built byte by byte and files made by
 * GStreamer. The builders nest: Chunk frames data, List and Riff wrap finished chunks, and AVI
 * joins a header, movie data and index. The AVI write tests load a tag, change slots of Info,
 * write, compare raw bytes before and after, and then load the path with a fresh object so that
 * the values come from disk. The WAV and CD tests just read, and compare the parsed fields with
 * figures worked out from the bytes put in.
 */
#include <gtest/gtest.h>
#include <taglib/wavfile.h>

#include <cstdlib>
#include <filesystem>

#include "QXAVITag.h"
#include "QXCDATag.h"
#include "QXWavTag.h"
#include "TagFixtures.h"
#include "TestSupport.h"
#include "UFunctions.h"

using namespace qx;
using namespace qxtest;

namespace {

// The size field counts the data alone, while an odd length gets one zero byte after it to keep
// the next chunk on an even offset: 301 bytes are stored with size 301 and take 302. Nested chunks
// arrive here already padded.
std::string Chunk(const std::string& id, const std::string& data) {
  return id + Le32(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// The four-letter type is part of the list's data, so the size covers it: an empty list has size
// 4.
std::string List(const std::string& type, const std::string& chunks) { return Chunk("LIST", type + chunks); }
std::string Riff(const std::string& form, const std::string& chunks) { return Chunk("RIFF", form + chunks); }

std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t align,
                uint16_t bits) {
  return Chunk("fmt ", Le16(format) + Le16(channels) + Le32(rate) + Le32(bytesPerSecond) + Le16(align) + Le16(bits));
}

// Movie data and its index, the part of an AVI a tag write must not move.
std::string MovieAndIndex() {
  // The 301-byte video chunk is odd on purpose, so the movie list holds a pad byte that a reader
  // has to step over to reach the audio chunk.
  return List("movi", Chunk("00dc", std::string(301, 'v')) + Chunk("01wb", std::string(64, 'a'))) +
         Chunk("idx1", std::string(32, 'i'));
}

// headerExtra lands inside the hdrl list, ahead of the movie data, and trailing comes after the
// index. Tests choose between the two to place INFO and JUNK. Both must be finished chunks, since
// the sizes around them are computed from their length.
std::string AVI(const std::string& headerExtra, const std::string& trailing) {
  return Riff("AVI ", List("hdrl", Chunk("avih", std::string(56, 'h')) + headerExtra) + MovieAndIndex() + trailing);
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // The search resumes one byte after each match, so overlapping matches would count too.
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// The tags GStreamer's AVI demuxer finds.
std::string GStreamerTags(const std::string& path) {
  return RunCommand("gst-launch-1.0 -t filesrc location=" + ShellQuote(path) + " ! avidemux ! fakesink").Stdout;
}

}  // namespace

// The AVI GStreamer's muxer tagged reads, and a write keeps the movie data
// at its byte positions while GStreamer still plays the file and finds the new title.
TEST(AVITag, GStreamerFileReadAndWritten) {
  TTempDir dir;
  const std::string source = MadeFile(
      "tagged.avi", "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120,framerate=25/1 ! avenc_mpeg4 ! "
                    "taginject tags=\"title=Movie,artist=Director,comment=Note\" ! avimux ! filesink location=%s");
  // The made file is shared by name within the test program, so the write goes to a copy.
  const std::string path = CopyTo(source, dir.Path(), "a.avi");
  TQXAVITag tag(path);
  ASSERT_EQ(tag.Status, avsOK);
  EXPECT_EQ(tag.Info[0], "Movie");
  EXPECT_EQ(tag.Info[1], "Director");
  EXPECT_EQ(tag.Info[9], "Note");

  const std::string before = ReadFile(path);
  // The find lands on the list type, and the list itself starts 8 bytes earlier, with "LIST" and
  // its size. The title "Movie" can't match because the search is case-sensitive.
  const size_t movie = before.find("movi") - 8;
  tag.Info[0] = "New title";
  // The lower-case id must give the same slot as the reread below checks by number, Info[4].
  tag.Info[size_t(TQXAVITag::SlotOf("icrd"))] = "2020";
  ASSERT_TRUE(tag.Write());
  const std::string after = ReadFile(path);
  ASSERT_EQ(after.find("movi"), before.find("movi"));
  const size_t index = before.find("idx1");
  // The compared range runs from the movie list's own header up to "idx1", so a changed list size
  // would show as well as changed data.
  EXPECT_EQ(after.substr(movie, index - movie), before.substr(movie, index - movie));
  EXPECT_EQ(Count(after, "INFO"), 1u);
  const TQXAVITag reread(path);
  EXPECT_EQ(reread.Info[0], "New title");
  EXPECT_EQ(reread.Info[4], "2020");
  // The artist was not edited, so it shows that a write carries the other items over.
  EXPECT_EQ(reread.Info[1], "Director");
  EXPECT_NE(GStreamerTags(path).find("New title"), std::string::npos);
  EXPECT_EQ(RunCommand("gst-launch-1.0 -q filesrc location=" + ShellQuote(path) +
                       " ! avidemux ! avdec_mpeg4 ! fakesink").ExitStatus, 0);
}

// INFO lists in the header and at the end: both read, the later value wins;
// a write leaves one list, in the header when it fits, with a JUNK filler
// ending exactly at the movie list; otherwise at the end of the file.
TEST(AVITag, InfoListsAndPlacement) {
  // The explicit lengths keep the terminating zero inside the item: "Early" is 6 bytes with it.
  // Without a length the string would stop before the zero.
  const std::string early = List("INFO", Chunk("INAM", std::string("Early\0", 6)) + Chunk("IART", "Art"));
  const std::string late = List("INFO", Chunk("INAM", std::string("Late\0", 5)));
  // In the first case the old list (38 bytes) and the JUNK chunk (208 bytes) together leave 246
  // bytes before the movie list. In the second the header has neither, so a list there would push
  // the movie data along.
  const struct {
    const char* Name;
    std::string File;
    bool InHeader;
  } cases[] = {
      {"room in the header", AVI(early + Chunk("JUNK", std::string(200, '\0')), late), true},
      {"no room", AVI("", List("INFO", Chunk("INAM", "Late"))), false},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("h.avi");
    WriteFile(path, c.File);
    TQXAVITag tag(path);
    ASSERT_EQ(tag.Status, avsOK) << c.Name;
    EXPECT_EQ(tag.Info[0], "Late") << c.Name;
    tag.Info[7] = "Subject";
    ASSERT_TRUE(tag.Write()) << c.Name;
    const std::string after = ReadFile(path);
    // Taken from the bytes put in, not from the written file, so a shift of the movie data can't
    // hide itself.
    const size_t movie = c.File.find("movi") - 8;
    EXPECT_EQ(after.find("movi") - 8, movie) << c.Name;
    EXPECT_EQ(after.substr(movie, MovieAndIndex().size()), MovieAndIndex()) << c.Name;
    EXPECT_EQ(Count(after, "INFO"), 1u) << c.Name;
    EXPECT_EQ(after.find("INFO") < movie, c.InHeader) << c.Name;
    // The RIFF size leaves out its own 8-byte header, and has to follow the file when a list is
    // added or dropped at the end.
    EXPECT_EQ(after.substr(4, 4), Le32(uint32_t(after.size() - 8))) << c.Name;
    if (c.InHeader) {
      const size_t junk = after.find("JUNK");
      ASSERT_NE(junk, std::string::npos) << c.Name;
      // Reads the low two bytes of the filler's size, enough for a filler this small. The casts
      // matter because a plain char may be signed, and a byte such as 200 would then count as -56.
      // The 8 is the filler's own id and size.
      EXPECT_EQ(junk + 8 + static_cast<unsigned char>(after[junk + 4]) + (static_cast<unsigned char>(after[junk + 5]) << 8),
                movie) << c.Name;
    }
    const TQXAVITag reread(path);
    EXPECT_EQ(reread.Info[0], "Late") << c.Name;
    EXPECT_EQ(reread.Info[7], "Subject") << c.Name;
    // Removal and the check after it use separate objects, so Exists answers from the file and not
    // from what the first object remembers.
    ASSERT_TRUE(TQXAVITag(path).Remove()) << c.Name;
    EXPECT_FALSE(TQXAVITag(path).Exists()) << c.Name;
    EXPECT_EQ(Count(ReadFile(path), "INFO"), 0u) << c.Name;
  }
}

// A write keeps the lists it does not own whole and in place (a MIDI list
// with its children), and the text items read are those of the INFO lists:
// a chunk of an INFO name elsewhere is another list's own and stays there.
TEST(AVITag, OtherListsAndStrayItemsStay) {
  const std::string mid = List("MID ", Chunk("strh", std::string(8, 'm')) + Chunk("data", "notes"));
  // The text is 24 characters plus a line feed and a zero, 26 bytes in all. That is even, so the
  // chunk has no pad byte.
  const std::string stray = Chunk("IDIT", std::string("Mon Mar 10 15:04:43 2003\n\0", 26));
  const std::string file =
      AVI(mid + stray + List("INFO", Chunk("INAM", std::string("Title\0", 6))) + Chunk("JUNK", std::string(64, '\0')), "");
  TTempDir dir;
  const std::string path = dir.File("m.avi");
  WriteFile(path, file);
  TQXAVITag tag(path);
  ASSERT_EQ(tag.Status, avsOK);
  EXPECT_EQ(tag.Info[0], "Title");
  // IDIT has a slot of its own in Info, and it must stay empty although a chunk of that name sits
  // directly in the header list.
  EXPECT_EQ(tag.Info[size_t(TQXAVITag::SlotOf("IDIT"))], "");
  tag.Info[7] = "Subject";
  ASSERT_TRUE(tag.Write());
  const std::string after = ReadFile(path);
  // Searching for the whole rendered list tests two things at once: a moved copy gives another
  // offset, and a changed one gives npos.
  EXPECT_EQ(after.find(mid), file.find(mid));
  EXPECT_EQ(after.find(stray), file.find(stray));
  const TQXAVITag reread(path);
  EXPECT_EQ(reread.Info[0], "Title");
  EXPECT_EQ(reread.Info[7], "Subject");
  EXPECT_EQ(reread.Info[size_t(TQXAVITag::SlotOf("IDIT"))], "");
}

// The status codes of files that are not AVI, and a write that leaves them alone.
TEST(AVITag, StatusCodes) {
  // Each entry gets one step further than the one before: 4 bytes are too few for a header, RIFX
  // is another signature, a size of 400 exceeds a 12-byte file, WAVE is a sound form, and the last
  // is an AVI whose first chunk is not the header list.
  const std::pair<std::string, int> cases[] = {
      {"RIFF", avsNoHeader},
      {"RIFX" + Le32(4) + "AVI ", avsNotRIFF},
      {"RIFF" + Le32(400) + "AVI ", avsTooShort},
      {Riff("WAVE", ""), avsNotAVI},
      {Riff("AVI ", Chunk("strz", "") + MovieAndIndex()), avsWalkFailed},
  };
  TTempDir dir;
  for (const auto& [data, status] : cases) {
    const std::string path = dir.File("s.avi");
    WriteFile(path, data);
    TQXAVITag tag(path);
    EXPECT_EQ(tag.Status, status) << data;
    // The last case checks the status alone; the other four go on to a write that must fail and
    // leave each byte as it was.
    if (status == avsWalkFailed) continue;
    tag.Info[0] = "x";
    EXPECT_FALSE(tag.Write());
    EXPECT_EQ(ReadFile(path), data);
  }
  EXPECT_EQ(TQXAVITag(dir.File("missing")).Status, avsNotOpened);
}

// Format and length of WAV files, with TagLib's reading of GStreamer's file.
TEST(WavTag, FormatsAndLengths) {
  const std::string encoded = MadeFile("sine.wav", std::string(kSine) + " ! wavenc ! filesink location=%s");
  const TQXWavTag ours(encoded);
  const TagLib::RIFF::WAV::File theirs(encoded.c_str());
  EXPECT_EQ(ours.Duration, uint32_t(theirs.audioProperties()->lengthInMilliseconds()));
  EXPECT_EQ(ours.SampleRate, uint32_t(theirs.audioProperties()->sampleRate()));
  EXPECT_EQ(ours.ChannelText, "Stereo");
  // 44 is where the sound data starts: 12 bytes of RIFF header, 24 of format chunk and 8 of data
  // chunk header.
  EXPECT_EQ(ours.HeaderSize, 44u);

  // Plain PCM lasts data bytes divided by bytes per second: 57600 / 576000 is 100 ms. The ADPCM
  // case tells two methods apart: its fact chunk gives 33075 / 22050 = 1500 ms, while its bytes
  // would give 16000 / 11100, about 1441 ms. In the last case the lists around the data must not
  // count towards its 4000 bytes.
  const struct {
    const char* Name;
    std::string File;
    std::string Format, Channels;
    uint32_t Duration;
  } cases[] = {
      {"pcm one second", Riff("WAVE", Fmt(1, 2, 44100, 176400, 4, 16) + Chunk("data", std::string(176400, 's'))),
       "PCM", "Stereo", 1000},
      {"ima adpcm with fact", Riff("WAVE", Chunk("fmt ", Le16(17) + Le16(1) + Le32(22050) + Le32(11100) + Le16(512) +
                                                              Le16(4) + Le16(2) + Le16(1017)) +
                                               Chunk("fact", Le32(33075)) + Chunk("data", std::string(16000, 's'))),
       "DVI/IMA ADPCM", "Mono", 1500},
      {"six channels", Riff("WAVE", Fmt(1, 6, 48000, 576000, 12, 16) + Chunk("data", std::string(57600, 's'))),
       "PCM", "Unknown", 100},
      {"list before the data", Riff("WAVE", Fmt(1, 1, 8000, 8000, 1, 8) + List("INFO", Chunk("INAM", "x")) +
                                                Chunk("data", std::string(4000, 's')) + List("INFO", Chunk("ICMT", "y"))),
       "PCM", "Mono", 500},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("w.wav");
    WriteFile(path, c.File);
    TQXWavTag tag(path);
    EXPECT_EQ(tag.FormatText, c.Format) << c.Name;
    EXPECT_EQ(tag.ChannelText, c.Channels) << c.Name;
    EXPECT_EQ(tag.Duration, c.Duration) << c.Name;
  }
  // With no format chunk there is nothing to interpret the data by, so Read must report failure.
  WriteFile(dir.File("x.wav"), Riff("WAVE", Chunk("data", "x")));
  EXPECT_FALSE(TQXWavTag(dir.File("x.wav")).Read());
}

// A CD track description gives the track's place and length, and the CD
// player database in the data folder its titles.
TEST(CDATag, TrackAndDatabase) {
  TTempDir dir;
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = previous ? previous : "";
  // Has to come before the first DataFolder() call here, so that the database is written below the
  // temporary folder.
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  std::filesystem::create_directories(DataFolder());
  WriteFile(DataFolder() + "/cdplayer.ini",
            "[other]\r\nartist=Nobody\r\n[1A2B3C4D]\r\nartist=The Band\r\ntitle=The Disc\r\n3=Third Song\r\n");
  const std::string path = dir.File("Track03.cda");
  // The numbers after the format size are version 1, track 3, the disc id that names the ini
  // section in hex, the start and the length. CD audio has 75 frames a second, so 750 is 10.0
  // seconds and 11250 is 150 seconds, or 150000 ms.
  WriteFile(path, "RIFF" + Le32(36) + "CDDAfmt " + Le32(24) + Le16(1) + Le16(3) + Le32(0x1A2B3C4D) + Le32(750) +
                      Le32(11250) + std::string(8, '\0'));
  const TQXCDATag tag(path);
  EXPECT_EQ(tag.Track, 3);
  EXPECT_EQ(tag.Duration, 150000);
  EXPECT_DOUBLE_EQ(tag.Position, 10.0);
  EXPECT_EQ(tag.Title, "Third Song");
  EXPECT_EQ(tag.Artist, "The Band");
  EXPECT_EQ(tag.DiscTitle, "The Disc");

  // Without a database the titles are empty, and reading must not create the file.
  std::filesystem::remove(DataFolder() + "/cdplayer.ini");
  const TQXCDATag bare(path);
  EXPECT_EQ(bare.Title, "");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/cdplayer.ini"));
  // Restores the variable for tests that run later in the same process. The checks above are
  // EXPECTs, which carry on after a failure; an ASSERT would return before this line.
  saved.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", saved.c_str(), 1);
}
