// Files as other programs write them, beyond the textbook layouts: the
// variants of common formats, numbers in the text, markup from other
// formats, entries out of order or before zero, and time bases the file
// states itself.

#include <gtest/gtest.h>

#include "SubtitleSamples.h"
#include "TestSupport.h"
#include "USubtitles.h"

namespace qx {
namespace {

using Items = std::vector<qxtest::TExpectedItem>;

struct TCase {
  const char* Name;
  const char* Text;
  int Format;  // the format detection must find
  Items Expected;
  float FrameRate = 0;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

std::unique_ptr<TSubtitles> Load(const TCase& c) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("wild.sub");
  qxtest::WriteFile(file, c.Text);
  std::unique_ptr<TSubtitles> track;
  LoadSubtitles(track, file, 0, false, true, c.FrameRate);
  return track;
}

void ExpectReads(const TCase& c) {
  SCOPED_TRACE(c.Name);
  const auto track = Load(c);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->FormatIndex(), c.Format);
  Items items;
  for (const TSubtitleItem& item : track->All()) items.push_back({item.InitialTime, item.FinalTime, item.Text});
  EXPECT_EQ(items, c.Expected);
}

// Layouts that an earlier format in the detection order took, or that no
// format recognised.
TEST(SubtitleWildFiles, VariantsAreDetectedAndRead) {
  const TCase cases[] = {
      {"Spruce with spaces", "$FontName = Arial\n00:00:01:10 , 00:00:03:00 , Hello|World\n00:00:04:00 , 00:00:05:00 , Bye\n",
       44, {{1400, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}, 25},
      {"Spruce, frames below 30", "00:00:01:10,00:00:03:00,Hello\n00:00:04:00,00:00:05:00,Bye\n", 44,
       {{1400, 3000, "Hello"}, {4000, 5000, "Bye"}}, 25},
      {"JACOSub, two-digit hours", "00:00:00.06 00:00:01.07 {~} Hello\n00:00:02.00 00:00:03.00 {~} Bye\n", 17,
       {{60, 1070, "Hello"}, {2000, 3000, "Bye"}}},
      {"Adobe Encore with cue numbers", "1 00:00:01:10 00:00:03:00 Hello\n2 00:00:04:00 00:00:05:00 Bye\nagain\n", 1,
       {{1400, 3000, "Hello"}, {4000, 5000, "Bye\r\nagain"}}, 25},
      {"SubRip, dots and short fields", "1\n00:04:56.197 --> 00:05:01.77\nA\n\n2\n00:05:02,5 --> 00:05:03,500\nB\n", 48,
       {{296197, 301077, "A"}, {302005, 303500, "B"}}},
      {"SubRip, one-digit seconds", "1\n00:00:0,500 --> 00:00:02,000  X1:010 X2:710 Y1:400 Y2:460\nA\n", 48,
       {{500, 2000, "A"}}},
      {"RealText, begin only",
       "<window duration=\"0:00:10.00\">\n<time begin=\"0:00:01.0\"/><clear/>Hello<br>World\n"
       "<time begin=\"0:00:03.5\"/>Bye\n</window>\n",
       34, {{1000, 3500, "Hello\r\nWorld"}, {3500, 5500, "Bye"}}},
      {"RealText, short clock values",
       "<window duration=\"30\" bgcolor=\"yellow\">\nMary had a little lamb,\n<br/><time begin=\"3\"/>little lamb,\n"
       "<br/><time begin=\"6.5\"/>little<br/>lamb.\n<br/><time begin=\"1:09\"/><clear/>Mary had a little lamb,\n</window>\n",
       34,
       {{0, 3000, "Mary had a little lamb,"}, {3000, 6500, "little lamb,"}, {6500, 69000, "little\r\nlamb."},
        {69000, 71000, "Mary had a little lamb,"}}},
  };
  for (const TCase& c : cases) ExpectReads(c);
}

// A line that is only a number, or starts with one, is text; in SubRip it is
// a cue counter only where a timing line follows it.
TEST(SubtitleWildFiles, NumbersInTheText) {
  const TCase cases[] = {
      {"SubRip",
       "1\n00:00:01,000 --> 00:00:02,000\n2012\n\n2\n00:00:03,000 --> 00:00:04,000\n8\n1994 Courtney Love.\n\n"
       "3\n00:00:05,000 --> 00:00:06,000\nEnd\n",
       48, {{1000, 2000, "2012"}, {3000, 4000, "8\r\n1994 Courtney Love."}, {5000, 6000, "End"}}},
      {"MPSub", "FORMAT=TIME\n1 1\n2012\n1 1\n1994 Courtney Love.\n8\n1 1\nEnd\n", 25,
       {{1000, 2000, "2012"}, {3000, 4000, "1994 Courtney Love.\r\n8"}, {5000, 6000, "End"}}},
  };
  for (const TCase& c : cases) ExpectReads(c);
}

// FORMAT=25 makes the numbers frame counts at 25 per second.
TEST(SubtitleWildFiles, MpSubFrameFormat) {
  ExpectReads({"MPSub frames", "FORMAT=25\n25 50\nHello\n0 25\nBye\n", 25, {{1000, 3000, "Hello"}, {3000, 4000, "Bye"}}});
}

// A one-line clearing <SYNC> ends the caption before it; character
// references are decoded after the tags are gone.
TEST(SubtitleWildFiles, SamiClearingAndReferences) {
  ExpectReads({"SAMI",
               "<SAMI><BODY>\n<SYNC Start=1000><P Class=ENCC>It&#039;s &amp; &lt;b&gt; caf&eacute; &#150;</P></SYNC>\n"
               "<SYNC Start=2500><P Class=ENCC>&nbsp;</P></SYNC>\n"
               "<SYNC Start=4000><P Class=ENCC>Bye&#x21;&NBSP;&unknown;</P></SYNC>\n</BODY></SAMI>\n",
               35,
               {{1000, 2500, "It's & <b> caf\xC3\xA9 \xE2\x80\x93"}, {4000, 6000, "Bye! &unknown;"}}});
}

// Style markers of MPL2 and MicroDVD and SSA override codes left in SubRip
// are markup, not text.
TEST(SubtitleWildFiles, StyleMarkupIsRemoved) {
  const TCase cases[] = {
      {"MPL2", "[10][20]/Hello|/World\n[30][40]\\Bold|_Under\n", 24,
       {{1000, 2000, "Hello\r\nWorld"}, {3000, 4000, "Bold\r\nUnder"}}},
      {"MicroDVD", "{25}{50}{y:i}Hello|{c:$0000ff}World\n{75}{100}/Slanted\n", 22,
       {{1000, 2000, "Hello\r\nWorld"}, {3000, 4000, "Slanted"}}, 25},
      {"SubRip", "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<i>Top\\hline</i>\\NSecond {not a code}\n", 48,
       {{1000, 2000, "Top line\r\nSecond {not a code}"}}},
  };
  for (const TCase& c : cases) ExpectReads(c);
}

// Entries out of time order are found at their times; an entry that starts
// before zero shows its part after zero, one that ends before zero is gone.
TEST(SubtitleWildFiles, OrderAndEntriesBeforeZero) {
  const TCase c{"SubRip out of order",
                "1\n00:00:03,000 --> 00:00:04,000\nB\n\n2\n00:00:01,000 --> 00:00:02,000\nA\n\n"
                "3\n00:00:01,000 --> 00:00:01,500\nA2\n",
                48, {{1000, 2000, "A"}, {1000, 1500, "A2"}, {3000, 4000, "B"}}};
  ExpectReads(c);
  const auto track = Load(c);
  EXPECT_EQ(GetSubtitleText(track.get(), 1200), "A");
  EXPECT_EQ(GetSubtitleText(track.get(), 3500), "B");

  const TCase beforeZero[] = {
      {"SubRip", "1\n-00:00:06,843 --> -00:00:02,850\nGone\n\n2\n-00:00:01,471 --> 00:00:00,946\nCut\n\n"
                 "3\n00:00:00,946 --> 00:00:03,364\nWhole\n",
       48, {{0, 946, "Cut"}, {946, 3364, "Whole"}}},
      {"MPL2", "[-68][-28]Gone\n[-15][9]Cut\n[9][34]Whole\n", 24, {{0, 900, "Cut"}, {900, 3400, "Whole"}}},
      {"MicroDVD", "{-164}{-68}Gone\n{-35}{23}Cut\n{23}{81}Whole\n", 22, {{0, 920, "Cut"}, {920, 3240, "Whole"}}, 25},
  };
  for (const TCase& z : beforeZero) ExpectReads(z);
}

// The time base a file states is used: QuickTime's time scale counts the
// digits after the point, Ulead's #FR is the frame rate.
TEST(SubtitleWildFiles, TimeBaseOfTheFile) {
  const TCase cases[] = {
      {"QuickTime", "{QTtext}{font:Tahoma}{timeScale:30}\n[00:00:01.15]\nHello\n[00:00:03.00]\nBye\n[00:00:04.10]\n", 33,
       {{1500, 3000, "Hello"}, {3000, 4333, "Bye"}}},
      {"Ulead",
       "#Ulead subtitle format\n#Subtitle stream attribute begin\n#FR:25.00\n#Subtitle stream attribute end\n"
       "#Subtitle text begin\n#1 00;00;01;10 00;00;03;00\nHello\n#2 00;00;04;00 00;00;05;00\nBye\n"
       "#Subtitle text end\n#Subtitle text attribute begin\n#/R:1,2 /FP:8  /FS:24\n#Subtitle text attribute end\n",
       55, {{1400, 3000, "Hello"}, {4000, 5000, "Bye"}}},
  };
  for (const TCase& c : cases) ExpectReads(c);
}

}  // namespace
}  // namespace qx
