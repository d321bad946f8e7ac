#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "MediaFixtures.h"
#include "QXTagEditor.h"
#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qx;
using namespace qxtest;

namespace {

TagLib::ByteVector Bytes(const std::string& text) { return TagLib::ByteVector(text.data(), unsigned(text.size())); }

}  // namespace

// Pictures TagLib embeds are found in both tag kinds, front covers first,
// with their type, description (UTF-16 in ID3v2 too) and bytes.
TEST(TagEditor, EmbeddedPictures) {
  TTempDir dir;
  const std::string mp3 = CopyTo(MediaFixture("sine.mp3"), dir.Path(), "a.mp3");
  {
    TagLib::MPEG::File file(mp3.c_str());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    for (const auto& [type, description, data] :
         {std::tuple{TagLib::ID3v2::AttachedPictureFrame::BackCover, "back", std::string(5000, 'b')},
          std::tuple{TagLib::ID3v2::AttachedPictureFrame::FrontCover, "Vorderseite \xC3\xBC\xE2\x82\xAC", std::string("f\0f", 3)}}) {
      auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
      frame->setMimeType("image/png");
      frame->setType(type);
      frame->setDescription(TagLib::String(description, TagLib::String::UTF8));
      frame->setTextEncoding(TagLib::String::UTF16);
      frame->setPicture(Bytes(data));
      tag->addFrame(frame);
    }
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
  }
  const std::vector<TEmbeddedPicture> fromID3 = EmbeddedPictures(mp3, ffMPEGAudio);
  ASSERT_EQ(fromID3.size(), 2u);
  EXPECT_EQ(fromID3[0].Type, 3);
  EXPECT_EQ(fromID3[0].Description, "Vorderseite \xC3\xBC\xE2\x82\xAC");
  EXPECT_EQ(fromID3[0].Data, std::string("f\0f", 3));
  EXPECT_EQ(fromID3[1].MimeType, "image/png");
  EXPECT_EQ(fromID3[1].Data, std::string(5000, 'b'));

  const std::string ogg = CopyTo(MediaFixture("sine.ogg"), dir.Path(), "a.ogg");
  {
    TagLib::Ogg::Vorbis::File file(ogg.c_str());
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType("image/jpeg");
    picture->setDescription("cover");
    picture->setData(Bytes(std::string(3000, 'j')));
    file.tag()->addPicture(picture);
    file.save();
  }
  const std::vector<TEmbeddedPicture> fromVorbis = EmbeddedPictures(ogg, ffOggVorbis);
  ASSERT_EQ(fromVorbis.size(), 1u);
  EXPECT_EQ(fromVorbis[0].MimeType, "image/jpeg");
  EXPECT_EQ(fromVorbis[0].Description, "cover");
  EXPECT_EQ(fromVorbis[0].Data, std::string(3000, 'j'));
}

// Damaged picture records are refused, never read past their end.
TEST(TagEditor, MalformedPictures) {
  TEmbeddedPicture picture;
  const std::string z(1, '\0');
  const std::string flacHead = Be32(3) + Be32(9) + "image/png" + Be32(0) + std::string(16, '\0');
  struct TCase {
    const char* Name;
    bool Flac;
    std::string Record;
    bool Valid;
  };
  const TCase cases[] = {
      {"APIC", false, z + "image/png" + z + "\x03" + "d" + z + "DATA", true},
      {"APIC without data", false, z + "image/png" + z + "\x03" + "d" + z, false},
      {"APIC without description end", false, "\x01" "image/png" + z + "\x03" + "d" + z + "DATA", false},
      {"APIC of unknown encoding", false, "\x07" "image/png" + z + "\x03" + "d" + z + "DATA", false},
      {"APIC cut in the MIME type", false, z + "image/p", false},
      {"FLAC block", true, flacHead + Be32(4) + "DATA", true},
      {"FLAC data longer than the block", true, flacHead + Be32(5) + "DATA", false},
      {"FLAC MIME longer than the block", true, Be32(3) + Be32(0xFFFFFFFF) + "image", false},
      {"FLAC without dimensions", true, Be32(3) + Be32(0) + Be32(0) + std::string(10, '\0'), false},
  };
  for (const TCase& c : cases) {
    const bool parsed = c.Flac ? ParseFlacPicture(c.Record, picture) : ParseID3v2Picture(c.Record, 3, picture);
    EXPECT_EQ(parsed, c.Valid) << c.Name;
    if (c.Valid) {
      EXPECT_EQ(picture.Data, "DATA") << c.Name;
    }
  }
  EXPECT_EQ(DecodeBase64("UXVhdml4Mw=="), "Quavix3");
  EXPECT_EQ(DecodeBase64("UXVhdml4Mw"), "Quavix3");
  EXPECT_EQ(DecodeBase64("UXVh dml4"), std::nullopt);
  EXPECT_EQ(DecodeBase64("UX=Vh"), std::nullopt);
}

// The copy to ID3v1 cuts by characters, never inside a UTF-8 sequence.
TEST(TagEditor, CopyToID3v1CutsCharacters) {
  std::string title;
  for (int i = 0; i < 40; ++i) title += "\xC3\xA9";  // é
  TID3v2Fields v2;
  v2.Title = title;
  v2.Year = "2024-05-01";
  v2.Track = "3/12";
  v2.Genre = "Rock";
  TID3v1Fields v1;
  ASSERT_TRUE(CopyID3v2ToID3v1(v2, v1));
  EXPECT_TRUE(v1.Present);
  EXPECT_EQ(v1.Title, title.substr(0, 60));
  EXPECT_EQ(v1.Year, "2024");
  EXPECT_EQ(v1.Track, "3/");
  EXPECT_EQ(v1.Genre, "Rock");
  TID3v2Fields empty;
  empty.Present = true;
  TID3v1Fields untouched;
  EXPECT_FALSE(CopyID3v2ToID3v1(empty, untouched));
  EXPECT_FALSE(untouched.Present);
}
