// Every format: a small file written from its layout is detected as that
// format and read to the expected entries; then the cases where two formats
// could claim the same line, and the timing and markup rules that matter.

#include <gtest/gtest.h>

#include "SubtitleSamples.h"
#include "TestSupport.h"
#include "UCheckFormat.h"
#include "USubtitles.h"
#include "USubtitlesRead.h"

namespace qx {
namespace {

using qxtest::SubtitleSamples;
using qxtest::TSubtitleSample;

std::vector<qxtest::TExpectedItem> ItemsOf(const TSubtitles& track) {
  std::vector<qxtest::TExpectedItem> items;
  for (const TSubtitleItem& item : track.All()) items.push_back({item.InitialTime, item.FinalTime, item.Text});
  return items;
}

// Loads Text from a file with the given format (0: detect) and frame rate.
std::unique_ptr<TSubtitles> Load(const std::string& text, uint8_t format = 0, float frameRate = 0) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("sample.sub");
  qxtest::WriteFile(file, text);
  std::unique_ptr<TSubtitles> track;
  LoadSubtitles(track, file, format, false, true, frameRate);
  return track;
}

TSubtitleFile LinesOf(std::string_view text) {
  TSubtitleFile lines;
  lines.LoadFromBytes(text, true);
  return lines;
}

class SubtitleFormatSample : public ::testing::TestWithParam<TSubtitleSample> {};

// The sample is detected as its own format and read to its entries, whether
// the format is detected or given.
TEST_P(SubtitleFormatSample, DetectsAndReads) {
  const TSubtitleSample& sample = GetParam();
  EXPECT_EQ(CheckSubtitleFormat(LinesOf(sample.Text)), sample.Format) << SubtitleFormatName(sample.Format);
  for (const uint8_t format : {uint8_t{0}, static_cast<uint8_t>(sample.Format)}) {
    const auto track = Load(sample.Text, format, sample.FrameRate);
    ASSERT_TRUE(track) << "format argument " << int(format);
    EXPECT_EQ(track->FormatIndex(), sample.Format);
    EXPECT_EQ(ItemsOf(*track), sample.Items);
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SubtitleFormatSample, ::testing::ValuesIn(SubtitleSamples()),
                         [](const auto& info) { return "Format" + std::to_string(info.param.Format); });

// The table covers every format once, in order, under its fixed name.
TEST(SubtitleFormatTable, NamesInIndexOrder) {
  ASSERT_EQ(SubtitleSamples().size(), size_t(kSubtitleFormatCount));
  for (int i = 1; i <= kSubtitleFormatCount; ++i) EXPECT_EQ(SubtitleSamples()[size_t(i - 1)].Format, i);
  EXPECT_EQ(SubtitleFormatName(1), "Adobe Encore DVD");
  EXPECT_EQ(SubtitleFormatName(28), "Philips SVCD Designer 1.5-2.0");
  EXPECT_EQ(SubtitleFormatName(48), "SubRip");
  EXPECT_EQ(SubtitleFormatName(56), "Quavix Subtitle File");
  EXPECT_EQ(SubtitleFormatName(57), "ZeroG");
  EXPECT_EQ(SubtitleFormatName(0), "");
  EXPECT_EQ(SubtitleFormatName(58), "");
}

// Where two formats could claim a line, the earliest line decides and on it
// the lowest index wins.
TEST(SubtitleDetection, OrderDecides) {
  const struct {
    const char* Text;
    int Format;
  } cases[] = {
      {"1\n00:00:01,000 --> 00:00:04,000\nHi\n", 48},  // the index line passes no test
      {"{1}{25}Hello\n", 22},
      {"{1}{}Hello\n{30}{40}Bye\n", 22},
      {"x\n{1}{}Hello\n", 0},  // the end field borrows from a next line that is missing
      {"[00:12.50]Text\n", 18},
      {"Dialogue: Marked=0,0:00:01.00,0:00:03.00,Default,,0,0,0,,Hi\n", 50},
      {"Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,Hi\n", 2},
      {"/d 12 34\n", 27},
      {"It was a dark and stormy night.\nThe rain fell in torrents.\n", 0},
      {"{* quavix subtitle file *}\n", 56},
      {"{* Quavix Subtitle File *}\n", 56},
      // Two clock-and-frame times: Adobe Encore claims frames below 30 ...
      {"00:00:01:00 00:00:03:00 Hi\n", 1},
      // ... and leaves the same layout with higher numbers to DVD Subtitle System.
      {"00:00:01:50 00:00:03:50 Hi\n", 12},
      {"00:00:01:00&00:00:03:50#Hi\n", 11},
      // A line that is no timing at all cannot decide even though later lines could.
      {"Some title\n00:00:01,000 --> 00:00:02,000\nHi\n", 48},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckSubtitleFormat(LinesOf(c.Text)), c.Format) << c.Text;
}

// --- Timing and markup rules of the common formats ---

TEST(SubtitleTiming, MicroDvdRateLineAndNeighbours) {
  // The rate line's own end field (1 frame) starts an entry that says 0.
  auto track = Load("{1}{1}25\n{0}{50}x\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{40, 2000, "x"}}));
  // The caller's rate (the video's) wins over the rate the file states.
  track = Load("{1}{1}25\n{25}{50}Hello\n", 0, 50);
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{500, 1000, "Hello"}}));
  // No rate anywhere: 23.976 frames per second.
  track = Load("{24}{48}Hello\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{1001, 2002, "Hello"}}));
  // An end of 0 borrows the next start.
  track = Load("{25}{0}A\n{75}{100}B\n", 0, 25);
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{1000, 3000, "A"}, {3000, 4000, "B"}}));
}

TEST(SubtitleTiming, LastEntryLastsTwoSeconds) {
  const struct {
    const char* Text;
    std::vector<qxtest::TExpectedItem> Items;
  } cases[] = {
      {"[00:00:01]A\n[00:00:03]B\n", {{1000, 3000, "A"}, {3000, 5000, "B"}}},                   // DKS
      {"00:00:01:Hello|World\n00:00:04:Bye\n", {{1000, 4000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},  // TMPlayer
      {"0:00:01=A\n0:00:02=B\n", {{1000, 2000, "A"}, {2000, 4000, "B"}}},                       // TMPlayer h:mm:ss=
      {"00:00:01,1=Top\n00:00:01,2=Bottom\n00:00:05,1=Next\n",
       {{1000, 5000, "Top\r\nBottom"}, {5000, 7000, "Next"}}},  // TMPlayer numbered lines
      {"[00:01.00]A\n[00:03.50]B\n", {{1000, 3500, "A"}, {3500, 5500, "B"}}},  // LRC
  };
  for (const auto& c : cases) {
    const auto track = Load(c.Text);
    ASSERT_TRUE(track) << c.Text;
    EXPECT_EQ(ItemsOf(*track), c.Items) << c.Text;
  }
}

TEST(SubtitleTiming, MarkupIsStripped) {
  const struct {
    const char* Text;
    const char* Shown;
  } cases[] = {
      {"1\n00:00:01,000 --> 00:00:02,000\n<B>bold</b> <U>u</U> <font color=\"#ff0000\">red</FONT>\n", "bold u red"},
      {"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8}{\\b1}Top{\\b0} line\\nnext\n", "Top line\r\nnext"},
      {"{10}{20}{Y:i}Slanted|{c:$0000FF}red\n", "Slanted\r\nred"},
      {"<SAMI><BODY><!-- <SYNC Start=0>hidden --><SYNC Start=1000><P>One<BR/>Two\n<SYNC Start=2000><P>&nbsp;\n"
       "</BODY></SAMI>\n",
       "One\r\nTwo"},
      {"{0:00:01}{0:00:02}A|B\n", "A\r\nB"},
      {"[00:00:01]\nLine|Two\n[00:00:02]\n", "Line\r\nTwo"},
  };
  for (const auto& c : cases) {
    const auto track = Load(c.Text, 0, 25);
    ASSERT_TRUE(track) << c.Text;
    ASSERT_GE(track->Count(), 1);
    EXPECT_EQ(track->Items(0).Text, c.Shown) << c.Text;
  }
}

// JACOSub's text starts two characters after its directive braces.
TEST(SubtitleTiming, JacoSubDirective) {
  const auto track = Load("0:00:01.50 0:00:02.00 {TT} Hi\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{1500, 2000, "Hi"}}));
}

// MPSub times are relative: each start counts from the previous end.
TEST(SubtitleTiming, MpSubRelativeTimes) {
  const auto track = Load("TITLE=x\nFORMAT=TIME\n0 2\nHello\n1 2\nWorld\n0.5 1.5\nAgain\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track),
            (std::vector<qxtest::TExpectedItem>{{0, 2000, "Hello"}, {3000, 5000, "World"}, {5500, 7000, "Again"}}));
}

TEST(SubtitleTiming, PanimatorClearLinesAndEnds) {
  const auto track = Load("/d 1 500\nHello\n/d 3 0\n/c\n/d 4 0\nBye\n/d 5 250\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{1500, 3000, "Hello"}, {4000, 5250, "Bye"}}));
}

// Times that restart after 256 seconds keep counting upwards.
TEST(SubtitleTiming, SecondsRestartingAfter256) {
  const auto track = Load("1 250.0 \\ ~:\\A\n1 252.0\n1 10.0 \\ ~:\\B\n1 12.0\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{250000, 252000, "A"}, {266000, 268000, "B"}}));
}

// A malformed number drops that entry only, where the format has no default.
TEST(SubtitleTiming, MalformedNumberDropsOnlyItsEntry) {
  // A's end is B's start, so both go.
  auto track = Load("{00100 A}\n{99999999999 B}\n{00500 C}\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{5000, 7000, "C"}}));
  track = Load("BMPFILE: a.bmp\nSTARTTIME: x1\nBMPFILE: b.bmp\nSTARTTIME: 2\n");
  ASSERT_TRUE(track);
  EXPECT_EQ(ItemsOf(*track), (std::vector<qxtest::TExpectedItem>{{2000, 4000, "b.bmp"}}));
}

}  // namespace
}  // namespace qx
