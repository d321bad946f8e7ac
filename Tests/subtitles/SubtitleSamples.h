/*
 * Supplies a table of short subtitle texts, each paired with its format number and the entries
 * that loading it must give. SubtitleSamples() builds the table on its first call and then hands
 * out the same vector, so a parameterised test can run each row through detection and again with
 * the format forced, passing the row's frame rate to the loader. The loaded track is copied into
 * TExpectedItem values, whose equality decides the result and whose PrintTo makes a mismatch
 * readable. Rows stand in index order from 1, so the row of format n is found at position n - 1.
 */
#pragma once
// One small file per subtitle format, written from each format's layout, with
// the entries it must read to. Shared by the tests and the benchmarks.
// Frame-counted samples are read at 25 frames per second unless they state a
// rate themselves (FrameRate 0).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qxtest {

// One entry as a loaded track should hold it, kept apart from the track's own item type so that
// tests can write expectations as plain brace lists.
struct TExpectedItem {
  // Milliseconds from the start of the track, already converted from the file's unit: frame 25 at
  // 25 frames per second is 1000.
  int32_t Start;
  // An absolute time in milliseconds, not a length. Where the file gives a last entry no end, two
  // seconds are added: in format 10 "Bye" starts at 4000 and is expected to end at 6000.
  int32_t End;
  // The text after markup is removed, with CR LF between lines whichever mark the format uses, so
  // "Hello|World" and "Hello[br]World" both become "Hello\r\nWorld".
  std::string Text;
  // Comparison is exact in all three members, and comparing two vectors of entries relies on it,
  // so a time off by 1 ms or an extra entry fails a test.
  bool operator==(const TExpectedItem&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as the type. The text is written unescaped, so a CR LF in it also breaks the line in the failure
// message.
inline void PrintTo(const TExpectedItem& item, std::ostream* os) {
  *os << "{" << item.Start << ", " << item.End << ", \"" << item.Text << "\"}";
}

// Rows are initialised by position, so the member order is part of the table's layout. Swapping
// Format and FrameRate would still compile, since the literals convert either way, but every row
// would then carry its numbers in the wrong members.
struct TSubtitleSample {
  // Serves as the expected detection result, as the format argument when the format is forced, and
  // as part of the generated test name, so two rows must not share a number.
  int Format;
  // Handed to the loader, where a rate above 0 wins over one stated in the file. Rows without
  // frame counts also use 0. At 25, the time 00:00:03:12 in format 1 is 3000 + 12 * 40 = 3480 ms.
  float FrameRate;
  // Some rows hold bytes that are not valid UTF-8, such as \xB3 in format 9. A hex escape takes in
  // every hex digit after it, so the literal is split before a following 0 or B; joining the
  // pieces would change the byte.
  std::string Text;  // lines separated by "\n"; bytes as stored in the file
  // In the order the track must hold them. There can be fewer entries than timing lines: in format
  // 27 the second "/d" line has no text and only ends "Hello" at 3000.
  std::vector<TExpectedItem> Items;
};

// Prints the number alone, which is enough to find the row and keeps whole sample files out of the
// test output.
inline void PrintTo(const TSubtitleSample& sample, std::ostream* os) { *os << "format " << sample.Format; }

// The local static is built once, on first use, so the table is ready even if asked for during
// static initialisation, and inline makes all including files share it. Two rows need care when
// edited. In format 20 the frame field may exceed the rate: 00:00:03:40 at 25 is 3000 + 40 * 40 =
// 4600 ms. In format 22 the empty end of "{75}{}Hi" is expected at 5000, which is frame 125, the
// next line's end and not its start, so the two entries overlap.
inline const std::vector<TSubtitleSample>& SubtitleSamples() {
  static const std::vector<TSubtitleSample> samples = {
      {1, 25, "00:00:01:00 00:00:03:12 Hello\nWorld\n00:00:04:00 00:00:05:00 Bye\n",
       {{1000, 3480, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {2, 0,
       "[Script Info]\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
       "Dialogue: 0,0:00:01.00,0:00:03.50,Default,,0,0,0,,{\\pos(10,20)}Hello\\NWorld\n"
       "Comment: 0,0:00:04.00,0:00:05.00,Default,,0,0,0,,a note\n"
       "Dialogue: 0,0:00:06.00,0:00:07.00,Default,,0,0,0,,{\\i1}Hi{\\i0}\n",
       {{1000, 3500, "Hello\r\nWorld"}, {6000, 7000, "Hi"}}},
      {3, 25, "-->> 25\nHello\n-->> 75\nWorld\n-->> 125\n", {{1000, 3000, "Hello"}, {3000, 5000, "World"}}},
      {4, 0, "00:00:01:00 , 00:00:03:00 , Hello                            |World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {5, 0,
       "#S00001000020000\nB\xF0 \xE9     Hello\n#S00004000010000\nB\xF0 \xE9     Good\nB\xF0 \xE9     Bye\n",
       {{1000, 3000, "Hello"}, {4000, 5000, "Good\r\nBye"}}},
      {6, 0, "#T00001000020000\nBG @ 1 Hello\n#T00004000010000\nBG @ 1 Bye\n",
       {{1000, 3000, "Hello"}, {4000, 5000, "Bye"}}},
      {7, 0, "00:00:01:50 00:00:03:50\n{0 [1 Hello\n00:00:04:50 00:00:05:50\n{0 [1 Bye\n",
       {{1500, 3500, "Hello"}, {4500, 5500, "Bye"}}},
      {8, 0,
       "** Caption Number 1\n*T 00:00:01:00\nHello\n*T 00:00:03:00\n** Caption Number 2\n*T 00:00:04:00\nBye\n"
       "*T 00:00:05:00\n",
       {{1000, 3000, "Hello"}, {4000, 5000, "Bye"}}},
      {9, 0, "00:00:01:00\xB3" "0NEN\xB3Hello\\World\n00:00:03:00\xB3" "0NEN\xB3" "Bye\n00:00:05:00\xB3" "0NEN\xB3\n",
       {{1000, 3000, "Hello\r\nWorld"}, {3000, 5000, "Bye"}}},
      {10, 0, "[00:00:01]Hello[br]World\n[00:00:04]Bye\n", {{1000, 4000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},
      {11, 0, "Subtitle File Mark:2\n00:00:01:00&00:00:03:00#Hello<World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {12, 0, "00:00:01:50 00:00:03:50 Hello//World\n", {{1500, 3500, "Hello\r\nWorld"}}},
      {13, 0, "{T 00:00:01:00\nHello\n}\n{T 00:00:03:00\nBye\n}\n", {{1000, 3000, "Hello"}, {3000, 5000, "Bye"}}},
      {14, 25, "00:00:01:00  00:00:03:12\nHello\nWorld\n00:00:04:00  00:00:05:00\nBye\n",
       {{1000, 3480, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {15, 0, "BMPFILE: sub1.bmp\nSTARTTIME: 1.5\nTIME:3.0      DISABLE_OGT\nBMPFILE: sub2.bmp\nSTARTTIME: 4.0\n",
       {{1500, 3000, "sub1.bmp"}, {4000, 6000, "sub2.bmp"}}},
      {16, 0, "@@9 Title\n@@9 First line\n@@9 Hello 00:00:01:00  00:00:03:00X\n@@9 Bye 00:00:04:00  00:00:05:00X\n",
       {{1000, 3000, "First line\r\nHello"}, {4000, 5000, "Bye"}}},
      {17, 0, "0:00:01.00 0:00:03.00 {D} Hello\\nWorld\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {18, 0, "[ar:Someone]\n[00:01.00]A\n[00:03.50]B\n", {{1000, 3500, "A"}, {3500, 5500, "B"}}},
      {19, 0, "{00100 Hello}\n{00300 Bye}\n", {{1000, 3000, "Hello"}, {3000, 5000, "Bye"}}},
      {20, 25, "00:00:01:00\t00:00:03:40\tHello<P>World\n", {{1000, 4600, "Hello\r\nWorld"}}},
      {21, 25, "/25\nHello\n/75\n/100\nBye\n", {{1000, 3000, "Hello"}, {4000, 6000, "Bye"}}},
      {22, 0, "{1}{1}25\n{25}{50}Hello|World\n{75}{}Hi\n{100}{125}{y:i}Styled\n",
       {{1000, 2000, "Hello\r\nWorld"}, {3000, 5000, "Hi"}, {4000, 5000, "Styled"}}},
      {23, 25, "25,75,0,Hello|World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {24, 0, "[10][30]Hello|World\n[40][]Bye\n", {{1000, 3000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},
      {25, 0, "FORMAT=TIME\n0 2\nHello\n1 2\nWorld\n", {{0, 2000, "Hello"}, {3000, 5000, "World"}}},
      {26, 0, "00:00:01:00 Hello//World\n00:00:04:00 Bye\n", {{1000, 4000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},
      {27, 0, "/d 1 500\nHello\n/d 3 0\n", {{1500, 3000, "Hello"}}},
      {28, 0,
       "# PHILIPS SVCD DESIGNER 1.5 - 2.0 SUBTITLE FILE\n[list]\nHello\nWorld 00:00:01:00 00:00:03:00 a.bmp\n"
       "Bye 00:00:04:00 00:00:05:00 b.bmp\nend\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {29, 25, "25, 75, \"Hello|World\"\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {30, 25, "#INPOINT OUTPOINT PATH\n00:00:01:00 00:00:03:12 Hello\n00:00:04:00 00:00:05:00 Bye\n",
       {{1000, 3480, "Hello"}, {4000, 5000, "Bye"}}},
      {31, 0, "{0:00:01}{0:00:03}Hello|World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {32, 0, "00:00:01:50\t00:00:03:50\nHello\nWorld\n00:00:04:50\t00:00:05:50\nBye\n",
       {{1500, 3500, "Hello\r\nWorld"}, {4500, 5500, "Bye"}}},
      {33, 0, "{QTtext}{font:Tahoma}\n[00:00:01.00]\nHello\n[00:00:03.00]\nBye\n[00:00:05.00]\n",
       {{1000, 3000, "Hello"}, {3000, 5000, "Bye"}}},
      {34, 0,
       "<window duration=\"0:00:10.00\">\n<time begin=\"0:00:01.0\" end=\"0:00:03.0\"/><clear/>Hello<br>World\n"
       "<time begin=\"0:00:04.0\" end=\"0:00:05.0\"/><clear/>Bye\n</window>\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {35, 0,
       "<SAMI>\n<BODY>\n<SYNC Start=1000><P Class=ENCC>Hello<br>World</P>\n<SYNC Start=3000><P Class=ENCC>&nbsp;</P>\n"
       "<SYNC Start=4000><P Class=ENCC>Say &quot;hi&quot;\n<SYNC Start=5000><P Class=ENCC>&nbsp;\n</BODY>\n</SAMI>\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Say \"hi\""}}},
      {36, 0,
       "// made by hand\n;Env.Background=black\n;Set.Time.Start=1000\nHello\n;Set.Time.Start=3000\nBye\n"
       ";Set.Time.Start=5000\n",
       {{1000, 3000, "Hello"}, {3000, 5000, "Bye"}}},
      {37, 0, "00:00:01\n00:00:03\nHello\n00:00:04\n00:00:05\nBye\n", {{1000, 3000, "Hello"}, {4000, 5000, "Bye"}}},
      {38, 0, "0001 00:00:01:00   00:00:03:00\nHello\nWorld\n0002 00:00:04:00   00:00:05:00\nBye\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {39, 0, "Hello\nWorld\n00:00:01.00\\00:00:03.00\nBye\n00:00:04.00\\00:00:05.00\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {40, 0,
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n\\par [1]\n\\par 00:00:01.00\n\\par 00:00:03.00\n"
       "\\par Hello\n\\par [2]\n\\par 00:00:04.00\n\\par 00:00:05.00\n\\par Bye\n\\par\n}\n",
       {{1000, 3000, "Hello"}, {4000, 5000, "Bye"}}},
      {41, 25, "0001  00:00:01:00  00:00:03:00  Hello\nWorld\n0002  00:00:04:00  00:00:05:00  Bye\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {42, 25, "Sub1\t\t00:00:01:00\t00:00:03:00\tHello\n", {{1000, 3000, "Hello"}}},
      {43, 25, "0001  00:00:01:00 00:00:03:00 Hello\n", {{1000, 3000, "Hello"}}},
      {44, 25, "00:00:01:00,00:00:03:40,Hello|World\n", {{1000, 4600, "Hello\r\nWorld"}}},
      {45, 0, "[PROPERTIES]\n[SCRIPT]\n1000\t3000\tHello~World\n4000\t5000\t\\b Bye}\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {46, 0, "SST\n[TITLES]\n1\tx\t0:00:01.0\t0:00:03.0\tHello~World\tend\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {47, 0, "00:00:01.0:Hello|World\n00:00:04.0:Bye\n", {{1000, 4000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},
      {48, 0,
       "1\n00:00:01,000 --> 00:00:04,000\n<i>Hello</i>\nWorld\n\n2\n00:00:05,000 --> 00:00:06,500\nBye\n",
       {{1000, 4000, "Hello\r\nWorld"}, {5000, 6500, "Bye"}}},
      {49, 0, "1 1.5 \\ ~:\\Hello\n1 4.0\n1 5.0 \\ ~:\\Bye\n1 6.0\n", {{1500, 4000, "Hello"}, {5000, 6000, "Bye"}}},
      {50, 0, "Dialogue: Marked=0,0:00:01.00,0:00:03.00,Default,NTP,0000,0000,0000,!Effect,Hello\\nWorld\n",
       {{1000, 3000, "Hello\r\nWorld"}}},
      {51, 0, "[00:00:01]\nHello|World\n[00:00:04]\n[00:00:05]\nBye\n[00:00:07]\n",
       {{1000, 4000, "Hello\r\nWorld"}, {5000, 7000, "Bye"}}},
      {52, 0, "[INFORMATION]\n00:00:01.00,00:00:03.00\nHello[br]World\n00:00:04.00,00:00:05.00\nBye\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {53, 0, "00:00:01:Hello|World\n00:00:04:Bye\n", {{1000, 4000, "Hello\r\nWorld"}, {4000, 6000, "Bye"}}},
      {54, 0, "0:00:01.00,0:00:03.00,abc Hello|World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {55, 25,
       "#Ulead subtitle format\n#Subtitle stream attribute begin\n#Subtitle text begin\n#1 00:00:01;00 00:00:03;00\n"
       "Hello\nWorld\n#2 00:00:04;00 00:00:05;00\nBye\n#Subtitle text end\n#Subtitle text attribute end\n",
       {{1000, 3000, "Hello\r\nWorld"}, {4000, 5000, "Bye"}}},
      {56, 0, "{* QUAVIX SUBTITLE FILE *}\n00:00:01,000-00:00:03,000=Hello|World\n", {{1000, 3000, "Hello\r\nWorld"}}},
      {57, 0, "% Zero G 1.0\nE 1 0:00:01.00 0:00:03.00 Default NTP Hello\\nWorld\n", {{1000, 3000, "Hello\r\nWorld"}}},
  };
  // The reference stays valid until the program shuts down, and being const it keeps one test from
  // altering the rows another reads.
  return samples;
}

}  // namespace qxtest
