// The shared text and time routines, the line list and the track.

#include <gtest/gtest.h>

#include "QXTextEncoding.h"
#include "USubtitleFile.h"
#include "USubtitlesFunctions.h"

namespace qx {
namespace {

TEST(StringToTime, FieldsAndSeparators) {
  const struct {
    const char* Text;
    // With true the first field counts as minutes, so "01:30.5" is 60000 + 30000 + 500 = 90500 ms.
    bool MinutesFirst;
    // Milliseconds, or -1 for text that is no time. A short fraction is scaled by its digits, so
    // the 12 in "01:02:03:12" adds 120, while the four digits 1234 are added unscaled to 1000.
    int32_t Ms;
  } cases[] = {
      {"01:02:03,500", false, 3723500},
      {"00:00:01.5", false, 1500},
      {"0:00:02.25", false, 2250},
      {"01:02:03:12", false, 3723120},  // the fourth field is a fraction
      {"12:34", false, 43200000},        // one separator: hours only
      {"1::2", false, 3602000},
      {"00:75:00", false, 4500000},      // no range limits
      {"00:00:01.1234", false, 2234},    // a long fraction counts whole
      {"0;00;01;05", false, 1050},
      {"01:30.5", true, 90500},
      {"01:xx:30.5", false, -1},
      {"", false, -1},
      {"12", false, -1},
      {":12", false, -1},
      {"12:", false, -1},
      {"00:00: 01", false, -1},
      {"-1:00:00", false, -1},
      {"999999:00:00", false, -1},  // beyond 32 bits is no time
  };
  for (const auto& c : cases) EXPECT_EQ(StringToTime(c.Text, c.MinutesFirst), c.Ms) << c.Text;
}

TEST(StringToTime, TemplatesFixLengthAndSeparators) {
  EXPECT_TRUE(MatchTimeTemplate("00:00:01,500", "hh:mm:ss,zzz"));
  EXPECT_FALSE(MatchTimeTemplate("0:00:01,500", "hh:mm:ss,zzz"));
  EXPECT_FALSE(MatchTimeTemplate("00:00:01.500", "hh:mm:ss,zzz"));
  // The ff and zz templates accept the same text, so a match settles only the shape. Whether the
  // last field holds frames or a fraction must be decided separately.
  EXPECT_TRUE(MatchTimeTemplate("00:00:01:24", "hh:mm:ss:ff"));
  EXPECT_TRUE(MatchTimeTemplate("00:00:01:24", "hh:mm:ss:zz"));
  EXPECT_FALSE(MatchTimeTemplate("ab:cd:ef:gh", "hh:mm:ss:zz"));
}

TEST(FramesToTime, RoundsAndNeverDividesByZero) {
  // The rate comes first and the frame count second: 1 frame at 25 per second lasts 1000 / 25 = 40
  // ms.
  EXPECT_EQ(FramesToTime(25, 1), 40);
  EXPECT_EQ(FramesToTime(30, 1), 33);
  EXPECT_EQ(FramesToTime(24, 3), 125);
  EXPECT_EQ(FramesToTime(50, 1), 20);
  EXPECT_EQ(FramesToTime(0, 24), 1001);  // no rate: 23.976
  EXPECT_EQ(FramesToTime(-5, 24), 1001);
  EXPECT_EQ(FramesToTime(0.001, 2000000000), 2147483647);  // clamped, not wrapped
  // The last field is frames here: 12 of them at 40 ms add 480 to the 1000 of the clock part.
  EXPECT_EQ(FrameTimeToTime("00:00:01:12", 25), 1480);
  EXPECT_EQ(FrameTimeToTime("00:00:01:xx", 25), -1);
}

TEST(SubtitleTextRoutines, SearchReplaceAndStrip) {
  // Matches do not overlap: pairs are found at 0 and 2, and the fifth letter is left over.
  EXPECT_EQ(CountOccurrences("aa", "aaaaa", true), 2);
  EXPECT_EQ(CountOccurrences("A", "abca", false), 2);
  EXPECT_EQ(CountOccurrences("A", "abca", true), 0);
  EXPECT_EQ(ReplaceText("a\\Nb\\nc", "\\N", "|", true, true), "a|b|c");
  // The lower-case x finds X because the fourth argument ignores case; the false at the end stops
  // after the first match.
  EXPECT_EQ(ReplaceText("aXaX", "x", "-", true, false), "a-aX");
  EXPECT_EQ(ReplaceText("ab", "abc", "-", true, true), "ab");
  EXPECT_TRUE(IsDigits("0123"));
  EXPECT_FALSE(IsDigits(""));
  EXPECT_TRUE(IsDigits("1.5", "."));
  EXPECT_EQ(CollapseTabs("a\t\t\tb\tc"), "a\tb\tc");
  // The group goes, \b goes with the space that ends it, and \'e9 becomes a UTF-8 character. The
  // final space is text and stays.
  EXPECT_EQ(RemoveRTF("{\\rtf1 x}Hello \\b World\\'e9 "), "Hello World\xC3\xA9 ");
  EXPECT_EQ(RemoveRTF("{a{b}c}d"), "c}d");  // nested groups leave their outer brace
  EXPECT_EQ(RemoveRTF("\\par"), "\\par");  // a control word needs its space
}

TEST(SubtitleFile, TextRoundTrip) {
  TSubtitleFile lines;
  lines.Add("a", true);
  lines.Add("b", true);
  EXPECT_EQ(lines.Text(), "a\r\nb\r\n");
  // The explicit length carries the view past the zero byte, where a plain literal would end.
  // SetText itself stops at that byte, so the c never becomes part of a line.
  lines.SetText(std::string_view("a\r\r\n b \0c", 10));
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Line(0), "a");
  EXPECT_EQ(lines.Line(1), "b");
  EXPECT_EQ(lines.Line(2), "");
  lines.Delete(5);
  lines.SetLine(-1, "x");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Add("   ", true), 2);  // the count before, although nothing was stored
  EXPECT_EQ(lines.Count(), 2);
}

// Lines end at LF or CR LF, a lone CR stays inside, character 26 ends the file.
TEST(SubtitleFile, LineEnds) {
  TSubtitleFile lines;
  // With false the empty line and the line of two spaces are kept, giving five lines; the same
  // bytes loaded with true give three.
  lines.LoadFromBytes("one\r\ntwo\rstill two\n\n  \nthree\x1Aignored\n", false);
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines.Line(1), "two\rstill two");
  EXPECT_EQ(lines.Line(4), "three");
  lines.LoadFromBytes("one\r\ntwo\rstill two\n\n  \nthree\x1Aignored\n", true);
  EXPECT_EQ(lines.Count(), 3);
}

TEST(SubtitleTrack, AddChecksAndCopies) {
  TSubtitles track;
  EXPECT_EQ(track.FormatIndex(), kNoSubtitleFormat);
  EXPECT_EQ(track.Add(1000, 999, true, "x"), -1);
  EXPECT_EQ(track.Add(0, 5, true, "  "), -1);
  EXPECT_EQ(track.Add(1000, 1000, true, "x"), 0);
  EXPECT_EQ(track.Add(5, 1, false, ""), 1);  // unchecked adds store anything
  // A checked insert with a negative start is refused, so the count stays at 2.
  track.Insert(0, -1, 10, true, "y");
  EXPECT_EQ(track.Count(), 2);
  track.Insert(0, 0, 10, true, " y ");
  EXPECT_EQ(track.Items(0).Text, " y ");  // stored untrimmed
  EXPECT_EQ(track.Items(7).Text, "");
  EXPECT_EQ(track.Items(-1).FinalTime, 0);
}

TEST(TextDecoding, EncodingsReachUtf8) {
  EXPECT_EQ(DecodeText("caf\xE9 \x93q\x94"), "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "caf\xC3\xA9"), "caf\xC3\xA9");
  // Zero bytes inside the text make the length necessary. The units D83D and DE00 are a surrogate
  // pair and must join into one four-byte UTF-8 character.
  EXPECT_EQ(DecodeText(std::string_view("\xFF\xFE" "c\0\xE9\0=\xD8\x00\xDE", 10)), "c\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeText(std::string_view("\xFE\xFF\0c\0\xE9", 6)), "c\xC3\xA9");
  EXPECT_EQ(DecodeText(std::string_view("\xFF\xFE\x00\xD8x\0", 6)), "\xEF\xBF\xBDx");  // a lone surrogate
  EXPECT_TRUE(IsValidUTF8("plain \xE2\x82\xAC"));
  EXPECT_FALSE(IsValidUTF8("\xC0\xAF"));  // overlong
  EXPECT_FALSE(IsValidUTF8("\xED\xA0\x80"));  // surrogate
}

}  // namespace
}  // namespace qx
