#include <gtest/gtest.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

#include "QXOggTag.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using namespace qxtest;

namespace {

std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }

// vorbistag ignores the tags taginject sends it on a gst-launch line, so the
// encoder writes the comments (through the same libvorbis routine).
std::string TaggedOgg() {
  return MadeFile("tagged.ogg", std::string(kSine) +
                                    " ! taginject tags=title=Sinewave,artist=Zoe,album=Tones,genre=Jazz ! vorbisenc "
                                    "! oggmux ! filesink location=%s");
}

// Sets raw comments through TagLib on a copy of the tagged file.
std::string WithComments(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& name = "c.ogg") {
  const std::string path = CopyTo(TaggedOgg(), folder, name);
  TagLib::Ogg::Vorbis::File file(path.c_str());
  for (const auto& [field, value] : fields) file.tag()->addField(field, TagLib::String(value, TagLib::String::UTF8), true);
  file.save();
  return path;
}

std::string Field(const std::string& path, const char* name) {
  TagLib::Ogg::Vorbis::File file(path.c_str());
  const auto& map = file.tag()->fieldListMap();
  return map.contains(name) ? Utf8(map[name].front()) : "<none>";
}

// Every page checks, the pages of the stream are numbered without gaps, and
// only the comment packet differs from Before's packets.
void ExpectSoundPages(const std::string& path, const TOggFile& before, const std::string& what) {
  const TOggFile after = ReadOggFile(path);
  ASSERT_TRUE(after.Parsed) << what;
  for (size_t i = 0; i < after.Pages.size(); ++i) {
    EXPECT_TRUE(after.Pages[i].ChecksumValid) << what << " page " << i;
    EXPECT_EQ(after.Pages[i].Sequence, i) << what;
  }
  ASSERT_EQ(after.Packets.size(), before.Packets.size()) << what;
  for (size_t i = 0; i < after.Packets.size(); ++i)
    if (i != 1) {
      EXPECT_TRUE(after.Packets[i] == before.Packets[i]) << what << " packet " << i;
    }
  EXPECT_EQ(after.Pages.back().Granule, before.Pages.back().Granule) << what;
}

}  // namespace

// What the encoder wrote reads as TagLib reads it, with the stream parameters.
TEST(OggTag, MatchesTagLibOnGStreamerFile) {
  const std::string path = TaggedOgg();
  const TQXOggTag ours(path);
  TagLib::Ogg::Vorbis::File theirs(path.c_str());
  EXPECT_EQ(ours.Title, Utf8(theirs.tag()->title()));
  EXPECT_EQ(ours.Artist, Utf8(theirs.tag()->artist()));
  EXPECT_EQ(ours.Album, Utf8(theirs.tag()->album()));
  EXPECT_EQ(ours.Genre, Utf8(theirs.tag()->genre()));
  EXPECT_EQ(ours.Artist, "Zoe");
  EXPECT_EQ(ours.Vendor, Utf8(theirs.tag()->vendorID()));
  EXPECT_EQ(ours.Channels, theirs.audioProperties()->channels());
  EXPECT_EQ(ours.SampleRate, theirs.audioProperties()->sampleRate());
  EXPECT_NEAR(ours.Duration(), theirs.audioProperties()->lengthInMilliseconds(), 2);
  EXPECT_TRUE(ours.Valid());
  EXPECT_TRUE(ours.Exists());
}

// The comment names and the numbers, as the fields show them.
TEST(OggTag, CommentRules) {
  const struct {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Fields;
    uint16_t Track;
    std::string Artist, Comment;
  } cases[] = {
      {"track of a total", {{"TRACKNUMBER", "7/12"}}, 7, "Zoe", ""},
      {"track modulo 256", {{"TRACKNUMBER", "300"}}, 44, "Zoe", ""},
      {"performer stands in", {{"ARTIST", ""}, {"PERFORMER", "P"}}, 0, "P", ""},
      {"comment before description", {{"DESCRIPTION", "d"}, {"COMMENT", "c"}}, 0, "Zoe", "c"},
      {"description alone", {{"DESCRIPTION", "d"}}, 0, "Zoe", "d"},
      {"four-byte characters", {{"ARTIST", "𝄞 clef"}}, 0, "𝄞 clef", ""},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = WithComments(dir.Path(), c.Fields);
    const TQXOggTag tag(path);
    EXPECT_EQ(tag.Track, c.Track) << c.Name;
    EXPECT_EQ(tag.TrackText, std::to_string(c.Track)) << c.Name;
    EXPECT_EQ(tag.Artist, c.Artist) << c.Name;
    if (!c.Comment.empty()) {
      EXPECT_EQ(tag.Comment, c.Comment) << c.Name;
    }
  }
}

// A write keeps the comments it does not edit and the stored track text,
// repaginates when the header grows or shrinks, renumbers the later pages with
// sound checksums, and TagLib reads the values back.
TEST(OggTag, WriteKeepsCommentsAndRepaginates) {
  TTempDir dir;
  const std::string picture(90000, 'Q');  // more than one page of comments
  const std::string path = WithComments(dir.Path(), {{"LONGNOTES", picture},
                                                     {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"},
                                                     {"LYRICS", "la la"},
                                                     {"TRACKNUMBER", "300"}});
  const TOggFile before = ReadOggFile(path);
  ASSERT_TRUE(before.Parsed);
  TQXOggTag tag(path);
  tag.Title = "Ünïcode ☃ 𝄞";
  tag.Date = "2001";
  ASSERT_TRUE(tag.Write());
  ExpectSoundPages(path, before, "edit");
  EXPECT_EQ(Field(path, "TITLE"), "Ünïcode ☃ 𝄞");
  EXPECT_EQ(Field(path, "DATE"), "2001");
  EXPECT_EQ(Field(path, "ARTIST"), "Zoe");
  EXPECT_EQ(Field(path, "TRACKNUMBER"), "300");
  EXPECT_TRUE(Field(path, "LONGNOTES") == picture);
  EXPECT_EQ(Field(path, "REPLAYGAIN_TRACK_GAIN"), "-6.50 dB");
  EXPECT_EQ(Field(path, "LYRICS"), "la la");

  // Growing by several pages, then shrinking back below one page.
  tag.Comment = std::string(200000, 'g');
  ASSERT_TRUE(tag.Write());
  ExpectSoundPages(path, before, "grown");
  EXPECT_TRUE(TQXOggTag(path).Comment == std::string(200000, 'g'));
  ASSERT_TRUE(tag.Remove());
  ExpectSoundPages(path, before, "removed");
  const TQXOggTag removed(path);
  EXPECT_TRUE(removed.Comments().empty());
  EXPECT_EQ(removed.Vendor, TQXOggTag(TaggedOgg()).Vendor);
  EXPECT_EQ(RunCommand("gst-launch-1.0 -q filesrc location=" + ShellQuote(path) +
                       " ! oggdemux ! vorbisdec ! fakesink").ExitStatus, 0);
}

// An unchanged write leaves every page but the comment pages byte-identical.
TEST(OggTag, UnchangedWriteKeepsTheOtherPages) {
  TTempDir dir;
  const std::string path = CopyTo(TaggedOgg(), dir.Path(), "u.ogg");
  const std::string original = ReadFile(path);
  TQXOggTag tag(path);
  ASSERT_TRUE(tag.Write());
  const std::string after = ReadFile(path);
  ASSERT_EQ(after.size(), original.size());
  const TOggFile pages = ReadOggFile(path);
  EXPECT_TRUE(pages.Pages[1].ChecksumValid);
  // The audio pages start where the setup header's page ends in both files.
  const size_t audio = original.find("OggS", original.find("\x05vorbis"));
  EXPECT_EQ(after.substr(audio), original.substr(audio));
}

// An ID3v2 tag in front of the Ogg data is skipped on reading; it and a
// trailer after the last page stay in place when the pages are renumbered.
TEST(OggTag, TagsAroundTheOggData) {
  TTempDir dir;
  const std::string id3 = ID3v2Tag(3, ID3v2Frame(3, "TIT2", std::string("\x00Id3", 4)), 0, 100);
  const std::string trailer = "TAG" + std::string(125, 't');
  const std::string path = dir.File("i.ogg");
  WriteFile(path, id3 + ReadFile(TaggedOgg()) + trailer);
  TQXOggTag tag(path);
  EXPECT_EQ(tag.ID3v2Size, int64_t(id3.size()));
  EXPECT_EQ(tag.Title, "Sinewave");
  tag.Title = "After";
  tag.Comment = std::string(70000, 'c');
  ASSERT_TRUE(tag.Write());
  const std::string after = ReadFile(path);
  EXPECT_EQ(after.substr(0, id3.size()), id3);
  EXPECT_EQ(after.substr(after.size() - trailer.size()), trailer);
  EXPECT_EQ(TQXOggTag(path).Title, "After");
}

// A file whose header packets are cut short is refused and left untouched.
TEST(OggTag, RefusesBrokenHeaders) {
  TTempDir dir;
  const std::string whole = ReadFile(TaggedOgg());
  const size_t setup = whole.find("\x05vorbis");
  ASSERT_NE(setup, std::string::npos);
  const std::string path = dir.File("b.ogg");
  WriteFile(path, whole.substr(0, setup + 100));
  TQXOggTag tag(path);
  tag.Title = "x";
  EXPECT_FALSE(tag.Write());
  EXPECT_EQ(ReadFile(path), whole.substr(0, setup + 100));
}

// An edit of one field keeps every other comment as stored, in its place: the
// other values of a multi-valued field, a track text that is not a number.
// The edited value replaces the one shown; a cleared field leaves none.
TEST(OggTag, WriteChangesOnlyEditedComments) {
  const struct {
    const char* Name;
    void (*Edit)(TQXOggTag&);
    std::vector<std::pair<std::string, std::string>> Changes;  // item before, after ("" = gone)
  } cases[] = {
      {"title", [](TQXOggTag& t) { t.Title = "New"; }, {{"TITLE=Two", "TITLE=New"}}},
      {"artist", [](TQXOggTag& t) { t.Artist = "C"; }, {{"ARTIST=B", "ARTIST=C"}}},
      {"genre cleared, track set", [](TQXOggTag& t) { t.Genre.clear(), t.Track = 5; },
       {{"GENRE=Jazz", ""}, {"TRACKNUMBER=A side", "TRACKNUMBER=5"}}},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = CopyTo(TaggedOgg(), dir.Path(), "m.ogg");
    {
      TagLib::Ogg::Vorbis::File file(path.c_str());
      for (const char* name : {"TITLE", "ARTIST", "GENRE"}) file.tag()->removeFields(name);
      for (const auto& [name, value] : {std::pair{"TITLE", "Old"}, {"TITLE", "Two"}, {"ARTIST", "A"}, {"ARTIST", "B"},
                                        {"TRACKNUMBER", "A side"}, {"GENRE", "Jazz"}})
        file.tag()->addField(name, value, false);
      ASSERT_TRUE(file.save());
    }
    TQXOggTag tag(path);
    ASSERT_EQ(tag.Title, "Two");
    ASSERT_EQ(tag.Artist, "B");
    std::vector<std::string> expected = tag.Comments();
    for (const auto& [before, after] : c.Changes) {
      const auto item = std::find(expected.begin(), expected.end(), before);
      ASSERT_NE(item, expected.end()) << before;
      after.empty() ? void(expected.erase(item)) : void(*item = after);
    }
    c.Edit(tag);
    ASSERT_TRUE(tag.Write()) << c.Name;
    EXPECT_EQ(TQXOggTag(path).Comments(), expected) << c.Name;
  }
}

// A TRACKNUMBER the player shows as 0 ("256" is 0 modulo 256) stays when
// another field is edited.
TEST(OggTag, UnreadableTrackNumberKept) {
  TTempDir dir;
  const std::string path = WithComments(dir.Path(), {{"TRACKNUMBER", "256"}});
  TQXOggTag tag(path);
  ASSERT_EQ(tag.Track, 0);
  tag.Album = "Other";
  ASSERT_TRUE(tag.Write());
  EXPECT_EQ(Field(path, "TRACKNUMBER"), "256");
  EXPECT_EQ(Field(path, "ALBUM"), "Other");
}

// Sample rates above 65 535 Hz are read whole, and the length with them.
TEST(OggTag, HighSampleRate) {
  const std::string path = MadeFile("96k.ogg", "audiotestsrc num-buffers=50 samplesperbuffer=1920 ! "
                                               "audio/x-raw,rate=96000,channels=2 ! audioconvert ! vorbisenc ! "
                                               "oggmux ! filesink location=%s");
  const TQXOggTag tag(path);
  TagLib::Ogg::Vorbis::File theirs(path.c_str());
  EXPECT_EQ(tag.SampleRate, 96000u);
  EXPECT_EQ(int(tag.SampleRate), theirs.audioProperties()->sampleRate());
  EXPECT_NEAR(tag.Duration(), theirs.audioProperties()->lengthInMilliseconds(), 2);
  EXPECT_NEAR(tag.Duration(), 1000, 25);
}
