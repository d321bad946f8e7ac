#include <gtest/gtest.h>

#include "QXTimeUtils.h"

using namespace qx;

// FormatTime folds a missing larger unit into the next smaller one and pads
// each field to the number of its letters.
TEST(Time, FormatTime) {
  const struct {
    int64_t Ms;
    const char* Format;
    const char* Expected;
  } cases[] = {
      {3723456, "h:mm:ss", "1:02:03"},  {3723456, "m:ss", "62:03"},   {3723456, "mm:ss.zz", "62:03.45"},
      {3723456, "s", "3723"},           {59999, "hh:mm:ss", "00:00:59"}, {3600000, "h:mm:ss", "1:00:00"},
      {3723456, "hh:mm:ss", "01:02:03"}, {3723456, "H:MM:SS", "1:02:03"}, {5, "m:ss.zzz", "0:00.005"},
      {3723456, "mm:ss.z tail", "62:03.4"}, {360000000, "hh:mm:ss", "100:00:00"}, {0, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.Ms, c.Format), c.Expected) << c.Ms << " " << c.Format;
}

// ParseTime reads hours first or minutes first and rejects anything malformed.
TEST(Time, ParseTime) {
  const struct {
    const char* Text;
    bool MinutesFirst;
    int64_t Expected;
  } cases[] = {
      {"1:30", false, 5400000},   {"1:30", true, 90000},        {"1:30.5", true, 90500},
      {"1:30a", false, 0},        {"90", false, 0},             {":30", false, 0},
      {"1:30:", false, 0},        {"1:02:03", false, 3723000},  {"1:02:03.4", false, 3723400},
      {"1,02,03", true, 62030},   {"9:9:9:9", true, 549900},    {"", false, 0},
      {"1::2", false, 3602000},   {"99999999999999999999:1", false, 60000}, {"2147483648:1", false, 60000},
      {"2147483647:59:59.999", false, 7730941132799999}, {"1:2:3:4:5", false, 3723000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseTime(c.Text, c.MinutesFirst), c.Expected) << c.Text << (c.MinutesFirst ? " (m)" : " (h)");
}

// Conversions between the framework's units, frames and milliseconds.
TEST(Time, Conversions) {
  EXPECT_EQ(ReferenceToMs(123456789), 12345);
  EXPECT_EQ(MsToReference(12345), 123450000);
  EXPECT_EQ(ScaledRate(2000, 25.0), 50);
  EXPECT_EQ(PerThousand(25.0, 50), 2000);
  EXPECT_EQ(PerThousand(0.0, 50), 0);
}

// NowText understands the log's date-time format.
TEST(Time, NowTextShape) {
  const std::string text = NowText("hh:mm:ss, dd/mm/yyyy");
  ASSERT_EQ(text.size(), 20u) << text;
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text.substr(8, 2), ", ");
  EXPECT_EQ(text[12], '/');
}
