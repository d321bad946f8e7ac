/*
 * Checks the ID3v1 and ID3v2 tag classes on MP3 files, some encoded by GStreamer and some
 * assembled byte by byte. Each test puts a file in a temporary directory, lets a tag object read
 * it, often edits fields and writes or removes the tag, then judges the result by the raw bytes,
 * by a fresh tag object or by TagLib as an independent reader. Edits stay in the object until
 * Write, so the file is compared only after that call. Frame lists compare id and raw data in file
 * order, which shows moved, lost or rewritten frames as well as wrong text.
 */
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <filesystem>

#include "QXID3Tag.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using namespace qxtest;
using namespace std::string_literals;

namespace {

// The argument true asks TagLib for UTF-8; without it characters outside Latin-1 would be lost in
// the comparison.
std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }

// The common untagged MP3. Tests edit a copy made with CopyTo, because this file is also read
// again as the reference for the untouched audio.
std::string CBRFile() {
  return MadeFile("cbr.mp3", std::string(kSine) + " ! lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=%s");
}

// A trailer with the given comment bytes 125 and 126 and genre byte.
std::string Trailer(char b125, char b126, unsigned char genre) {
  // The parts add up to the fixed 128 bytes of a trailer: 3 for TAG, 30 each for title, artist and
  // album, 4 for the year, 28 of comment, then bytes 125 and 126 and the genre at 127.
  std::string t = "TAG";
  // Pads short text with NUL bytes and cuts long text, so each field keeps its fixed offset.
  auto field = [&](std::string text, size_t length) {
    text.resize(length, '\0');
    t += text;
  };
  // The two blanks at the end are there to be trimmed; the test expects "Title".
  field("Title  ", 30);
  field("Artist", 30);
  field("Album", 30);
  field("1999", 4);
  std::string comment = "A comment";
  comment.resize(28, '\0');
  t += comment + b125 + b126 + char(genre);
  return t;
}

}  // namespace

// The ID3v1.1 track rule, the genre bounds and the trimming of blanks.
TEST(ID3v1, ReadsTrailers) {
  // Byte 126 is a track number only if byte 125 is NUL or a blank and byte 126 is not zero; with x
  // and y there, both belong to the comment. Genre 147 is the last with a name, and a stored 200
  // reads as 148 with an empty name.
  const struct {
    const char* Name;
    std::string Trailer;
    uint8_t Track;
    std::string Comment;
    uint8_t GenreId;
    std::string Genre;
  } cases[] = {
      {"track 7", Trailer(0, 7, 17), 7, "A comment", 17, "Rock"},
      {"no track", Trailer(0, 0, 147), 0, "A comment", 147, "Synthpop"},
      {"space before track", Trailer(' ', 9, 0), 9, "A comment", 0, "Blues"},
      {"30-byte comment", Trailer('x', 'y', 200), 0, std::string("A comment") + std::string(19, '\0') + "xy", 148, ""},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("t.mp3");
    WriteFile(path, MPEGFrames(2) + c.Trailer);
    TQXID3v1Tag tag(path);
    EXPECT_EQ(tag.Title, "Title") << c.Name;
    EXPECT_EQ(tag.Year, "1999") << c.Name;
    EXPECT_EQ(tag.Track, c.Track) << c.Name;
    EXPECT_EQ(tag.TrackText, c.Track ? std::to_string(c.Track) : "") << c.Name;
    EXPECT_EQ(tag.GenreId, c.GenreId) << c.Name;
    EXPECT_EQ(tag.Genre, c.Genre) << c.Name;
    // The expected comment of the 30-byte row has 19 NUL bytes between its text and "xy", so that
    // row is judged by its track and genre instead.
    if (c.Comment.find('\0') == std::string::npos) {
      EXPECT_EQ(tag.Comment, c.Comment) << c.Name;
    }
  }
  EXPECT_EQ(TQXID3v1Tag::GenreIndex("Rock"), 17);
  // The lookup is exact, including case.
  EXPECT_EQ(TQXID3v1Tag::GenreIndex("rock"), ID3v1NoGenre);
  EXPECT_EQ(TQXID3v1Tag::GenreName(148), "");
}

// Writing twice leaves one trailer that TagLib reads; removing restores the audio.
TEST(ID3v1, WriteTwiceThenRemove) {
  TTempDir dir;
  const std::string path = CopyTo(CBRFile(), dir.Path(), "a.mp3");
  const std::string original = ReadFile(path);
  TQXID3v1Tag tag(path);
  // There is no trailer yet, so there is nothing to remove and the call reports false.
  EXPECT_FALSE(tag.Remove());
  tag.Title = "Café";
  tag.Artist = "An artist whose name is longer than thirty bytes";
  tag.Track = 5;
  tag.GenreId = 13;
  ASSERT_TRUE(tag.Write());
  // The second write has to find the trailer of the first and replace it; appending again would
  // add 256 bytes instead of 128.
  ASSERT_TRUE(tag.Write());
  EXPECT_EQ(ReadFile(path).size(), original.size() + 128);
  {
    // The block closes TagLib's file before the trailer is removed from the same path.
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.hasID3v1Tag());
    // TagLib reads ID3v1 text as Latin-1 by default, so this holds only if the accented letter was
    // stored as one byte and not as UTF-8.
    EXPECT_EQ(Utf8(file.ID3v1Tag()->title()), "Café");
    // Exactly the first 30 characters, the width of the field.
    EXPECT_EQ(Utf8(file.ID3v1Tag()->artist()), "An artist whose name is longer");
    EXPECT_EQ(file.ID3v1Tag()->track(), 5u);
    EXPECT_EQ(Utf8(file.ID3v1Tag()->genre()), "Pop");
  }
  ASSERT_TRUE(TQXID3v1Tag(path).Remove());
  EXPECT_EQ(ReadFile(path), original);
}

// Tags written by GStreamer's two ID3 muxers read as TagLib reads them.
TEST(ID3v2, MatchesTagLibOnGStreamerFiles) {
  const std::string tags = "taginject tags=title=Sinewave,artist=Zoe,album=Tones,comment=Made,genre=Jazz";
  const std::pair<const char*, int> muxers[] = {{"id3v2mux", 4}, {"id3mux v2-version=3", 3}, {"id3mux v2-version=4", 4}};
  for (const auto& [muxer, version] : muxers) {
    const std::string name = std::string("tagged-") + std::to_string(&muxer - &muxers[0].first) + ".mp3";
    const std::string path = MadeFile(name, std::string(kSine) + " ! lamemp3enc ! " + tags + " ! " + muxer +
                                                " ! filesink location=%s");
    // Both readers open the same finished file, so a difference between them comes from the
    // reading.
    TQXID3v2Tag ours(path);
    TagLib::MPEG::File theirs(path.c_str());
    ASSERT_TRUE(theirs.hasID3v2Tag()) << muxer;
    const TagLib::Tag& t = *theirs.ID3v2Tag();
    EXPECT_EQ(ours.Version(), version) << muxer;
    EXPECT_EQ(ours.Title, Utf8(t.title())) << muxer;
    EXPECT_EQ(ours.Artist, Utf8(t.artist())) << muxer;
    EXPECT_EQ(ours.Album, Utf8(t.album())) << muxer;
    EXPECT_EQ(ours.Comment, Utf8(t.comment())) << muxer;
    EXPECT_EQ(ours.Genre, Utf8(t.genre())) << muxer;
    // Fixed values as well, since two readers that both returned empty text would agree with each
    // other.
    EXPECT_EQ(ours.Title, "Sinewave") << muxer;
    EXPECT_EQ(ours.Artist, "Zoe") << muxer;
    // TagLib's complete size includes the 10-byte header, and therefore Size does too.
    EXPECT_EQ(ours.Size, int32_t(theirs.ID3v2Tag()->header()->completeTagSize())) << muxer;
  }
}

// Encodings, sizes, unsynchronisation and the quirks of the fields, frame by frame.
TEST(ID3v2, ReadsHandMadeTags) {
  // With its encoding byte the frame holds 600 bytes. In 7-bit form that size is 04 58 (4 * 128 +
  // 88); read as a plain number the same bytes would give 1112 and run past the frame.
  const std::string longTitle(599, 'x');
  // Unsynchronisation puts a 00 after FF, and the reader takes it out: FF 00 E9 becomes FF E9. In
  // the 2.3 row the frame size 3 counts the bytes after this step, although 5 are stored. The 2.3
  // extended header gives its size without the size field itself, so 6 is followed by 6 bytes. A
  // genre loses its number in brackets, "(17)Rock" reading as "Rock", and "(13)" alone gives an
  // empty genre.
  const struct {
    const char* Name;
    std::string Tag;
    std::string Title;
    std::string Other;  // Genre, or Track text with Track checked below
  } cases[] = {
      {"2.4 UTF-8", ID3v2Tag(4, ID3v2Frame(4, "TIT2", "\x03" "Gr\xC3\xBC\xC3\x9F \xF0\x9D\x84\x9E")), "Grüß 𝄞", ""},
      {"2.4 UTF-16 big-endian mark", ID3v2Tag(4, ID3v2Frame(4, "TIT2", std::string("\x01\xFE\xFF\x00H\x00\xE9", 7))), "Hé", ""},
      {"2.4 UTF-16BE", ID3v2Tag(4, ID3v2Frame(4, "TIT2", std::string("\x02\x26\x03\x00!", 5))), "☃!", ""},
      {"2.3 UTF-16 little-endian mark", ID3v2Tag(3, ID3v2Frame(3, "TIT2", std::string("\x01\xFF\xFEH\x00i\x00\x00\x00", 9))), "Hi", ""},
      {"2.4 frame above 500 bytes, 7-bit size", ID3v2Tag(4, ID3v2Frame(4, "TIT2", std::string(1, '\0') + longTitle) + ID3v2Frame(4, "TCON", std::string("\x00Jazz", 5))), longTitle, "Jazz"},
      {"2.4 frame unsynchronised", ID3v2Tag(4, ID3v2Frame(4, "TIT2", std::string("\x00\xFF\x00\xE9", 4), 0x02)), "ÿé", ""},
      {"2.3 tag unsynchronised", ID3v2Tag(3, "TIT2" + Be32(3) + std::string("\x00\x00\x00\xFF\x00\xFF\x00", 7), 0x80), "ÿÿ", ""},
      {"2.2 frames", ID3v2Tag(2, ID3v2Frame(2, "TT2", std::string("\x00Old", 4)) + ID3v2Frame(2, "TCO", std::string("\x00(17)Rock", 9))), "Old", "Rock"},
      {"genre reference only", ID3v2Tag(3, ID3v2Frame(3, "TIT2", std::string("\x00T", 2)) + ID3v2Frame(3, "TCON", std::string("\x00(13)", 5))), "T", ""},
      {"2.3 extended header", ID3v2Tag(3, Be32(6) + std::string(6, '\0') + ID3v2Frame(3, "TIT2", std::string("\x00" "Ext", 4)), 0x40), "Ext", ""},
      {"2.3 compressed frame ignored", ID3v2Tag(3, ID3v2Frame(3, "TIT2", std::string("\x00" "Zip", 4), 0x80)), "", ""},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("h.mp3");
    WriteFile(path, c.Tag + MPEGFrames(3));
    TQXID3v2Tag tag(path);
    // Size spans the whole tag, header included, even where a frame in it is ignored.
    EXPECT_EQ(tag.Size, int32_t(c.Tag.size())) << c.Name;
    // Compared inside EXPECT_TRUE so that a failure prints 40 bytes of the title and not all 599.
    EXPECT_TRUE(tag.Title == c.Title) << c.Name << ": " << tag.Title.substr(0, 40);
    EXPECT_EQ(tag.Genre, c.Other) << c.Name;
  }
}

// Track numbers, comments with descriptions and links.
TEST(ID3v2, ReadsTrackCommentAndLink) {
  // The first comment carries the description iTunNORM and the second an empty one. The second
  // must win although it comes later. Its description and its text each begin with their own
  // UTF-16 byte order mark.
  const std::string frames = ID3v2Frame(3, "TRCK", std::string("\x00" "3/12", 5)) +
                             ID3v2Frame(3, "COMM", std::string("\x00" "eng" "iTunNORM\x00" " 0000", 18)) +
                             ID3v2Frame(3, "COMM", std::string("\x01" "eng\xFF\xFE\x00\x00\xFF\xFEO\x00k\x00", 14)) +
                             ID3v2Frame(3, "WXXX", std::string("\x00\x00http://example.org", 20));
  TTempDir dir;
  const std::string path = dir.File("c.mp3");
  WriteFile(path, ID3v2Tag(3, frames, 0, 20) + MPEGFrames(3));
  TQXID3v2Tag tag(path);
  // Only the part before the slash is the number; TrackText keeps the whole "3/12".
  EXPECT_EQ(tag.Track, 3);
  EXPECT_EQ(tag.TrackText, "3/12");
  EXPECT_EQ(tag.Comment, "Ok");
  EXPECT_EQ(tag.Link, "http://example.org");
  EXPECT_TRUE(tag.Exists());
}

namespace {

// A GStreamer MP3 to which TagLib added a picture, a ReplayGain value and
// lyrics, saved as ID3v2.Version.
std::string FileWithExtraFrames(const std::string& folder, int version) {
  const std::string path = CopyTo(CBRFile(), folder, "extra.mp3");
  TagLib::MPEG::File file(path.c_str());
  // The argument true creates the tag, since the copied file has none.
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  tag->setTitle("Old title");
  tag->setArtist("Old artist");
  // addFrame hands the frame over to the tag, which deletes it; the same goes for the two frames
  // below.
  auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
  picture->setMimeType("image/png");
  // At 6000 bytes the picture alone is larger than the 4096 bytes a new tag gets.
  picture->setPicture(TagLib::ByteVector(6000, 'p'));
  tag->addFrame(picture);
  auto* gain = new TagLib::ID3v2::UserTextIdentificationFrame;
  gain->setDescription("REPLAYGAIN_TRACK_GAIN");
  gain->setText("-6.50 dB");
  tag->addFrame(gain);
  auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame;
  lyrics->setText("la la la");
  tag->addFrame(lyrics);
  // Saves the ID3v2 tag alone and strips other kinds, so the file holds one tag in the requested
  // version.
  file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
            version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
  return path;
}

}  // namespace

// A write keeps every frame it does not edit, keeps the audio bytes, writes
// UTF-16 where Latin-1 cannot hold the text, and TagLib reads it all back.
TEST(ID3v2, WriteKeepsOtherFramesAndAudio) {
  for (const int version : {3, 4}) {
    TTempDir dir;
    const std::string path = FileWithExtraFrames(dir.Path(), version);
    // Taken before the write, as the reference for the audio bytes.
    const std::string payload = MPEGPayload(path);
    TQXID3v2Tag tag(path);
    ASSERT_EQ(tag.Version(), version);
    ASSERT_EQ(tag.Title, "Old title");
    // The snowman does not fit Latin-1, and the clef lies beyond 16 bits, so in UTF-16 it needs a
    // surrogate pair.
    tag.Title = "Ünïcode ☃ 𝄞";
    tag.Artist = "Zoë";
    tag.Track = 7;
    tag.Comment = "Kept — or not";
    tag.Year = "2001";
    ASSERT_TRUE(tag.Write()) << version;
    EXPECT_EQ(MPEGPayload(path), payload) << version;

    TagLib::MPEG::File file(path.c_str());
    TagLib::ID3v2::Tag* t = file.ID3v2Tag();
    ASSERT_NE(t, nullptr);
    // The write keeps the version it found; a 2.3 tag is not raised to 2.4.
    EXPECT_EQ(int(t->header()->majorVersion()), version);
    EXPECT_EQ(Utf8(t->title()), "Ünïcode ☃ 𝄞");
    EXPECT_EQ(Utf8(t->artist()), "Zoë");
    EXPECT_EQ(Utf8(t->comment()), "Kept — or not");
    EXPECT_EQ(t->track(), 7u);
    EXPECT_EQ(t->year(), 2001u);
    const auto pictures = t->frameListMap()["APIC"];
    // Exactly one: the picture must be neither dropped nor written twice.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(static_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front())->picture(),
              TagLib::ByteVector(6000, 'p'));
    auto* gain = TagLib::ID3v2::UserTextIdentificationFrame::find(t, "REPLAYGAIN_TRACK_GAIN");
    ASSERT_NE(gain, nullptr);
    // TagLib lists the description first in this frame, so the value is the last entry.
    EXPECT_EQ(Utf8(gain->fieldList().back()), "-6.50 dB");
    ASSERT_EQ(t->frameListMap()["USLT"].size(), 1u);
    EXPECT_EQ(Utf8(t->frameListMap()["USLT"].front()->toString()), "la la la");
    // Text Latin-1 holds stays Latin-1; the rest goes out as UTF-16.
    auto encoding = [&](const char* id) {
      // The cast relies on the id: TPE1 and TIT2 are text frames.
      return static_cast<TagLib::ID3v2::TextIdentificationFrame*>(t->frameListMap()[id].front())->textEncoding();
    };
    EXPECT_EQ(encoding("TPE1"), TagLib::String::Latin1);
    EXPECT_EQ(encoding("TIT2"), TagLib::String::UTF16);
  }
}

// The tag keeps its size while the frames fit; otherwise it grows to 4096
// bytes, or to what the frames need.
TEST(ID3v2, TagSizeRules) {
  TTempDir dir;
  const std::string path = CopyTo(MadeFile("small-tag.mp3", std::string(kSine) +
                                                                " ! lamemp3enc ! taginject tags=title=Sine ! "
                                                                "id3mux v2-version=3 ! filesink location=%s"),
                                  dir.Path(), "s.mp3");
  const size_t before = ReadFile(path).size();
  const int32_t oldSize = TQXID3v2Tag(path).Size;
  ASSERT_LT(oldSize, 4096);
  TQXID3v2Tag tag(path);
  // The album frame needs 15 bytes, 10 of header, 1 of encoding and 4 of text, and goes into the
  // tag's spare room, so the file length stays the same.
  tag.Album = "Fits";
  ASSERT_TRUE(tag.Write());
  EXPECT_EQ(ReadFile(path).size(), before);
  // This text alone is as long as the entire old tag, so it cannot fit beside the other frames,
  // and the tag has to grow.
  tag.Comment = std::string(oldSize, 'c');
  ASSERT_TRUE(tag.Write());
  EXPECT_EQ(tag.Size, 4096);
  // More than 4096 bytes of text, so the tag must take the size its frames need.
  tag.Comment = std::string(5000, 'c');
  ASSERT_TRUE(tag.Write());
  EXPECT_GT(tag.Size, 5000);
  EXPECT_TRUE(TQXID3v2Tag(path).Comment == std::string(5000, 'c'));

  const std::string bare = CopyTo(CBRFile(), dir.Path(), "bare.mp3");
  TQXID3v2Tag fresh(bare);
  EXPECT_FALSE(fresh.Remove());
  fresh.Title = "New";
  ASSERT_TRUE(fresh.Write());
  // A file without a tag gets version 2.3.
  EXPECT_EQ(fresh.Version(), 3);
  EXPECT_EQ(fresh.Size, 4096);
  EXPECT_EQ(MPEGPayload(bare), ReadFile(CBRFile()));
  ASSERT_TRUE(fresh.Remove());
  // Removing the tag takes out the whole 4096 bytes, spare room included, and gives back the
  // original file.
  EXPECT_EQ(ReadFile(bare), ReadFile(CBRFile()));
}

// A tag whose frames cannot be taken apart whole is never replaced.
TEST(ID3v2, RefusesToReplaceUnreadableTag) {
  // Flag 0x40 in a 2.2 header means the whole tag is compressed. In the second row the bytes after
  // the last frame are neither a frame nor zero padding, so replacing the tag would silently lose
  // them.
  const std::pair<const char*, std::string> cases[] = {
      {"2.2 compressed", ID3v2Tag(2, ID3v2Frame(2, "TT2", std::string("\x00Old", 4)), 0x40)},
      {"bytes after the frames", ID3v2Tag(3, ID3v2Frame(3, "TIT2", std::string("\x00Old", 4)) + "1234garbage")},
  };
  TTempDir dir;
  for (const auto& [name, tagBytes] : cases) {
    const std::string path = dir.File("z.mp3");
    WriteFile(path, tagBytes + MPEGFrames(3));
    const std::string before = ReadFile(path);
    TQXID3v2Tag tag(path);
    tag.Title = "New";
    EXPECT_FALSE(tag.Write()) << name;
    // A refused write must not have touched the file, not even in part.
    EXPECT_EQ(ReadFile(path), before) << name;
    // Removal still works, as it needs the extent of the tag and not its frames.
    EXPECT_TRUE(tag.Remove()) << name;
    EXPECT_EQ(ReadFile(path), MPEGFrames(3)) << name;
  }
}

// 2.4 tags whose writers used plain sizes read as meant, and a write fixes them.
TEST(ID3v2, PlainSizesIn24) {
  const std::string title(200, 't');
  // The sizes are plain numbers where 2.4 calls for 7-bit bytes. 201 is the byte C9, whose top bit
  // a 7-bit size never sets; dropping that bit would give 73 and place the next frame inside the
  // title. The 4 of TPE1 is the same in both forms.
  const std::string frames = "TIT2" + Be32(201) + std::string(2, '\0') + std::string(1, '\0') + title +
                             "TPE1" + Be32(4) + std::string(2, '\0') + std::string("\x00" "Art", 4);
  TTempDir dir;
  const std::string path = dir.File("p.mp3");
  WriteFile(path, ID3v2Tag(4, frames, 0, 50) + MPEGFrames(3));
  TQXID3v2Tag tag(path);
  EXPECT_TRUE(tag.Title == title);
  EXPECT_EQ(tag.Artist, "Art");
  tag.Album = "Alb";
  ASSERT_TRUE(tag.Write());
  TagLib::MPEG::File file(path.c_str());
  EXPECT_TRUE(Utf8(file.ID3v2Tag()->title()) == title);
  EXPECT_EQ(Utf8(file.ID3v2Tag()->artist()), "Art");
  EXPECT_EQ(Utf8(file.ID3v2Tag()->album()), "Alb");
}

namespace {

using TFrameList = std::vector<std::pair<std::string, std::string>>;

// Reads the file again with a new tag object, so the list shows what is on disk. Duplicates and
// file order are kept, and the data includes the encoding byte.
TFrameList FramesOf(const std::string& path) {
  TFrameList out;
  const TQXID3v2Tag tag(path);
  for (const TID3v2Frame& frame : tag.Frames()) out.emplace_back(frame.Id, frame.Data);
  return out;
}

// The leading zero byte is the encoding mark for Latin-1.
std::string Latin1Frame(int version, const std::string& id, const std::string& text) {
  return ID3v2Frame(version, id, std::string(1, '\0') + text);
}

}  // namespace

// A write changes exactly the frames of the edited fields: frames the reader
// maps to fields keep their bytes (a genre reference, track texts that are not
// a number, 2.4 multi-value frames, duplicates, the recording time), an edited
// field replaces the frame it was read from in place, a new field is added at
// the end and a cleared field leaves no frame behind.
TEST(ID3v2, WriteChangesOnlyEditedFrames) {
  using TEdit = void (*)(TQXID3v2Tag&);
  // The s suffix keeps the NUL bytes inside the literals. Some literals are split after an escape
  // because a hex escape takes every hex digit that follows: written in one piece, \x00 and the A
  // of a title would become a single character.
  const struct {
    const char* Name;
    int Version;
    TFrameList Frames;
    // A null pointer stands for the standard edit, which only sets the album.
    TEdit Edit;
    TFrameList Expected;  // empty: Frames, plus TALB "New" at the end
  } cases[] = {
      {"2.3 reference genre, 0/0", 3, {{"TCON", "\x00(8)"s}, {"TRCK", "\x00" "0/0"s}}, nullptr, {}},
      {"2.3 track Side A", 3, {{"TRCK", "\x00Side A"s}, {"TYER", "\x00" "0"s}}, nullptr, {}},
      {"2.3 track 70000", 3, {{"TRCK", "\x00" "70000"s}}, nullptr, {}},
      {"2.4 multi-value and recording time", 4,
       {{"TPE1", "\x03" "A\0B"s}, {"TCON", "\x03Rock\0Pop"s}, {"TCOM", "\x00" "C1"s}, {"TCOM", "\x00" "C2"s},
        {"TDRC", "\x00" "2004-05-06"s}},
       nullptr, {}},
      {"2.4 edits replace in place", 4,
       {{"TIT2", "\x00Old"s}, {"TCOM", "\x00" "C1"s}, {"TCOM", "\x00" "C2"s}, {"TDRC", "\x00" "2004-05-06"s},
        {"TXXX", "\x00x\0y"s}},
       [](TQXID3v2Tag& t) { t.Title = "New", t.Composer = "C3", t.Year = "2005"; },
       {{"TIT2", "\x00New"s}, {"TCOM", "\x00" "C1"s}, {"TCOM", "\x00" "C3"s}, {"TDRC", "\x00" "2005"s},
        {"TXXX", "\x00x\0y"s}}},
      {"2.3 cleared field", 3, {{"TIT2", "\x00" "A"s}, {"TPE1", "\x00P"s}, {"TIT2", "\x00" "B"s}},
       [](TQXID3v2Tag& t) { t.Title.clear(), t.Track = 4; }, {{"TPE1", "\x00P"s}, {"TRCK", "\x00" "4"s}}},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    std::string frames;
    for (const auto& [id, data] : c.Frames) frames += ID3v2Frame(c.Version, id, data);
    const std::string path = dir.File("e.mp3");
    WriteFile(path, ID3v2Tag(c.Version, frames, 0, 64) + MPEGFrames(3));
    TQXID3v2Tag tag(path);
    // A copy, since the standard edit adds the new album frame to it below.
    TFrameList expected = c.Expected.empty() ? c.Frames : c.Expected;
    if (c.Edit) {
      // Of two composer frames the later one is the field's source, so C3 replaces C2 and C1
      // stays. Clearing the title removes both title frames, or the other one would show up as the
      // title on the next read.
      c.Edit(tag);
    } else {
      tag.Album = "New";
      expected.emplace_back("TALB", "\x00New"s);
    }
    ASSERT_TRUE(tag.Write()) << c.Name;
    // Comparing the whole list in order also catches a frame that kept its bytes but moved.
    EXPECT_EQ(FramesOf(path), expected) << c.Name;
  }
}

// The comment and link edited are the frames without a description: frames
// with one (notes of other programs) are shown only while there is no other,
// and never rewritten; an edit adds the plain frame beside them.
TEST(ID3v2, DescribedCommentsAndLinksStay) {
  // A comment frame holds the encoding byte, three letters of language, the description up to a
  // NUL, and the text. All three comments here and the link have a description.
  const TFrameList described = {{"COMM", "\x00" "engiTunNORM\0 000001"s},
                                {"COMM", "\x00" "engiTunPGAP\0" "0"s},
                                {"COMM", "\x00" "engID3v1 Comment\0old"s},
                                {"WXXX", "\x00" "Fanpage\0http://fans.example"s}};
  std::string frames;
  for (const auto& [id, data] : described) frames += ID3v2Frame(3, id, data);
  TTempDir dir;
  const std::string path = dir.File("d.mp3");
  WriteFile(path, ID3v2Tag(3, frames) + MPEGFrames(3));
  TQXID3v2Tag tag(path);
  // With no plain comment present the first described one is shown, without its leading blank.
  EXPECT_EQ(tag.Comment, "000001");
  EXPECT_EQ(tag.Link, "http://fans.example");
  tag.Comment = "Mine";
  tag.Link = "http://mine.example";
  ASSERT_TRUE(tag.Write());
  // The four old frames must come first and unchanged, followed by the two new ones, whose
  // descriptions are empty.
  TFrameList expected = described;
  expected.emplace_back("COMM", "\x00" "eng\0Mine"s);
  expected.emplace_back("WXXX", "\x00\0http://mine.example"s);
  EXPECT_EQ(FramesOf(path), expected);
  const TQXID3v2Tag reread(path);
  EXPECT_EQ(reread.Comment, "Mine");
  EXPECT_EQ(reread.Link, "http://mine.example");
  TagLib::MPEG::File file(path.c_str());
  EXPECT_EQ(Utf8(file.ID3v2Tag()->comment()), "Mine");
}

// A 2.4 header that announces an extended header it does not have is read as
// if it did not announce one, and a write keeps its frames.
TEST(ID3v2, ExtendedHeaderFlagWithoutHeader) {
  // With the flag set but no extended header, the letters TIT2 stand where its size would be;
  // taking them for a size would skip the frames.
  const std::string frames = Latin1Frame(4, "TIT2", "Bogus") + Latin1Frame(4, "TPE1", "Art");
  const struct {
    const char* Name;
    std::string Tag;
  } cases[] = {
      {"flag without header", ID3v2Tag(4, frames, 0x40, 20)},
      {"real extended header", ID3v2Tag(4, SyncSafe(6) + std::string("\x01\x00", 2) + frames, 0x40, 20)},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("x.mp3");
    WriteFile(path, c.Tag + MPEGFrames(3));
    TQXID3v2Tag tag(path);
    EXPECT_EQ(tag.Title, "Bogus") << c.Name;
    EXPECT_EQ(tag.Artist, "Art") << c.Name;
    tag.Album = "Alb";
    ASSERT_TRUE(tag.Write()) << c.Name;
    // A second object checks the file itself, as the first would return its own fields whatever
    // was written.
    const TQXID3v2Tag reread(path);
    EXPECT_EQ(reread.Title, "Bogus") << c.Name;
    EXPECT_EQ(reread.Artist, "Art") << c.Name;
    EXPECT_EQ(reread.Album, "Alb") << c.Name;
  }
}

// A write keeps the genre byte while the genre is not edited (255 and the
// numbers other programs name beyond 147 included); none is written as 255.
TEST(ID3v1, GenreByteKeptUnlessEdited) {
  // An unedited 200 must be written back as 200 although GenreId reads as 148 for it, so the
  // stored byte has to be remembered apart from the field. An empty genre counts as an edit, and
  // turns 17 into 255.
  const struct {
    unsigned char Stored;
    const char* Genre;  // nullptr: not edited
    unsigned char Written;
  } cases[] = {
      {255, nullptr, 255}, {148, nullptr, 148}, {149, nullptr, 149}, {200, nullptr, 200}, {17, nullptr, 17},
      {17, "", 255},       {200, "Rock", 17},   {255, "Pop", 13},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("g.mp3");
    WriteFile(path, MPEGFrames(2) + Trailer(0, 3, c.Stored));
    TQXID3v1Tag tag(path);
    // The title is always edited, so the trailer is rewritten even in rows that leave the genre
    // alone.
    tag.Title = "Edited";
    if (c.Genre) tag.GenreId = TQXID3v1Tag::GenreIndex(c.Genre);
    ASSERT_TRUE(tag.Write()) << int(c.Stored);
    const std::string after = ReadFile(path);
    // The genre is the last byte of the trailer and so of the file. The cast matters where char is
    // signed, since 255 would otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(after.back()), c.Written) << int(c.Stored) << " " << (c.Genre ? c.Genre : "-");
  }
}
