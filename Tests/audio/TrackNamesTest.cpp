// Names of audio tracks: from language codes and titles, from a side file,
// and from AVI stream headers.

#include <gtest/gtest.h>

#include <cstdlib>

#include "QXAudioTrackNames.h"
#include "TestSupport.h"

namespace qx {
namespace {

// Codes in any case, of two or three letters; terminology twins and unknown
// codes keep what the table (or nothing) says.
TEST(TrackNames, LanguageCodesGiveTheirNames) {
  struct TCase {
    const char* Code;
    const char* Title;
    int32_t Id;
    const char* Name;
  } const cases[] = {
      {"GER", "", 7, "German"},        {"ger", "Synchron", 7, "German [Synchron]"},
      {"de", "", 7, "German"},         {"deu", "", 0, "Unknown deu"},
      {"xyz", "", 0, "Unknown (xyz)"}, {"tlh", "", 0, "Klingon; tlhIngan-Hol"},
      {"gre", "", 8, "Greek"},         {"FLE", "", 0, "Unknown (FLE)"},
  };
  for (const TCase& c : cases) {
    const TTrackName record = NameFromLanguageCode(c.Code, c.Title);
    EXPECT_EQ(record.LanguageId, c.Id) << c.Code;
    EXPECT_EQ(record.Name, c.Name) << c.Code;
  }
  // Alternative names are rows of their own; every row's code maps back.
  const TLanguageRow* dutch = FindLanguage("dut");
  ASSERT_NE(dutch, nullptr);
  EXPECT_EQ(dutch->WindowsId, 19);
  bool flemishFirst = false;
  for (size_t i = 0; i < LanguageRowCount; ++i) flemishFirst |= std::string(LanguageRows[i].Name) == "Flemish; Dutch";
  EXPECT_TRUE(flemishFirst);
}

// Hexadecimal values are Windows language identifiers, anything else a name;
// a value that only looks hexadecimal is skipped.
TEST(TrackNames, SideFileValues) {
  TTrackName record;
  ASSERT_TRUE(NameFromValue("0x09", record));
  EXPECT_EQ(record.LanguageId, 9);
  EXPECT_EQ(record.Name, "English");
  ASSERT_TRUE(NameFromValue("0X0407", record));
  EXPECT_EQ(record.Name, "German");
  ASSERT_TRUE(NameFromValue("Director's commentary", record));
  EXPECT_EQ(record.LanguageId, 0);
  EXPECT_EQ(record.Name, "Director's commentary");
  EXPECT_FALSE(NameFromValue("0xZZ", record));
  ASSERT_TRUE(NameFromValue("0x", record));
  EXPECT_EQ(record.Name, "0x");
}

// The side file beside the media names the tracks in order until a key is
// missing, keeps the place of a value it cannot read, and marks the default
// by number or, with Audio_def 0, by the user's language.
TEST(TrackNames, SideFileBesideTheMedia) {
  qxtest::TTempDir dir;
  const std::string media = dir.File("film.avi");
  qxtest::WriteFile(dir.File("film.mss"),
                    "[MSS]\r\nAudio_def=2\r\nAudio_1=0x09\r\nAudio_2=Director\r\nAudio_4=never read\r\n");
  TTrackNames names;
  ASSERT_TRUE(ReadSideFileNames(media, 0, names));
  ASSERT_EQ(names.Records.size(), 2u);
  EXPECT_EQ(names.Records[0].LanguageId, 9);
  EXPECT_EQ(names.Records[0].Name, "English");
  EXPECT_EQ(names.Records[1].Name, "Director");
  EXPECT_EQ(names.DefaultStream, 1);

  qxtest::WriteFile(dir.File("film.mss"), "[MSS]\nAudio_def=0\nAudio_1=0x0C\nAudio_2=0xQQ\nAudio_3=0x0407\n");
  names = {};
  ASSERT_TRUE(ReadSideFileNames(media, 0x0407, names));
  ASSERT_EQ(names.Records.size(), 3u);
  EXPECT_EQ(names.Records[0].Name, "French");
  EXPECT_EQ(names.Records[1].Name, "Audio Track 2");
  EXPECT_EQ(names.Records[2].Name, "German");
  EXPECT_EQ(names.DefaultStream, 2);

  names = {};
  EXPECT_FALSE(ReadSideFileNames(dir.File("other.avi"), 0, names));
  EXPECT_TRUE(names.Records.empty());
}

// AVI audio stream headers with a language word name their tracks; video
// headers and headers without a language do not.
TEST(TrackNames, StreamHeaderLanguageWords) {
  auto header = [](const char* type, uint16_t language) {
    std::string h = "strh";
    h += std::string(4, '\x38');
    h += type;
    h += std::string(10, '\0');
    h += static_cast<char>(language & 0xFF);
    h += static_cast<char>(language >> 8);
    h += std::string(32, '\0');
    return h;
  };
  const std::string bytes =
      "RIFF....AVI LIST" + header("vids", 9) + header("auds", 0x0407) + header("auds", 0) + header("auds", 0x0C);
  const std::vector<TTrackName> records = StreamHeaderNames(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].LanguageId, 0x0407);
  EXPECT_EQ(records[0].Name, "German");
  EXPECT_EQ(records[1].Name, "French");
  // A header cut by the end of what was read is not looked at.
  EXPECT_TRUE(StreamHeaderNames(std::string_view(header("auds", 9)).substr(0, 23)).empty());
}

// The user's language comes from the locale variables, most specific first.
TEST(TrackNames, UserLanguageFromTheLocale) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(UserLanguageId(), 7u);
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "C", 1);
  EXPECT_EQ(UserLanguageId(), 0u);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
}

}  // namespace
}  // namespace qx
