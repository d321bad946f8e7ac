// Embedded cover art: the picture frames of ID3v2 tags and the FLAC picture
// blocks of Vorbis comments, read from hand-made bytes.

#include <gtest/gtest.h>

#include "QXCoverArt.h"
#include "TagFixtures.h"
#include "TestSupport.h"

namespace {

using namespace qxtest;
using qx::TEmbeddedPicture;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png-body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpeg-body";

std::string ApicData(uint8_t Type, const std::string& Description, uint8_t Encoding, const std::string& Image,
                     const std::string& Mime = "image/png") {
  const std::string terminator = Encoding == 1 || Encoding == 2 ? std::string(2, '\0') : std::string(1, '\0');
  return std::string(1, char(Encoding)) + Mime + '\0' + char(Type) + Description + terminator + Image;
}

std::string FlacBlock(uint32_t Type, const std::string& Mime, const std::string& Image) {
  return Be32(Type) + Be32(uint32_t(Mime.size())) + Mime + Be32(4) + "desc" + Be32(1) + Be32(1) + Be32(24) +
         Be32(0) + Be32(uint32_t(Image.size())) + Image;
}

// The front cover wins over pictures before it, whatever their text
// encodings; without a front cover the first picture is taken; version 2.2
// names the format in three letters.
TEST(CoverArt, PicturesOfMP3Files) {
  const struct {
    const char* Name;
    int Version;
    std::string Frames;
    std::string Expected;
  } cases[] = {
      {"front cover after another", 3,
       ID3v2Frame(3, "APIC", ApicData(0, "back", 0, kJpeg, "image/jpeg")) +
           ID3v2Frame(3, "APIC", ApicData(3, std::string("\xFF\xFE" "c\0", 4), 1, kPng)),
       kPng},
      {"first when no front cover", 4,
       ID3v2Frame(4, "APIC", ApicData(4, "a", 3, kJpeg)) + ID3v2Frame(4, "APIC", ApicData(5, "b", 3, kPng)), kJpeg},
      {"version 2.2", 2, ID3v2Frame(2, "PIC", std::string("\0PNG\x03", 5) + "d" + '\0' + kPng), kPng},
      {"none", 3, ID3v2Frame(3, "TIT2", std::string("\0Title", 6)), ""},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.File(std::string(c.Name) + ".mp3");
    ASSERT_TRUE(WriteFile(file, ID3v2Tag(c.Version, c.Frames) + MPEGFrames(20)));
    TEmbeddedPicture picture;
    EXPECT_EQ(qx::ReadEmbeddedPicture(file, picture), !c.Expected.empty()) << c.Name;
    EXPECT_EQ(picture.Data, c.Expected) << c.Name;
  }
}

// Damaged frames and blocks give no picture and never read past their bytes.
TEST(CoverArt, DamagedPicturesAreRefused) {
  TEmbeddedPicture picture;
  for (const std::string& payload : {std::string(), std::string("\0image/png", 10),
                                     std::string("\0image/png\0\x03no terminator", 25),
                                     std::string("\x01image/png\0\x03odd\0", 16), ApicData(3, "d", 0, "")})
    EXPECT_FALSE(qx::ParseID3Picture(payload, false, picture)) << payload.size();
  EXPECT_FALSE(qx::ParseID3Picture(std::string("\0PN", 3), true, picture));

  const std::string block = FlacBlock(3, "image/png", kPng);
  ASSERT_TRUE(qx::ParseFLACPicture(block, picture));
  EXPECT_EQ(picture.Type, 3);
  EXPECT_EQ(picture.MimeType, "image/png");
  EXPECT_EQ(picture.Data, kPng);
  for (size_t cut = 0; cut < block.size(); cut += 7)
    EXPECT_FALSE(qx::ParseFLACPicture(block.substr(0, cut), picture)) << cut;
  EXPECT_FALSE(qx::ParseFLACPicture(Be32(3) + Be32(0xFFFFFFFF) + "x", picture));
}

// Base64 as METADATA_BLOCK_PICTURE carries it: padding optional, nothing
// outside the alphabet; the extension follows the image's signature.
TEST(CoverArt, Base64AndExtensions) {
  const struct {
    const char* Text;
    bool Ok;
    const char* Bytes;
  } cases[] = {{"TWFu", true, "Man"}, {"TWE=", true, "Ma"}, {"TQ==", true, "M"}, {"TQ", true, "M"},
               {"", true, ""},        {"T", false, ""},     {"TW@u", false, ""}, {"TW Fu", false, ""}};
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(qx::DecodeBase64(c.Text, bytes), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(bytes, c.Bytes) << c.Text;
    }
  }
  EXPECT_EQ(qx::PictureExtension(kPng), ".png");
  EXPECT_EQ(qx::PictureExtension(kJpeg), ".jpg");
  EXPECT_EQ(qx::PictureExtension("GIF89a"), ".gif");
  EXPECT_EQ(qx::PictureExtension("\x89PN"), ".img");
}

}  // namespace
