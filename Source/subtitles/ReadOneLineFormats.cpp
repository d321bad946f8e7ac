// Formats whose entry sits on one line: both times and the text side by side,
// or a time whose end is taken from a neighbouring line.

#include <cmath>

#include "SubtitleReaders.h"

namespace qx {

using namespace subs;

namespace {

// --- SubStation Alpha and Advanced SubStation Alpha ---

bool SsaTimes(sv L) {
  // Fields count from 1 here: the second holds the start and the third the end. Both are trimmed
  // first, because the template leaves no room for a blank after the comma.
  return Matches(Trim(Field(L, ',', 2)), "h:mm:ss.zz") && Matches(Trim(Field(L, ',', 3)), "h:mm:ss.zz");
}

// Override codes such as {\pos(10,20)} are layout hints we cannot honour;
// the text alone is shown.
std::string SsaText(sv L) {
  // The text begins after the ninth comma and runs to the end of the line, so commas inside the
  // dialogue survive. Taking it with Field would cut the text at its first comma.
  std::string text = SsaBreaksAndSpaces(Trim(AfterNth(L, ',', 9)));
  for (const sv code : {"{\\i0}", "{\\b0}", "{\\i1}", "{\\b1}"}) text = ReplaceText(text, code, "", true, true);
  return RemoveBraceGroups(text);
}

// Comment lines carry the author's notes, never meant to be shown.
void ReadSsa(TReadContext& c) {
  ForEachLine(c, [&](sv L, int32_t) {
    // Comment lines can pass the SubStation Alpha probe, so they have to be dropped here. Header
    // and style lines are not filtered at this point; their fields go through T and StoreTimed
    // like those of a dialogue line.
    if (!StartsCI(L, "Comment:")) StoreTimed(c, T(Trim(Field(L, ',', 2))), T(Trim(Field(L, ',', 3))), SsaText(L));
  });
}

// --- Formats with two times in fixed columns and the text after them ---

// Start at columns A.., end at B.. (Width characters each), text from column
// TextAt with Separator turned into line breaks.
template <int A, int B, int Width, int TextAt>
void ReadColumns(TReadContext& c, sv separator) {
  // The template numbers are columns counted from 1, both ends included. With <1, 14, 12, 27> the
  // start is columns 1 to 12, the end 14 to 25, and the text runs from 27. An empty separator
  // means the text is taken as it stands, without a call to Breaks.
  ForEachLine(c, [&](sv L, int32_t) {
    const std::string text = separator.empty() ? std::string(From(L, TextAt)) : Breaks(From(L, TextAt), separator);
    StoreTimed(c, T(Col(L, A, A + Width - 1)), T(Col(L, B, B + Width - 1)), text);
  });
}

// The counterpart of ReadColumns for "hh:mm:ss:ff" clocks, always 11 characters wide. The last
// pair is a frame number, so the conversion needs c.FrameRate, and the same file yields other
// times at another rate. T, used by ReadColumns, is given no rate.
template <int A, int B, int TextAt>
void ReadFrameColumns(TReadContext& c, sv separator) {
  ForEachLine(c, [&](sv L, int32_t) {
    const std::string text = separator.empty() ? std::string(From(L, TextAt)) : Breaks(From(L, TextAt), separator);
    StoreTimed(c, FrameTimeToTime(Col(L, A, A + 10), c.FrameRate), FrameTimeToTime(Col(L, B, B + 10), c.FrameRate), text);
  });
}

// --- Formats whose end time is the start of the next entry ---

// Start from line I by Time; end from the line Step below, or start + 2000
// when that gives no time.
template <class TTime>
int64_t EndFrom(TReadContext& c, int32_t i, int32_t step, int64_t start, TTime time) {
  // Step is 1 when text and clock share a line and 2 when the text has a line of its own. For a
  // final entry i + step can lie past the last line, so c.Line has to accept such an index and the
  // time function has to answer it with a negative value for the 2000 ms default to apply.
  const int64_t end = time(c.Line(i + step));
  return end >= 0 ? end : start + 2000;
}

// Entry lines (IsEntry) whose clock starts the entry; the next line's clock
// ends it. The text runs from column TextAt with Separator as line break.
void ReadUntilNextClock(TReadContext& c, bool (*isEntry)(sv), int32_t (*clock)(sv), int64_t textAt, sv separator) {
  // The line that ends an entry is not tested with isEntry; a readable clock in it is enough. An
  // entry followed by some other line therefore lasts 2000 ms, and that other line is skipped on
  // its own turn.
  ForEachLine(c, [&](sv L, int32_t i) {
    if (!isEntry(L)) return;
    const int32_t start = clock(L);
    c.Store(start, EndFrom(c, i, 1, start, clock), Breaks(From(L, textAt), separator));
  });
}

}  // namespace

extern const TSubtitleFormat kAdvancedSubStationAlpha{
    "Advanced SubStation Alpha",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // "Marked=" and "!effect" are signs of the older SubStation Alpha, whose probe below accepts
      // them. A plain Dialogue line passes both probes, but both formats share ReadSsa, so the
      // entries come out the same and just the reported name differs.
      return HasCI(p.L, "Dialogue:") && !HasCI(p.L, "Marked=") && !HasCI(p.L, "!effect") && SsaTimes(p.L);
    },
    ReadSsa};

extern const TSubtitleFormat kSubStationAlpha{
    "SubStation Alpha",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // One of these words is not enough, since they could occur in ordinary text; fields two and
      // three must also be clocks. Comment lines help to recognise the format although ReadSsa
      // does not store them.
      const bool marked = HasCI(L, "Dialogue:") || HasCI(L, "Marked") || HasCI(L, "!effect") ||
                          HasCI(L, "Comment:") || HasCI(L, "Command:");
      return marked && SsaTimes(L);
    },
    ReadSsa};

extern const TSubtitleFormat kCaptions32{
    "Captions 32",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The fixed layout is start in columns 1 to 11, comma at 13, end in 15 to 25, comma at 27
      // and a bar at 62. The second and third searches begin at later columns so that the earlier
      // comma is not found again.
      return TwoFrameTimes(L, 1, 15) && Pos(L, ",") == 13 && Pos(L, ",", 14) == 27 && Pos(L, "|", 15) == 62;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        // The bar at column 62 divides two screen lines: columns 29 to 61 hold the first, padded
        // with blanks, and the rest from 63 the second. A line that stops at the bar gets no line
        // break.
        std::string text(Trim(Col(L, 29, 61)));
        if (L.size() > 62) text.append("\r\n").append(Trim(From(L, 63)));
        StoreTimed(c, T(Col(L, 1, 11)), T(Col(L, 15, 25)), std::move(text));
      });
    }};

extern const TSubtitleFormat kCaptionsInc{
    "Captions Inc.",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      return TwoFrameTimes(p.L, 1, 13) && Starts(p.N, "{0 [1 ");
    },
    [](TReadContext& c) {
      // An entry is a pair of lines, times first and text second, so the loop stops one short of
      // the end. The index is not moved past the text line; that line starts with a brace and so
      // fails the time test by itself. The prefix "{0 [1 " is six characters long, hence text from
      // column 7.
      for (int32_t i = 0; i + 1 < c.Count(); ++i) {
        const sv L = c.Line(i), N = c.Line(i + 1);
        if (TwoFrameTimes(L, 1, 13) && Starts(N, "{0 [1 ")) c.Store(T(Col(L, 1, 11)), T(Col(L, 13, 23)), std::string(From(N, 7)));
      }
    }};

namespace {

// The CPC-600 marker is the bytes B3 30 4E 45 4E B3 of the author's code
// page: "?0NEN?" as decoded here. The length of the one at column 12, 0 when
// the first marker of the line is not there.
size_t CpcMarkerAt12(sv L) {
  size_t length = 0;
  // FindByteMarker counts from 0, so 11 is column 12, directly after the 11 characters of the
  // clock. The length is handed back because the reader needs it to find the text: a marker of six
  // bytes puts the text at column 18.
  return FindByteMarker(L, "?0NEN?", 0, length) == 11 ? length : 0;
}

// Probe and reader share this test, so a line the reader stores has the same shape as one that
// identified the format.
bool CpcLine(sv L) { return Matches(Col(L, 1, 11), "hh:mm:ss:zz") && CpcMarkerAt12(L) > 0; }

}  // namespace

extern const TSubtitleFormat kCpc600{
    "CPC-600",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      return CpcLine(p.L) && CpcLine(p.N);
    },
    [](TReadContext& c) {
      for (int32_t i = 0; i + 1 < c.Count(); ++i) {
        const sv L = c.Line(i), N = c.Line(i + 1);
        // The next line's clock is the end time, so both lines must be entries. The last line of
        // the file serves just to end the one before it.
        if (CpcLine(L) && CpcLine(N))
          c.Store(T(Col(L, 1, 11)), T(Col(N, 1, 11)), Breaks(From(L, 12 + static_cast<int64_t>(CpcMarkerAt12(L))), "\\"));
      }
    }};

namespace {

// The bracket must close at column 10, which fixes the clock at columns 2 to 9 and lets the reader
// take the text from column 11 without searching.
bool DksTimeLine(sv L) { return Starts(L, "[") && Pos(L, "]") == 10 && Matches(Col(L, 2, 9), "hh:mm:ss"); }

}  // namespace

extern const TSubtitleFormat kDksSubtitleFormat{
    "DKS Subtitle Format",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // The next line is checked for its clock alone, not for the brackets. That matches the
      // reader, which also looks at nothing but columns 2 to 9 when it fetches an end time.
      return DksTimeLine(p.L) && Matches(Col(p.N, 2, 9), "hh:mm:ss");
    },
    [](TReadContext& c) { ReadUntilNextClock(c, DksTimeLine, [](sv L) { return T(Col(L, 2, 9)); }, 11, "[br]"); }};

extern const TSubtitleFormat kDvdJunior{
    "DVD Junior",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // Either the file's heading or an entry identifies the format. In an entry, "&" at column 12
      // and "#" at column 24 tell it from DVD Subtitle System, which has the same columns but
      // blanks in those places.
      return Upper(Col(L, 1, 19)) == "SUBTITLE FILE MARK:" ||
             (TwoFrameTimes(L, 1, 13) && Col(L, 12, 12) == "&" && Col(L, 24, 24) == "#");
    },
    [](TReadContext& c) { ReadColumns<1, 13, 11, 25>(c, "<"); }};

extern const TSubtitleFormat kDvdSubtitleSystem{
    "DVD Subtitle System",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // A line of this shape can also satisfy the Pinnacle Impression probe. The two readers
      // differ: this one converts the clocks with T, the other treats the last pair as frames at
      // c.FrameRate.
      return TwoFrameTimes(L, 1, 13) && Col(L, 12, 12) == " " && Col(L, 24, 24) == " ";
    },
    [](TReadContext& c) { ReadColumns<1, 13, 11, 25>(c, "//"); }};

namespace {

// "0:00:01.00 0:00:03.00" or, as many files have it, "00:00:01.00 00:00:03.00".
bool JacoSubShortHours(sv L) { return Matches(Col(L, 1, 10), "h:mm:ss.zz"); }

// Each one-digit hour shortens its clock by a character: the short form has its times at columns 1
// to 10 and 12 to 21, the long form at 1 to 11 and 13 to 23. Both times must have the same width;
// a mixed line is refused.
bool JacoSubTimes(sv L) {
  return (JacoSubShortHours(L) && Matches(Col(L, 12, 21), "h:mm:ss.zz")) ||
         (Matches(Col(L, 1, 11), "hh:mm:ss.zz") && Col(L, 12, 12) == " " && Matches(Col(L, 13, 23), "hh:mm:ss.zz"));
}

}  // namespace

extern const TSubtitleFormat kJacoSub{
    "JACOSub 2.7+",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      const int64_t comma = Pos(L, ",");
      // A first comma at column 11 or 12 stands between the two times, as in Turbo Titler lines,
      // which otherwise have the same clocks in the same columns. Later commas belong to the text
      // and do no harm.
      return JacoSubTimes(L) && comma != 11 && comma != 12 && !Has(L, "\t");
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        const int64_t brace = Pos(L, "}");
        const std::string text = Breaks(Trim(From(L, brace > 0 ? brace + 2 : 2)), "\\n");
        // The width of the first clock decides the columns of both, which holds because
        // JacoSubTimes accepts no mixed widths.
        const bool shortHours = JacoSubShortHours(L);
        StoreTimed(c, T(shortHours ? Col(L, 1, 10) : Col(L, 1, 11)), T(shortHours ? Col(L, 12, 21) : Col(L, 13, 23)), text);
      });
    }};

namespace {

// The third argument of Copy is a length, not a column. For "[01:02.50]la" the bracket closes at
// 10, so eight characters from column 2 give "01:02.50".
sv LrcStamp(sv L) { return Copy(L, 2, Pos(L, "]") - 2); }

}  // namespace

extern const TSubtitleFormat kKaraokeLrc{
    "Karaoke Lyrics LRC",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Col(L, 1, 1) == "[" && Col(L, 10, 10) == "]" && Matches(Col(L, 2, 9), "mm:ss.zz");
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int32_t start = Tm(LrcStamp(L));
        // A stamp marks just the start of a lyric, so the next line's stamp ends it. The last line
        // has no successor and is given 2000 ms.
        const int64_t end = i == c.Count() - 1 ? start + 2000 : Tm(LrcStamp(c.Line(i + 1)));
        if (start >= 0) StoreTimed(c, start, end, std::string(After(L, "]")));
      });
    }};

extern const TSubtitleFormat kMacDvdStudioPro{
    "MAC DVD Studio Pro",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The first TAB directly follows the 11-character start time, and exactly two TABs are
      // allowed, so a TAB inside the text makes the probe refuse the line.
      return TwoFrameTimes(L, 1, 13) && Pos(L, "\t") == 12 && Count(L, "\t") == 2;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        const std::string text = Breaks(From(L, 25), "<P>");
        // Lines with nothing from column 25 on are left out before any time is computed. Both
        // clocks depend on the frame rate, the first beginning at column 1 and the second at
        // column 13.
        if (!text.empty()) StoreTimed(c, ClockPlusFrames(L, 1, c.FrameRate), ClockPlusFrames(L, 13, c.FrameRate), text);
      });
    }};

namespace {

// A second "hh:mm:ss:zz" right after the first time (past spaces and a
// comma): a line with both times, which OVR lines never have.
bool SecondFrameTime(sv L) {
  // Column 12 is the first one after an 11-character clock. For "00:00:01:10 , 00:00:03:00" the
  // first Trim leaves the comma in front, and dropping it and trimming again leaves the second
  // clock at column 1.
  sv rest = Trim(From(L, 12));
  if (Starts(rest, ",")) rest = Trim(rest.substr(1));
  return Matches(Col(rest, 1, 11), "hh:mm:ss:zz");
}

}  // namespace

extern const TSubtitleFormat kOvrScript{
    "OVR Script",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // Formats with both times on the line also begin with a clock and a blank, so
      // SecondFrameTime has to rule them out; otherwise their end time would be shown as text. The
      // next line must carry a clock too, as it supplies the end.
      return Matches(Col(p.L, 1, 11), "hh:mm:ss:zz") && Col(p.L, 12, 12) == " " && !SecondFrameTime(p.L) &&
             Matches(Col(p.N, 1, 11), "hh:mm:ss:zz");
    },
    [](TReadContext& c) {
      ReadUntilNextClock(
          c, [](sv L) { return Matches(Col(L, 1, 11), "hh:mm:ss:zz"); }, [](sv L) { return T(Col(L, 1, 11)); }, 13, "//");
    }};

extern const TSubtitleFormat kPinnacleImpression{
    "Pinnacle Impression",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      if (HasCI(L, "#INPOINT OUTPOINT PATH")) return true;
      const sv head = Col(L, 1, 24);
      // The counts cover just the first 24 columns, so colons, commas and blanks in the text do
      // not matter. Two clocks with three colons each make six, and the two blanks are the one
      // between them and the one before the text.
      return TwoFrameTimes(L, 1, 13) && Count(head, ":") == 6 && !Has(head, ",") && Count(head, " ") == 2 && L.size() > 24;
    },
    [](TReadContext& c) { ReadFrameColumns<1, 13, 25>(c, ""); }};

extern const TSubtitleFormat kPowerDivX{
    "PowerDivX",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // Braces alone would not be enough, so the contents of the first two groups must both
      // convert to a time. The reader takes the text after the second closing brace.
      return Starts(L, "{") && Count(L, "{") > 1 && Count(L, "}") > 1 && T(FirstGroup(L, '{', '}')) >= 0 &&
             T(SecondGroup(L, '{', '}')) >= 0;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        StoreTimed(c, T(FirstGroup(L, '{', '}')), T(SecondGroup(L, '{', '}')), Breaks(AfterSecond(L, '}'), "|"));
      });
    }};

namespace {

// The header's "{timeScale:30}": stamps count 1/30 seconds after the point.
// 0 when the header names none.
double QuickTimeScale(const TReadContext& c) {
  // The search ends at the first line starting with "[", so caption text can't set the scale. The
  // first mention decides: when its value is not a positive number the result is 0, and no later
  // one is tried.
  for (int32_t i = 0; i < c.Count() && !Starts(c.Line(i), "["); ++i) {
    const int64_t at = PosCI(c.Line(i), "{timeScale:");
    if (at == 0) continue;
    const sv value = From(c.Line(i), at + 11);
    const auto scale = Int(Before(value, "}"));
    return scale && *scale > 0 ? *scale : 0;
  }
  return 0;
}

// A stamp "[hh:mm:ss.ff]"; with a time scale the digits after the point count
// ticks of the scale, else they are a decimal fraction.
int64_t QuickTimeStamp(sv L, double timeScale) {
  const int64_t close = Pos(L, "]");
  // Without a closing bracket the 11 characters after the first are tried as a clock.
  const sv stamp = close > 0 ? Copy(L, 2, close - 2) : Col(L, 2, 12);
  const int32_t time = T(stamp);
  if (time < 0 || timeScale <= 0) return time;
  const auto ticks = Int(After(stamp, "."));
  const int32_t clock = T(Before(stamp, "."));
  if (!ticks || clock < 0) return time;
  // The whole seconds and the ticks are converted apart and then added. "[00:00:02.15]" with a
  // scale of 30 gives 2000 + 15 * 1000 / 30 = 2500 ms, where reading .15 as a decimal fraction
  // would give 2150.
  return clock + static_cast<int64_t>(std::nearbyint(*ticks * 1000.0 / timeScale));
}

}  // namespace

extern const TSubtitleFormat kQuickTimeText{
    "QuickTime Text",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      if (HasCI(p.L, "{QTtext}")) return true;
      auto stamp = [](sv s) { return Starts(s, "[") && Pos(s, "]") == 13 && Matches(Col(s, 2, 12), "hh:mm:ss.zz"); };
      // Captions sit between stamps, so the second stamp is looked for two lines down rather than
      // on the next line.
      return stamp(p.L) && stamp(p.N2);
    },
    [](TReadContext& c) {
      const double timeScale = QuickTimeScale(c);
      auto stamp = [&](sv L) { return QuickTimeStamp(L, timeScale); };
      for (int32_t i = 0; i + 2 < c.Count(); ++i) {
        const int64_t start = stamp(c.Line(i));
        const sv N = c.Line(i + 1);
        // A stamp followed directly by another stamp has no caption, so nothing is stored for it.
        if (start < 0 || Starts(N, "[") || Pos(N, "]") == 13) continue;
        // The end is sought two lines below the stamp. If a second text line stands there instead
        // of a stamp, no time is found and the entry lasts 2000 ms.
        c.Store(start, EndFrom(c, i, 2, start, stamp), std::string(N));
      }
    }};

extern const TSubtitleFormat kSonicScenarist{
    "Sonic Scenarist",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // Lines that open with four digits are left to Spruce DVDMaestro, whose probe demands them.
      if (Digits(Col(L, 1, 4))) return false;
      const int64_t p = Pos(L, "\t\t");
      // With the double TAB at column p the first clock starts at p + 2 and the second at p + 14,
      // that is 11 characters and one separator later. For p = 5 they start at columns 7 and 19.
      if (p > 0 && Matches(Copy(L, p + 2, 11), "hh:mm:ss:zz") && Matches(Copy(L, p + 14, 11), "hh:mm:ss:zz")) return true;
      const std::string s = CollapseTabs(L);
      return Matches(Copy(AfterNth(s, '\t', 1), 1, 11), "hh:mm:ss:zz") &&
             Matches(Copy(AfterNth(s, '\t', 2), 1, 11), "hh:mm:ss:zz") && Count(L, "\t") > 1;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv line, int32_t) {
        // The collapsed line is kept in a local string because the pieces cut from it are views;
        // it must live until StoreTimed has returned. The text is copied out into its own string.
        const std::string L = CollapseTabs(line);
        StoreTimed(c, FrameTimeToTime(Copy(AfterNth(L, '\t', 1), 1, 11), c.FrameRate),
                   FrameTimeToTime(Copy(AfterNth(L, '\t', 2), 1, 11), c.FrameRate), std::string(AfterNth(L, '\t', 3)));
      });
    }};

extern const TSubtitleFormat kSpruceDvdMaestro{
    "Spruce DVDMaestro",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The four digits at the start and the clocks at columns 7 and 19 fix the layout, and the
      // reader uses the same columns with the text from 31.
      return TwoFrameTimes(L, 7, 19) && Digits(Col(L, 1, 4));
    },
    [](TReadContext& c) { ReadFrameColumns<7, 19, 31>(c, ""); }};

namespace {

// "00:00:01:10,00:00:03:00,text", with or without spaces around the commas.
bool SpruceTimes(sv L) {
  return Count(L, ",") >= 2 && Matches(Trim(Field(L, ',', 1)), "hh:mm:ss:zz") &&
         Matches(Trim(Field(L, ',', 2)), "hh:mm:ss:zz");
}

}  // namespace

extern const TSubtitleFormat kSpruceSubtitleFile{
    "Spruce Subtitle File",
    [](const TSubtitleFile& f, int32_t i) { return SpruceTimes(f.Line(i)); },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        // The reader repeats the probe's test, so headings and remarks between entries are passed
        // over. Text is taken after the second comma, not as a third field, and may contain commas
        // itself.
        if (!SpruceTimes(L)) return;
        StoreTimed(c, FrameTimeToTime(Trim(Field(L, ',', 1)), c.FrameRate),
                   FrameTimeToTime(Trim(Field(L, ',', 2)), c.FrameRate), Breaks(Trim(AfterNth(L, ',', 2)), "|"));
      });
    }};

extern const TSubtitleFormat kStreamSubTextPlayer{
    "Stream SubText Player",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // The "[SCRIPT]" heading alone is not accepted; the line after it must begin with two
      // numeric fields separated by a TAB.
      return StartsCI(p.L, "[PROPERTIES]") ||
             (StartsCI(p.L, "[SCRIPT]") && Digits(Before(p.N, "\t")) && Digits(Field(p.N, '\t', 2)));
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        // Times here are plain numbers, stored without going through T. A first field that is no
        // number becomes -1, which skips headings and blank lines.
        const int32_t start = Int(Before(L, "\t")).value_or(-1);
        if (start < 0) return;
        const std::string text = ReplaceText(Trim(Breaks(RemoveRTF(AfterNth(L, '\t', 2)), "~")), "}", "", false, true);
        c.Store(start, Int(Field(L, '\t', 2)).value_or(-1), std::string(Trim(text)));
      });
    }};

// Header lines with five TABs hold no times; they are not entries.
extern const TSubtitleFormat kStreamSubTextScript{
    "Stream SubText Script",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // Five TABs make six fields. The reader uses the third and fourth as times and the fifth as
      // text, so the count also guarantees that those fields exist.
      return (StartsCI(p.L, "SST") && StartsCI(p.N, "[TITLES]")) || (Count(p.L, "\t") == 5 && Digits(Before(p.L, "\t")));
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        if (Count(L, "\t") == 5)
          StoreTimed(c, T(Field(L, '\t', 3)), T(Field(L, '\t', 4)), Breaks(Field(L, '\t', 5), "~"));
      });
    }};

extern const TSubtitleFormat kSubCreator{
    "SubCreator 1.x",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The search starts at column 8 to get past the colons of the clock at 3 and 6. The colon
      // found at 11 separates the clock from the text, which starts at 12.
      return Matches(Col(L, 1, 10), "hh:mm:ss.z") && Pos(L, ":", 8) == 11;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int32_t start = T(Col(L, 1, 10));
        const int64_t end = i == c.Count() - 1 ? start + 2000 : T(Col(c.Line(i + 1), 1, 10));
        if (start >= 0) StoreTimed(c, start, end, Breaks(From(L, 12), "|"));
      });
    }};

namespace {

// A SubViewer 1.0 time: "[hh:mm:ss]" or a bare "hh:mm:ss".
int32_t SubViewer1Time(sv s) { return Starts(s, "[") && Pos(s, "]") == 10 ? T(Col(s, 2, 9)) : T(s); }

}  // namespace

extern const TSubtitleFormat kSubViewer1{
    "SubViewer 1.0",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // The exact length of 10 means the stamp stands alone on its line. The matching stamp is
      // expected two lines down, with the caption between them.
      if (p.L.size() == 10 && Starts(p.L, "[") && Pos(p.L, "]") == 10 && Matches(Col(p.L, 2, 9), "hh:mm:ss") &&
          Matches(Col(p.N2, 2, 9), "hh:mm:ss"))
        return true;
      return p.L.size() == 8 && p.N2.size() == 8 && Matches(p.L, "hh:mm:ss") && Matches(p.N2, "hh:mm:ss");
    },
    [](TReadContext& c) {
      for (int32_t i = 0; i < c.Count(); ++i) {
        const int32_t start = SubViewer1Time(c.Line(i));
        if (start < 0) continue;
        if (i == c.Count() - 1) break;
        const int32_t end = i + 2 < c.Count() ? SubViewer1Time(c.Line(i + 2)) : -1;
        const sv N = c.Line(i + 1);
        // For "[00:00:05]", "Hello", "[00:00:08]" this stores "Hello" from 5000 to 8000 ms. A
        // bracketed stamp or "[end]" in the text's place means there is no caption, and nothing is
        // stored.
        if (T(Col(N, 2, 9)) == -1 && !StartsCI(N, "[end]"))
          c.Store(start, end >= 0 ? end : start + 2000, Breaks(N, "|"));
      }
    }};

extern const TSubtitleFormat kSubViewer2{
    "SubViewer 2.0",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      auto pair = [&](sv tmpl) { return Matches(Col(L, 1, 11), tmpl) && Matches(Col(L, 13, 23), tmpl); };
      // The comma form must have exactly four colons, two for each clock, so a line with further
      // text containing a colon is refused. The form with points has no such limit.
      return pair("hh:mm:ss.zz") || (pair("hh:mm:ss,zz") && Count(L, ":") == 4);
    },
    [](TReadContext& c) {
      for (int32_t i = 0; i < c.Count(); ++i) {
        sv timing = c.Line(i);
        if (T(Col(timing, 1, 11)) < 0 || T(Col(timing, 13, 23)) < 0) continue;
        int32_t textLine = i + 1;
        // When two timing lines follow each other, the second replaces the first and the text is
        // expected one line further down.
        if (T(Col(c.Line(i + 1), 1, 11)) >= 0) {
          timing = c.Line(i + 1);
          textLine = i + 2;
        }
        if (textLine >= c.Count()) break;
        c.Store(T(Col(timing, 1, 11)), T(Col(timing, 13, 23)), Breaks(c.Line(textLine), "[br]"));
        // Together with the loop's own increment this continues after the text line, so a caption
        // that looks like a timing line is not read as one.
        i = textLine;
      }
    }};

extern const TSubtitleFormat kTurboTitler{
    "Turbo Titler",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The comma at 11 separates the clocks, and the first blank of the line must be at 26,
      // directly before the text. Columns 22 to 25 are not read.
      return Matches(Col(L, 1, 10), "h:mm:ss.zz") && Matches(Col(L, 12, 21), "h:mm:ss.zz") && Pos(L, "-") != 13 &&
             Pos(L, " ") == 26 && Pos(L, ",") == 11;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        if (Pos(L, " ") == 26) StoreTimed(c, T(Col(L, 1, 10)), T(Col(L, 12, 21)), Breaks(From(L, 27), "|"));
      });
    }};

extern const TSubtitleFormat kQuavixSubtitleFile{
    "Quavix Subtitle File",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The clocks carry three decimals and so are 12 characters wide, which puts the dash at 13,
      // the equals sign at 26 and the text at 27.
      return Upper(L) == "{* QUAVIX SUBTITLE FILE *}" ||
             (Pos(L, "-") == 13 && Pos(L, "=") == 26 && Matches(Col(L, 1, 12), "hh:mm:ss,zzz") &&
              Matches(Col(L, 14, 25), "hh:mm:ss,zzz"));
    },
    [](TReadContext& c) { ReadColumns<1, 14, 12, 27>(c, "|"); }};

extern const TSubtitleFormat kZeroG{
    "ZeroG",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return HasCI(L, "% Zero G 1.0") || (Matches(Col(L, 5, 14), "h:mm:ss.zz") && Matches(Col(L, 16, 25), "h:mm:ss.zz"));
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        // Adding 4 steps over "NTP" and the blank after it, so the text starts right behind the
        // tag.
        const int64_t ntp = PosCI(L, "NTP ");
        StoreTimed(c, T(Col(L, 5, 14)), T(Col(L, 16, 25)), Breaks(From(L, ntp > 0 ? ntp + 4 : 4), "\\n"));
      });
    }};

}  // namespace qx
