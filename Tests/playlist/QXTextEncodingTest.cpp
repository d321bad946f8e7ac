// Decoding of foreign text to UTF-8.

#include "QXTextEncoding.h"

#include <gtest/gtest.h>

using namespace qx;

// Each kind of input decodes to the same UTF-8 text.
TEST(TextEncoding, DecodesMarksUTF16AndWindows1252) {
  struct TCase {
    std::string Bytes;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"caf\xC3\xA9", "café"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9", "café"},
      {"caf\xE9 \x80\x9F\x81", "café €Ÿ\xC2\x81"},
      {std::string("\xFF\xFE" "c\0\xE9\0\x3C\xD8\xB5\xDF", 10), "cé🎵"},
      {std::string("\xFE\xFF\0c\xD8\x3D", 6), "c\xEF\xBF\xBD"},  // a lone high surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.Bytes), c.Text) << c.Bytes;
}

// Overlong forms, surrogates and cut sequences are not UTF-8.
TEST(TextEncoding, ValidatesUTF8Strictly) {
  for (const char* good : {"", "plain", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"})
    EXPECT_TRUE(IsValidUTF8(good)) << good;
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF"})
    EXPECT_FALSE(IsValidUTF8(bad)) << bad;
}

// C1 controls that stand for byte references of 8-bit writers become their characters.
TEST(TextEncoding, RepairsC1Controls) {
  EXPECT_EQ(RepairC1Controls("a\xC2\x80" "b\xC2\xA0"), "a€b\xC2\xA0");
}
