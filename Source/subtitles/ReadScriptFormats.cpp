// Formats that need the file rewritten before reading (markup re-broken into
// one entry per line, or script lines filtered out), the second-counting
// scripts, and TMPlayer's five line shapes.

#include <cmath>

#include "SubtitleReaders.h"

namespace qx {

using namespace subs;

namespace {

// Joins the whole file into one string, lets Rebreak insert line breaks, and
// splits it again (trimmed, blank pieces dropped).
template <class F>
void Rebreak(TSubtitleFile& lines, F rebreak) {
  lines.SetText(rebreak(RemoveLineBreaks(lines.Text())));
}

// A CR LF in front of every occurrence of each marker (the first character
// of the text excepted).
std::string BreakBefore(sv s, std::initializer_list<sv> markers, bool ignoreCase) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0)
      for (const sv m : markers)
        if (ignoreCase ? EqualsCI(s.substr(i, m.size()), m) : s.substr(i, m.size()) == m) {
          out += "\r\n";
          break;
        }
    out += s[i];
  }
  return out;
}

// --- Captions DAT and Captions DAT Text ---

// The text marker of Captions DAT is the bytes 42 F0 20 E9 of the author's
// code page: "B? ?" as decoded here, made canonical before reading.
constexpr sv kDatTextMarkerPattern = "B? ?";
constexpr sv kDatTextMarker = "B\xC3\xB0 \xC3\xA9";

bool HasDatTextMarker(sv L) {
  size_t length = 0;
  return FindByteMarker(L, kDatTextMarkerPattern, 0, length) != npos;
}

sv DatDisplayLine(sv L) {
  const size_t spaces = L.find("     ");
  return spaces != npos ? L.substr(spaces + 5) : L.substr(kDatTextMarker.size());
}

sv DatTextDisplayLine(sv L) { return AfterNth(L, ' ', 3); }

bool FourteenDigits(sv s) { return s.size() == 14 && Digits(s); }

// A text marker Pattern, when given, is first replaced by TextMarker.
void ReadCaptionsDat(TReadContext& c, sv entryMarker, sv textMarker, sv (*displayLine)(sv), sv pattern = {}) {
  Rebreak(c.Lines, [&](sv s) {
    return BreakBefore(pattern.empty() ? std::string(s) : CanonicalMarkers(s, pattern, textMarker),
                       {entryMarker, textMarker}, false);
  });
  ForEachLine(c, [&](sv L, int32_t i) {
    if (!Starts(L, entryMarker) || !Digits(Col(L, 3, 16))) return;
    const int64_t start = IntOr(Col(L, 3, 10), 0);
    const int64_t end = start + IntOr(Col(L, 11, 15), 0);
    std::string text;
    for (int32_t j = i + 1; j < c.Count() && Starts(c.Line(j), textMarker) && !c.Spent(); ++j) {
      if (j > i + 1) text += "\r\n";
      text += displayLine(c.Line(j));
    }
    c.Store(start, end, std::move(text));
  });
}

}  // namespace

extern const TSubtitleFormat kCaptionsDat{
    "Captions DAT",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      const int64_t at = Pos(p.L, "#S");
      return at > 0 && FourteenDigits(Copy(p.L, at + 2, 14)) && (HasDatTextMarker(p.L) || HasDatTextMarker(p.N));
    },
    [](TReadContext& c) { ReadCaptionsDat(c, "#S", kDatTextMarker, DatDisplayLine, kDatTextMarkerPattern); }};

extern const TSubtitleFormat kCaptionsDatText{
    "Captions DAT Text",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      if (Has(p.L, "BG @")) return true;
      const int64_t at = Pos(p.L, "#T");
      return at > 0 && FourteenDigits(Copy(p.L, at + 3, 14)) && Has(p.N, "#T") && Digits(Col(p.N, 3, 16)) &&
             Has(p.N2, "BG @");
    },
    [](TReadContext& c) { ReadCaptionsDat(c, "#T", "BG @", DatTextDisplayLine); }};

namespace {

// --- Seconds that restart after 256 ---

// Some authoring tools store times modulo 256 seconds. Every time a start
// does not move forward the count of restarts grows, and that entry already
// counts it; an end below its start belongs to the next round.
class TWrappedSeconds {
 public:
  // Milliseconds for an entry, or nothing when the numbers do not fit.
  std::optional<std::pair<int64_t, int64_t>> Entry(double startSeconds, double endSeconds) {
    std::optional<int64_t> start = ToMs(startSeconds, FRounds);
    if (!start) return std::nullopt;
    if (FEntries > 0 && *start <= FPreviousStart) {
      ++FRounds;
      start = ToMs(startSeconds, FRounds);
      if (!start) return std::nullopt;
    }
    std::optional<int64_t> end = ToMs(endSeconds, FRounds);
    if (end && *end < *start) end = ToMs(endSeconds, FRounds + 1);
    if (!end) return std::nullopt;
    ++FEntries;
    FPreviousStart = *start;
    return std::pair{*start, *end};
  }

  // A duration added to a start already converted.
  std::optional<std::pair<int64_t, int64_t>> EntryLasting(double startSeconds, int64_t durationMs) {
    auto entry = Entry(startSeconds, startSeconds);
    if (entry) entry->second = entry->first + durationMs;
    return entry;
  }

 private:
  static std::optional<int64_t> ToMs(double seconds, int64_t rounds) {
    const double ms = std::nearbyint((seconds + 256.0 * static_cast<double>(rounds)) * 1000.0);
    if (!(ms >= 0 && ms <= 2147483647.0)) return std::nullopt;
    return static_cast<int64_t>(ms);
  }
  int64_t FRounds = 0;
  int64_t FEntries = 0;
  int64_t FPreviousStart = 0;
};

}  // namespace

extern const TSubtitleFormat kIAuthorScript{
    "I-Author Script",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return StartsCI(L, "BMPFILE:") || StartsCI(L, "TIME:") || StartsCI(L, "STARTTIME:");
    },
    // Each entry names the picture shown for it.
    [](TReadContext& c) {
      c.Lines.DeleteWhere([](sv L) {
        return Starts(L, "*") || (StartsCI(L, "TIME:") && !HasCI(L, "BMPFILE:") && !HasCI(L, "DISABLE_OGT"));
      });
      TWrappedSeconds clock;
      ForEachLine(c, [&](sv L, int32_t i) {
        const sv N = c.Line(i + 1), N2 = c.Line(i + 2);
        if (!StartsCI(L, "BMPFILE:") || !StartsCI(N, "STARTTIME:")) return;
        const auto start = Decimal(Trim(From(N, 11)));
        if (!start) return;
        std::optional<std::pair<int64_t, int64_t>> times;
        if (StartsCI(N2, "TIME:")) {
          const auto end = Decimal(Trim(Copy(N2, 6, Pos(N2, " "))));
          if (end) times = clock.Entry(*start, *end);
        } else {
          times = clock.EntryLasting(*start, 2000);
        }
        if (times) c.Store(times->first, times->second, std::string(Trim(From(L, 9))));
      });
    }};

extern const TSubtitleFormat kSubSonic{
    "SubSonic",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return !L.empty() && L[0] >= '0' && L[0] <= '9' && Has(L, " \\ ~:\\");
    },
    [](TReadContext& c) {
      TWrappedSeconds clock;
      ForEachLine(c, [&](sv L, int32_t i) {
        if (!Has(L, " \\ ~:\\")) return;
        const sv N = c.Line(i + 1);
        const auto start = Decimal(Trim(Copy(L, 3, Pos(L, "\\ ~:\\") - 3)));
        if (!start) return;
        std::optional<std::pair<int64_t, int64_t>> times;
        if (Has(N, " \\ ~:\\")) {
          times = clock.EntryLasting(*start, 2000);
        } else if (const auto end = Decimal(Trim(From(N, 3)))) {
          times = clock.Entry(*start, *end);
        }
        if (times) c.Store(times->first, times->second, std::string(After(L, " \\ ~:\\")));
      });
    }};

namespace {

// --- RealTime ---

// The quoted value after Attribute (ci), e.g. begin="0:00:01.0".
sv QuotedAttribute(sv L, sv attribute) {
  const size_t at = Find(L, attribute, 0, true);
  if (at == npos) return {};
  const size_t from = at + attribute.size();
  const size_t close = L.find('"', from);
  return close == npos ? L.substr(from) : L.substr(from, close - from);
}

// RealText seconds, "ss", "ss.f" or ".f", in milliseconds (fraction digits
// beyond the third are ignored).
std::optional<int64_t> RealTextSeconds(sv field) {
  const size_t point = field.find('.');
  const sv whole = field.substr(0, point);
  const sv fraction = point == npos ? sv{} : field.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  const auto seconds = whole.empty() ? std::optional<int32_t>(0) : Digits(whole) ? Int(whole) : std::nullopt;
  if (!seconds || (point != npos && !Digits(fraction))) return std::nullopt;
  std::string ms(fraction.substr(0, 3));
  ms.resize(3, '0');
  return int64_t{*seconds} * 1000 + IntOr(ms, 0);
}

// A RealText clock value: [[[days:]hours:]minutes:]seconds, with an optional
// "s" at the end ("3", "3.5", "1:20", "0:03:24.8"); -1 when it is not one.
int64_t RealTextTime(sv value) {
  if (value.ends_with('s')) value.remove_suffix(1);
  int64_t ms = 0;
  for (const int64_t unit : {1000, 60000, 3600000, 86400000}) {
    const size_t colon = value.rfind(':');
    const sv field = colon == npos ? value : value.substr(colon + 1);
    const auto count = Digits(field) ? Int(field) : std::nullopt;
    const auto part = unit == 1000 ? RealTextSeconds(field) : count ? std::optional(*count * unit) : std::nullopt;
    if (!part) return -1;
    ms += *part;
    if (colon == npos) return ms;
    value = value.substr(0, colon);
  }
  return -1;
}

int64_t RealTimeValue(sv L, sv attribute) { return RealTextTime(QuotedAttribute(L, attribute)); }

bool RealTimeLine(sv L) { return HasCI(L, "<time") && HasCI(L, "begin=\""); }

// An end, when given, must be a time too.
bool RealTimeEndValid(sv L) { return !HasCI(L, "end=\"") || RealTimeValue(L, "end=\"") >= 0; }

// "<br>" and "<br/>" break the line (one before the next <time> breaks nothing).
std::string RealTimeText(sv caption) {
  const std::string text = RemoveTags(ReplaceTags(Trim(caption), "<br", "\r\n"));
  return DecodeCharacterReferences(Trim(text));
}

// What follows the <window ...> tag of a line; "" without one.
sv AfterWindowTag(sv L) {
  const size_t at = Find(L, "<window", 0, true);
  return at == npos ? sv{} : After(L.substr(at), ">");
}

// The caption: after "<clear/>", or else after the <time> tag itself.
sv RealTimeCaption(sv L) {
  const int64_t clear = PosCI(L, "<clear/>");
  return clear > 0 ? From(L, clear + 8) : After(L, ">");
}

}  // namespace

// Most files give only begin=: a caption then lasts until the next one.
// Text in the window before the first <time> shows from the start.
extern const TSubtitleFormat kRealTime{
    "RealTime",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return RealTimeLine(L) && RealTimeValue(L, "begin=\"") >= 0 && RealTimeEndValid(L);
    },
    [](TReadContext& c) {
      Rebreak(c.Lines, [](sv s) { return BreakBefore(s, {"<time"}, true); });
      ForEachLine(c, [&](sv L, int32_t i) {
        const sv next = c.Line(i + 1);
        const int64_t nextBegin = RealTimeLine(next) ? RealTimeValue(next, "begin=\"") : -1;
        if (!RealTimeLine(L)) {
          if (nextBegin >= 0) c.Store(0, nextBegin, RealTimeText(AfterWindowTag(L)));
          return;
        }
        const int64_t start = RealTimeValue(L, "begin=\"");
        const int64_t end = HasCI(L, "end=\"") ? RealTimeValue(L, "end=\"") : nextBegin >= 0 ? nextBegin : start + 2000;
        if (start >= 0 && end >= 0) c.Store(start, end, RealTimeText(RealTimeCaption(L)));
      });
    }};

namespace {

// --- SAMI ---

// Comments: while the first "<!--" stands before the first "-->", that
// stretch goes.
std::string RemoveComments(sv s) {
  std::string out;
  size_t i = 0;
  for (;;) {
    const size_t open = s.find("<!--", i);
    const size_t close = s.find("-->", i);
    if (open == npos || close == npos || close < open) break;
    out.append(s.substr(i, open - i));
    i = close + 3;
  }
  out.append(s.substr(i));
  return out;
}

// One entry per line: each <SYNC> tag on a line of its own with its caption
// on the next line; paragraph tags go, a paragraph end breaks the line.
std::string RebreakSami(sv text) {
  const std::string s = RemoveComments(text);
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t close = s.find('>', i);
    if (close == npos) break;
    const size_t back = sv(s).substr(i, close - i).rfind('<');
    const size_t open = back == npos ? npos : i + back;
    if (open == npos) {
      out.append(s, i, close + 1 - i);
      i = close + 1;
      continue;
    }
    out.append(s, i, open - i);
    const sv tag = sv(s).substr(open, close + 1 - open);
    if (StartsCI(tag, "<sync start="))
      out.append("\r\n").append(tag).append("\r\n");
    else if (EqualsCI(tag, "</p>"))
      out.append(tag).append("\r\n");
    else if (!StartsCI(tag, "<p"))
      out.append(tag);
    i = close + 1;
  }
  out.append(s, std::min(i, s.size()));
  return out;
}

// The value of a "<SYNC Start=...>" line, unquoted.
sv SyncValue(sv L) {
  const int64_t equals = Pos(L, "=");
  const sv value = Trim(Copy(L, equals + 1, Pos(L, ">") - equals - 1));
  return Has(value, "\"") ? Trim(Field(value, '"', 2)) : value;
}

std::string SamiText(sv L) {
  const std::string text = RemoveTags(Trim(ReplaceTags(L, "<br", "\r\n")));
  return std::string(Trim(DecodeCharacterReferences(text)));
}

bool SyncLine(sv L) { return StartsCI(L, "<sync start="); }

}  // namespace

// A caption shows until the next <SYNC>, whether that one clears the screen
// (<P>&nbsp;</P>) or brings the next caption.
extern const TSubtitleFormat kSami{
    "SAMI Captioning",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return HasCI(L, "<SAMI>") || HasCI(L, "</SAMI>") || HasCI(L, "<SYNC START=");
    },
    [](TReadContext& c) {
      Rebreak(c.Lines, RebreakSami);
      int32_t next = 0;
      for (int32_t j = 0; j + 1 < c.Count(); ++j) {
        const sv L = c.Line(j);
        if (!SyncLine(L) || Pos(L, ">") <= 13) continue;
        const sv value = SyncValue(L);
        const auto start = Digits(value) ? Int(value) : std::optional<int32_t>(0);
        next = std::max(next, j + 1);
        while (next < c.Count() && !SyncLine(c.Line(next))) ++next;
        const sv nextValue = next < c.Count() ? SyncValue(c.Line(next)) : sv{};
        const auto end = Digits(nextValue) ? Int(nextValue) : std::nullopt;
        if (!start || (Digits(nextValue) && !end)) continue;
        c.Store(*start, end ? int64_t{*end} : int64_t{*start} + 2000, SamiText(c.Line(j + 1)));
      }
    }};

namespace {

// --- TMPlayer ---

// One TMPlayer line shape: where the clock is and where the text starts.
struct TTmShape {
  int ClockWidth;   // 8 for "hh:mm:ss", 7 for "h:mm:ss"
  int64_t TextAt;
};

int32_t TmClock(sv L, int width) {
  const sv clock = Col(L, 1, width);
  return Matches(clock, width == 8 ? "hh:mm:ss" : "h:mm:ss") ? T(clock) : -1;
}

// Shapes 2 to 5: "hh:mm:ss:text", "h:mm:ss:text", "hh:mm:ss=text", "h:mm:ss=text".
std::optional<TTmShape> TmShape(sv L) {
  const int64_t colons = Count(L, ":");
  const int64_t colon = Pos(L, ":");
  if (colons > 2 && colon == 3 && TmClock(L, 8) >= 0) return TTmShape{8, 10};
  if (colons > 2 && colon == 2 && TmClock(L, 7) >= 0) return TTmShape{7, 9};
  if (colons > 1 && colon == 3 && Pos(L, "=") == 9 && TmClock(L, 8) >= 0) return TTmShape{8, 10};
  if (colons >= 2 && colon == 2 && TmClock(L, 7) >= 0) return TTmShape{7, 9};
  return std::nullopt;
}

// Shape 1: "hh:mm:ss,1=text" with an optional second line "hh:mm:ss,2=text".
bool TmNumberedLine(sv L) {
  return Count(L, ":") >= 2 && Pos(L, ",") == 9 && Pos(L, "=") == 11 && TmClock(L, 8) >= 0;
}

void ReadTmNumbered(TReadContext& c, sv L, int32_t i) {
  if (Col(L, 9, 10) != ",1") return;
  const int32_t start = TmClock(L, 8);
  const sv N = c.Line(i + 1), N2 = c.Line(i + 2);
  const int64_t end = TmClock(N2, 8) >= 0 && Col(N2, 9, 10) == ",1" ? TmClock(N2, 8) : int64_t{start} + 2000;
  std::string text(From(L, 12));
  if (Col(N, 1, 8) == Col(L, 1, 8) && Col(N, 9, 10) == ",2" && !From(N, 12).empty()) text.append("\r\n").append(From(N, 12));
  c.Store(start, end, std::move(text));
}

}  // namespace

extern const TSubtitleFormat kTmPlayer{
    "TMPlayer",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      if (Has(L, "NTP")) return false;
      const int64_t colon = Pos(L, ":");
      return (Count(L, ":") > 1 && Pos(L, ",") == 9 && Pos(L, "=") == 11 && Matches(Col(L, 1, 10), "hh:mm:ss,1")) ||
             (Count(Col(L, 1, 9), ":") == 3 && colon == 3 && Matches(Col(L, 1, 8), "hh:mm:ss")) ||
             (Count(Col(L, 1, 8), ":") == 3 && colon == 2 && Matches(Col(L, 1, 7), "h:mm:ss")) ||
             (Count(Col(L, 1, 9), ":") == 2 && colon == 3 && Pos(L, "=") == 9 && Matches(Col(L, 1, 8), "hh:mm:ss")) ||
             (Count(L, ":") > 1 && colon == 2 && Pos(L, "=") == 8 && Matches(Col(L, 1, 7), "h:mm:ss"));
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t i) {
        if (TmNumberedLine(L)) return ReadTmNumbered(c, L, i);
        const auto shape = TmShape(L);
        if (!shape) return;
        const int32_t start = TmClock(L, shape->ClockWidth);
        const int32_t next = TmClock(c.Line(i + 1), shape->ClockWidth);
        c.Store(start, next >= 0 ? next : int64_t{start} + 2000, Breaks(From(L, shape->TextAt), "|"));
      });
    }};

}  // namespace qx
