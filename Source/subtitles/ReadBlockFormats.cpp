// Formats whose entry is a timing line followed (or preceded) by text lines.

#include "SubtitleReaders.h"

namespace qx {

using namespace subs;

namespace {

// Column 12, between the two times, is not looked at here: the Adobe Encore probe tests the
// separator itself, while its reader accepts whatever stands there.
bool TwoFrameTemplates(sv L) {
  return Matches(Col(L, 1, 11), "hh:mm:ss:ff") && Matches(Col(L, 13, 23), "hh:mm:ss:ff");
}

// A continuation line ends at anything that looks like either time.
bool EitherFrameTemplate(sv L) {
  return Matches(Col(L, 1, 11), "hh:mm:ss:ff") || Matches(Col(L, 13, 23), "hh:mm:ss:ff");
}

}  // namespace

namespace {

// An Adobe Encore line from its first time on: the line itself, or what
// follows a leading cue number and one space ("12 00:00:01:10 00:00:03:00 Hi").
sv AdobeTimed(sv L) {
  const size_t space = L.find(' ');
  // All three tests are needed before anything is cut. In "12 00:00:01:10 00:00:03:00 Hi" the
  // first space follows "12", so the cue number goes. In a line without a cue number the first
  // space follows the start time, whose colons fail the digit test, and the line comes back whole.
  if (space != npos && Digits(L.substr(0, space)) && TwoFrameTemplates(L.substr(space + 1))) return L.substr(space + 1);
  return L;
}

}  // namespace

// The times are separated by a space (or a TAB); a comma there makes a
// Spruce line.
extern const TSubtitleFormat kAdobeEncoreDvd{
    "Adobe Encore DVD",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = AdobeTimed(f.Line(i));
      const sv separator = Col(L, 12, 12);
      // Beyond the template, each time must hold exactly three colons and a frame field below 30.
      return TwoFrameTemplates(L) && (separator == " " || separator == "\t") && Count(Col(L, 1, 11), ":") == 3 &&
             Count(Col(L, 13, 23), ":") == 3 && IntOr(Col(L, 10, 11), 0) < 30 && IntOr(Col(L, 22, 23), 0) < 30;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv line, int32_t i) {
        const sv L = AdobeTimed(line);
        if (!TwoFrameTemplates(L)) return;
        int32_t stop = 0;
        // The times fill columns 1-11 and 13-23 and column 24 is the gap, so text begins at column
        // 25.
        std::string text(From(L, 25));
        // The plain template test sees times at fixed columns and would miss a line shifted by a
        // cue number, hence the second test through AdobeTimed.
        const std::string more =
            c.CollectToEnd(i + 1, [](sv n) { return EitherFrameTemplate(n) || TwoFrameTemplates(AdobeTimed(n)); }, stop);
        // The break is added once at least one continuation line was passed; otherwise a one-line
        // entry would end in an empty line.
        if (stop > i + 1) text.append("\r\n").append(more);
        StoreTimed(c, FrameTimeToTime(Col(L, 1, 11), c.FrameRate), FrameTimeToTime(Col(L, 13, 23), c.FrameRate), text);
      });
    }};

namespace {

// A marker line "<Marker><digits>" of the formats that give one number per
// entry and the text below it.
bool NumberedMarker(sv L, sv marker) { return Starts(L, marker) && Digits(From(L, static_cast<int64_t>(marker.size()) + 1)); }

}  // namespace

// A marker gives a start frame and nothing else, so an entry ends where the next marker starts. At
// 25 frames per second "-->> 000120" followed by "-->> 000180" runs from 4800 to 7200 ms.
extern const TSubtitleFormat kAqTitle{
    "AQTitle",
    [](const TSubtitleFile& f, int32_t i) { return NumberedMarker(f.Line(i), "-->> "); },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        if (!NumberedMarker(L, "-->> ")) return;
        // The prefix "-->> " is five characters long, so the number starts at column 6; at most
        // six digits of it are read.
        const int64_t start = FramesToTime(c.FrameRate, IntOr(Col(L, 6, 11), 0));
        int32_t stop = 0;
        const std::string text = c.Collect(i + 1, c.Count() - 1, [](sv n) { return Starts(n, "-->> "); }, stop);
        const sv next = c.Line(stop);
        // When the line that ended the text has no digits in columns 6 and 7, there is no next
        // start to borrow and the entry lasts two seconds.
        const int64_t end = Digits(Col(next, 6, 7)) ? FramesToTime(c.FrameRate, IntOr(Col(next, 6, 11), 0)) : start + 2000;
        c.Store(start, end, text);
      });
    }};

// As in AQTitle, the next marker supplies the end: at 25 frames per second "/100" followed by
// "/150" runs from 4000 to 6000 ms.
extern const TSubtitleFormat kMacSub{
    "MacSUB",
    [](const TSubtitleFile& f, int32_t i) { return NumberedMarker(f.Line(i), "/"); },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        if (!NumberedMarker(L, "/")) return;
        const auto frames = Int(From(L, 2));
        int32_t stop = 0;
        // Any line beginning with "/" ends the text, with or without a number after it.
        const std::string text = c.CollectToEnd(i + 1, [](sv n) { return Starts(n, "/"); }, stop);
        // A marker whose digits do not convert to a number stores no entry, instead of one that
        // starts at zero.
        if (!frames) return;
        const int64_t start = FramesToTime(c.FrameRate, *frames);
        // The stopping line is checked again in full, because the text may have ended at a "/"
        // line without a number or at the end of the file; the entry then lasts two seconds.
        const auto endFrames = NumberedMarker(c.Line(stop), "/") ? Int(From(c.Line(stop), 2)) : std::nullopt;
        c.Store(start, endFrames ? FramesToTime(c.FrameRate, *endFrames) : start + 2000, text);
      });
    }};

extern const TSubtitleFormat kCheetah{
    "Cheetah",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return StartsCI(L, "** caption number") || (StartsCI(L, "*t ") && Matches(Col(L, 4, 14), "hh:mm:ss:zz"));
    },
    [](TReadContext& c) {
      // This must run before the loop. Once captions numbers and other "*" lines are gone, a line
      // starting with "*" can be taken as the next "*T " line, which ends the text and carries the
      // end time.
      c.Lines.DeleteWhere([](sv L) { return Starts(L, "*") && !StartsCI(L, "*t "); });
      // The last line is never tried as a start, since the text and the end time come from lines
      // below it.
      for (int32_t i = 0; i + 1 < c.Count(); ++i) {
        const sv L = c.Line(i);
        if (!Matches(Col(L, 4, 14), "hh:mm:ss:zz")) continue;
        int32_t stop = 0;
        const std::string text = c.Collect(i + 1, c.Count() - 1, [](sv n) { return Starts(n, "*"); }, stop);
        c.Store(T(Col(L, 4, 14)), T(Col(c.Line(stop), 4, 14)), text);
      }
    }};

extern const TSubtitleFormat kDvdSubtitle{
    "DVDSubtitle",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return StartsCI(L, "{T ") && Matches(Col(L, 4, 14), "hh:mm:ss:zz");
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        if (!StartsCI(L, "{T ") || !Matches(Col(L, 4, 14), "hh:mm:ss:zz")) return;
        const int32_t start = T(Col(L, 4, 14));
        int32_t next = 0;
        // The lines below are scanned twice from the same place: here for the next "{T " header,
        // whose time is the end of this entry, and then for the "}" that closes its text. The text
        // collected by this first scan is dropped.
        c.Collect(i + 1, c.Count() - 1, [](sv n) { return HasCI(n, "{T "); }, next);
        const int32_t end = T(Col(c.Line(next), 4, 14));
        int32_t stop = 0;
        const std::string text = c.Collect(i + 1, c.Count() - 1, [](sv n) { return n == "}"; }, stop);
        // Without a readable time in the next header, T gives a negative value and the entry lasts
        // two seconds.
        c.Store(start, end >= 0 ? end : start + 2000, text);
      });
    }};

namespace {

// One readable time, in either place, is enough to end the text above. Eight columns cover hours,
// minutes and seconds; the frames are not examined.
bool FabTiming(sv L) { return T(Col(L, 1, 8)) != -1 || T(Col(L, 14, 21)) != -1; }

}  // namespace

extern const TSubtitleFormat kFabSubtitler{
    "FAB Subtitler",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The first double space must be at column 12, directly after the first time, which puts the
      // second time at column 14.
      return Matches(Col(L, 1, 11), "hh:mm:ss:zz") && Matches(Col(L, 14, 24), "hh:mm:ss:zz") && Pos(L, "  ") == 12;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int64_t start = ClockPlusFrames(L, 1, c.FrameRate);
        const int64_t end = ClockPlusFrames(L, 14, c.FrameRate);
        if (start < 0 || end < 0) return;
        int32_t stop = 0;
        const std::string text = c.CollectToEnd(i + 1, FabTiming, stop);
        // A pair of times with no text below it leaves no entry.
        if (!text.empty()) c.Store(start, end, text);
      });
    }};

namespace {

// The 11 characters from position len - Back of a line.
sv FromBack(sv L, int64_t back) { return Copy(L, static_cast<int64_t>(L.size()) - back, 11); }

// Text is gathered upwards, so this marks where to stop climbing: at the timing line of the entry
// above or at the "@@9" that opens a block.
bool InscriberStop(sv L) { return Matches(FromBack(L, 24), "hh:mm:ss:zz") || L == "@@9"; }

}  // namespace

extern const TSubtitleFormat kInscriberCg{
    "Inscriber CG",
    [](const TSubtitleFile& f, int32_t i) { return StartsCI(f.Line(i), "@@9"); },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        // Times are located from the end of the line because text of any length precedes them. In
        // a line of 50 characters the start is in columns 26-36 and the end in columns 39-49, with
        // one character after it.
        if (!Matches(FromBack(L, 24), "hh:mm:ss:zz") || !Matches(FromBack(L, 11), "hh:mm:ss:zz")) return;
        // Text lines above the timing line belong to it, up to the previous
        // entry or the block start; the file's first line is never text.
        int32_t first = i;
        while (first > 1 && !InscriberStop(c.Line(first - 1))) --first;
        std::string text;
        // The first four columns of a text line are not text and are left out, as they are on the
        // timing line below.
        for (int32_t j = first; j < i && !c.Spent(); ++j) text.append(From(c.Line(j), 5)).append("\r\n");
        // The last piece of text stops two columns before the start time: at column 24 in the
        // 50-character example, where the time begins at 26.
        text += Col(L, 5, static_cast<int64_t>(L.size()) - 26);
        c.Store(T(FromBack(L, 24)), T(FromBack(L, 11)), std::move(text));
      });
    }};

namespace {

// The time of a Panimator "/d S M" line: S seconds plus M milliseconds.
// Nothing when the line is not one or a number is malformed.
std::optional<int64_t> PanimatorTime(sv L) {
  if (!Starts(L, "/d ")) return std::nullopt;
  // The search starts at column 4 to get past the space inside "/d ". For "/d 12 500" it finds
  // column 6, giving "12" seconds and "500" milliseconds, 12500 in total.
  const int64_t space = Pos(L, " ", 4);
  const sv seconds = Copy(L, 4, space - 4);
  if (!Digits(seconds)) return std::nullopt;
  const auto s = Int(seconds);
  const auto ms = Int(From(L, space + 1));
  if (!s || !ms) return std::nullopt;
  // The seconds are widened before the multiplication, so a large count does not overflow a 32-bit
  // product.
  return int64_t{*s} * 1000 + *ms;
}

}  // namespace

extern const TSubtitleFormat kPanimator{
    "Panimator",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Starts(L, "/d ") && Digits(Copy(L, 4, Pos(L, " ", 4) - 4));
    },
    [](TReadContext& c) {
      int32_t i = 0;
      while (i < c.Count()) {
        const sv L = c.Line(i);
        // A "/d" line with "/c" below it marks when the screen is cleared, not a new entry. It
        // still ends the entry above: "/d 1 0", a text line, "/d 3 500" and then "/c" store that
        // text from 1000 to 3500 ms.
        const bool clearNext = i + 1 < c.Count() - 1 && Starts(c.Line(i + 1), "/c");
        const auto start = PanimatorTime(L);
        if (Starts(L, "/c") || clearNext || !start) {
          ++i;
          continue;
        }
        int32_t stop = 0;
        const std::string text = c.Collect(i + 1, c.Count() - 1, [](sv n) { return Starts(n, "/d "); }, stop);
        const auto end = PanimatorTime(c.Line(stop));
        c.Store(*start, end ? *end : *start + 2000, text);
        // Reading resumes at the line that ended the text, not after it, because that "/d" line
        // may start the next entry.
        i = stop;
      }
    }};

namespace {

// The first column from which 11 characters read as "hh:mm:ss:zz"; 0 when none.
int64_t FindFrameTime(sv L) {
  // The bound keeps a full 11-character window inside the line; a shorter line never enters the
  // loop.
  for (int64_t p = 1; p + 10 <= static_cast<int64_t>(L.size()); ++p)
    if (Matches(Col(L, p, p + 10), "hh:mm:ss:zz")) return p;
  return 0;
}

// Text lines are gathered with a break after each, so a timing line with no text of its own would
// leave "One\r\n"; this makes it "One".
std::string WithoutTrailingBreaks(std::string text) {
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

}  // namespace

// Text lines come before their timing line; a timing line may carry the
// last piece of text in front of its times.
extern const TSubtitleFormat kPhilipsSvcd{
    "Philips SVCD Designer 1.5-2.0",
    [](const TSubtitleFile& f, int32_t i) { return HasCI(f.Line(i), "# PHILIPS SVCD DESIGNER"); },
    [](TReadContext& c) {
      // Everything up to "[list]" is header. The next loop steps over that line first, and if it
      // is absent there is nothing left to read.
      int32_t i = 0;
      while (i < c.Count() && !StartsCI(c.Line(i), "[list]")) ++i;
      std::string pending;
      for (++i; i < c.Count(); ++i) {
        const sv L = c.Line(i);
        // Two times of the form "hh:mm:ss:zz" hold six colons, so a line with five or fewer is
        // treated as text.
        if (Count(L, ":") > 5) {
          const int64_t p = FindFrameTime(L);
          // A line with many colons but no time is dropped, while the text gathered so far is kept
          // for the next timing line.
          if (p == 0) continue;
          // The text ends before the single separator at column p - 1. With the times at column 1
          // the range is empty.
          pending += Col(L, 1, p - 2);
          const int32_t start = T(Col(L, p, p + 10));
          // The end time is the 11 characters after the first space that follows the start time.
          const int32_t end = T(Copy(L, Pos(L, " ", p) + 1, 11));
          c.Store(start, end, WithoutTrailingBreaks(std::move(pending)));
          pending.clear();
        } else if (i < c.Count() - 1 && !c.Spent()) {
          pending.append(L).append("\r\n");
        }
      }
    }};

namespace {

// Either time alone ends the text, although an entry needs both; a half-readable timing line
// therefore does not become text of the entry above.
bool PowerPixelTiming(sv L) { return T(Col(L, 1, 11)) != -1 || T(Col(L, 13, 23)) != -1; }

}  // namespace

extern const TSubtitleFormat kPowerPixel{
    "PowerPixel",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // Two times of 11 characters around a TAB at column 12 make exactly 23, so nothing may
      // follow them.
      return TwoFrameTimes(L, 1, 13) && Pos(L, "\t") == 12 && L.size() == 23;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int32_t start = T(Col(L, 1, 11)), end = T(Col(L, 13, 23));
        if (start < 0 || end < 0) return;
        int32_t stop = 0;
        c.Store(start, end, c.CollectToEnd(i + 1, PowerPixelTiming, stop));
      });
    }};

extern const TSubtitleFormat kSasamiScript{
    "Sasami Script",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      const int64_t at = PosCI(L, ";Set.Time.Start=");
      // ";Set.Time.Start=" is 16 characters long, so the number begins 16 columns after the match.
      return at > 0 && Digits(From(L, at + 16));
    },
    [](TReadContext& c) {
      // This must come before the loop: with comments and other commands gone, a leading ";" is
      // enough to recognise a start time, both as an entry and as the end of a text.
      c.Lines.DeleteWhere([](sv L) {
        return (Starts(L, ";") && Lower(Col(L, 1, 16)) != ";set.time.start=") || Starts(L, "//");
      });
      for (int32_t i = 0; i + 1 < c.Count(); ++i) {
        const sv L = c.Line(i);
        if (!Starts(L, ";")) continue;
        int32_t stop = 0;
        const std::string text = c.Collect(i + 1, c.Count() - 1, [](sv n) { return Starts(n, ";"); }, stop);
        const auto start = Int(From(L, 17));
        if (!start) continue;
        const sv next = c.Line(stop);
        // The numbers are used directly as milliseconds: ";Set.Time.Start=1500" followed by
        // ";Set.Time.Start=4000" gives 1500 to 4000. With no command after it the entry lasts two
        // seconds; if the next command's number is unreadable, the entry is dropped.
        std::optional<int64_t> end = int64_t{*start} + 2000;
        if (Starts(next, ";")) end = Int(From(next, 17));
        if (end) c.Store(*start, *end, text);
      }
    }};

extern const TSubtitleFormat kSbt{
    "SBT",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      // The probe wants a time, a second time on the next line, and then a line that is no time.
      return p.L.size() <= 12 && T(p.L) >= 0 && T(p.N) >= 0 && T(p.N2) == -1;
    },
    [](TReadContext& c) {
      for (int32_t i = 0; i + 1 < c.Count(); ++i) {
        const int32_t start = T(c.Line(i));
        if (start < 0) continue;
        const int32_t end = T(c.Line(i + 1));
        int32_t stop = 0;
        const std::string text = c.CollectToEnd(i + 2, [](sv n) { return T(n) >= 0; }, stop);
        c.Store(start, end >= 0 ? end : int64_t{start} + 2000, text);
      }
    }};

namespace {

// A character of the line at position len - Back (1-based), or NUL.
char FromEnd(sv L, int64_t back) {
  const int64_t at = static_cast<int64_t>(L.size()) - back;
  return at >= 1 ? L[static_cast<size_t>(at - 1)] : '\0';
}

bool ScantitleTiming(sv L) {
  // These are the places of the six colons, counted from the end. In a line of 35 characters the
  // start time is in columns 11-21, three spaces in 22-24 and the end time in 25-35. One colon in
  // place, or the three spaces, is enough to end the text.
  for (const int64_t back : {2, 5, 8, 16, 19, 22})
    if (FromEnd(L, back) == ':') return true;
  return Copy(L, static_cast<int64_t>(L.size()) - 13, 3) == "   ";
}

}  // namespace

extern const TSubtitleFormat kScantitle{
    "Scantitle",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Matches(FromBack(L, 24), "hh:mm:ss:zz") && Matches(FromBack(L, 10), "hh:mm:ss:zz");
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int32_t start = T(FromBack(L, 24)), end = T(FromBack(L, 10));
        if (start < 0 || end < 0) return;
        int32_t stop = 0;
        c.Store(start, end, c.CollectToEnd(i + 1, ScantitleTiming, stop));
      });
    }};

extern const TSubtitleFormat kSofni{
    "Sofni",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Matches(Col(L, 1, 11), "hh:mm:ss.zz") && Matches(Col(L, 13, 23), "hh:mm:ss.zz") && Pos(L, "\\") == 12;
    },
    [](TReadContext& c) {
      // Text precedes its timing line here, so it waits in this string until a line with both
      // times arrives.
      std::string pending;
      ForEachLine(c, [&](sv L, int32_t) {
        const int32_t start = T(Col(L, 1, 11)), end = T(Col(L, 13, 23));
        // A line with no time in either place is text. One with a single time, or without the
        // backslash at column 12, is neither text nor timing and leaves the pending text alone.
        if (start == -1 && end == -1) {
          if (c.Spent()) return;
          if (!pending.empty()) pending += "\r\n";
          pending += L;
        } else if (start >= 0 && end >= 0 && Pos(L, "\\") == 12) {
          c.Store(start, end, std::move(pending));
          // A moved-from string has no guaranteed content, so it is cleared before the next
          // entry's text is added.
          pending.clear();
        }
      });
    }};

extern const TSubtitleFormat kSoftitlerRtf{
    "Softitler RTF",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Col(L, 1, 12) == "{\\rtf1\\ansi\\" || Col(L, 1, 6) == "\\par [";
    },
    [](TReadContext& c) {
      // Markup is stripped and blank lines removed first, because the loop below expects the
      // start, the end and the text on directly following lines.
      for (int32_t i = 0; i < c.Count(); ++i) c.Lines.SetLine(i, std::string(Trim(RemoveRTF(c.Line(i) + " "))));
      c.Lines.DeleteWhere([](sv L) { return L.empty(); });
      for (int32_t i = 0; i + 2 < c.Count(); ++i) {
        const int32_t start = T(c.Line(i)), end = T(c.Line(i + 1));
        if (start < 0 || end < 0) continue;
        // A text line is taken only while the line after it is not a time:
        // the entry number in front of the next pair of times is left out.
        int32_t stop = 0;
        // For "Hello", "2" and then a time, "Hello" is kept since "2" is no time, and collecting
        // stops at "2" because a time follows it.
        const std::string text =
            c.Collect(i + 2, c.Count() - 1, [&](sv, int32_t j) { return T(c.Line(j + 1)) != -1; }, stop);
        c.Store(start, end, text);
      }
    }};

extern const TSubtitleFormat kSonicDvdCreator{
    "SonicDVD Creator",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      // The layout is fixed: four digits, then times at columns 7 and 20 and text from 33, with a
      // double space in front of each of these three.
      return TwoFrameTimes(L, 7, 20) && CountOccurrences("  ", Col(L, 1, 32), true) == 3 && Digits(Col(L, 1, 4));
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        const int32_t start = FrameTimeToTime(Col(L, 7, 17), c.FrameRate);
        const int32_t end = FrameTimeToTime(Col(L, 20, 30), c.FrameRate);
        if (start < 0 || end < 0) return;
        int32_t stop = 0;
        std::string text(From(L, 33));
        const std::string more = c.Collect(i + 1, c.Count() - 1, [](sv n) { return T(Col(n, 7, 17)) >= 0 || T(Col(n, 20, 30)) >= 0; }, stop);
        // As with Adobe Encore, the break is added when there are further lines to join.
        if (stop > i + 1) text.append("\r\n").append(more);
        c.Store(start, end, std::move(text));
      });
    }};

namespace {

// A SubRip time: hours, minutes and seconds of any width, then "," or "."
// and the milliseconds, one to three digits counted as written (",77" is
// 77 ms, as SubRip writers and readers count them); a leading "-" for a
// time before zero.
std::optional<int64_t> SubRipTime(sv s) {
  const bool negative = Starts(s, "-");
  if (negative) s.remove_prefix(1);
  const size_t point = s.find_last_of(",.");
  // Exactly two colons must precede the last "," or ".", so a time without hours or without a
  // fraction is rejected.
  if (point == npos || Count(s.substr(0, point), ":") != 2) return std::nullopt;
  const sv fields[] = {Field(s.substr(0, point), ':', 1), Field(s.substr(0, point), ':', 2),
                       Field(s.substr(0, point), ':', 3), s.substr(point + 1)};
  int64_t value[4] = {};
  for (int k = 0; k < 4; ++k) {
    // The digit test comes before the conversion, so a sign inside a field is refused; the one
    // sign allowed was removed above.
    const auto number = Digits(fields[k]) ? Int(fields[k]) : std::nullopt;
    if (!number) return std::nullopt;
    value[k] = *number;
  }
  if (fields[3].size() > 3) return std::nullopt;
  // "00:01:02,77" gives 60000 + 2000 + 77 = 62077 ms. The sign applies to the whole sum, so
  // "-00:00:01,500" is -1500.
  const int64_t ms = value[0] * 3600000 + value[1] * 60000 + value[2] * 1000 + value[3];
  return negative ? -ms : ms;
}

struct TSubRipTiming {
  int64_t Start;
  int64_t End;
};

// "start --> end", perhaps followed by position coordinates.
std::optional<TSubRipTiming> SubRipTiming(sv L) {
  const size_t arrow = L.find("-->");
  if (arrow == npos) return std::nullopt;
  const sv rest = Trim(L.substr(arrow + 3));
  const auto start = SubRipTime(Trim(L.substr(0, arrow)));
  // The end time stops at the first space or TAB, which leaves out any coordinates; without one,
  // the whole rest is taken.
  const auto end = SubRipTime(rest.substr(0, rest.find_first_of(" \t")));
  if (!start || !end) return std::nullopt;
  return TSubRipTiming{*start, *end};
}

// Style tags go; so do font tags, which nearly every SubRip editor writes,
// and the SSA codes that converters leave behind ({\an8}, \N, \h): all
// would otherwise show as raw markup.
std::string WithoutMarkup(std::string text) {
  for (const sv tag : {"</i>", "</b>", "</u>", "<i>", "<b>", "<u>"}) text = ReplaceText(text, tag, "", true, true);
  text = ReplaceTags(ReplaceTags(text, "<font ", ""), "</font>", "");
  return SsaBreaksAndSpaces(RemoveOverrideBlocks(text));
}

}  // namespace

extern const TSubtitleFormat kSubRip{
    "SubRip",
    [](const TSubtitleFile& f, int32_t i) { return SubRipTiming(f.Line(i)).has_value(); },
    // A text line that is only a number ("2012") is text unless a timing
    // line follows it: then it is the next cue's counter.
    [](TReadContext& c) {
      auto textEnds = [&](sv n, int32_t j) {
        return SubRipTiming(n) || (Digits(n) && SubRipTiming(c.Line(j + 1)));
      };
      ForEachLine(c, [&](sv L, int32_t i) {
        // Entries are found by their timing lines alone, so missing or misnumbered counters do no
        // harm.
        const auto timing = SubRipTiming(L);
        if (!timing) return;
        int32_t stop = 0;
        c.Store(timing->Start, timing->End, WithoutMarkup(c.CollectToEnd(i + 1, textEnds, stop)));
      });
    }};

extern const TSubtitleFormat kUleadDvdWorkshop{
    "Ulead DVD Workshop 2.0",
    [](const TSubtitleFile& f, int32_t i) { return Lower(f.Line(i)) == "#ulead subtitle format"; },
    // "#FR:25.00" among the stream attributes is the rate the frames count in.
    [](TReadContext& c) {
      double rate = c.FrameRate;
      int32_t i = 0;
      // The first two lines are passed without being tested as the start of the text, but they may
      // still state a rate.
      for (; i < c.Count() && (i < 2 || Lower(c.Line(i)) != "#subtitle text begin"); ++i) {
        const auto stated = StartsCI(c.Line(i), "#FR:") ? Decimal(Trim(From(c.Line(i), 5))) : std::nullopt;
        // A positive rate in the file replaces the one the context supplied.
        if (stated && *stated > 0) rate = *stated;
      }
      for (++i; i < c.Count() - 2 && Lower(c.Line(i)) != "#subtitle text end";) {
        // The first field, up to the space, is cut off so that the times fall in columns 1-11 and
        // 13-23.
        const sv S = After(c.Line(i), " ");
        const int32_t start = FrameTimeToTime(Col(S, 1, 11), rate);
        const int32_t end = FrameTimeToTime(Col(S, 13, 23), rate);
        int32_t stop = 0;
        const std::string text = c.CollectToEnd(i + 1, [](sv n) { return Starts(n, "#"); }, stop);
        StoreTimed(c, start, end, text);
        // The stopping line is examined again: it is either the next entry or the end marker,
        // which also begins with "#" and so never becomes text.
        i = stop;
      }
    }};

}  // namespace qx
