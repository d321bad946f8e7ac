// Formats that count frames, tenths or centiseconds in braces, brackets or
// comma fields, and MPSub's relative seconds.

#include <cmath>

#include "SubtitleReaders.h"

namespace qx {

using namespace subs;

extern const TSubtitleFormat kKaraokeVkt{
    "Karaoke Lyrics VKT",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Col(L, 1, 1) == "{" && Digits(Col(L, 2, 6)) && Col(L, 7, 7) == " " && L.back() == '}';
    },
    // Times count hundredths of a second; an entry ends where the next begins.
    [](TReadContext& c) {
      auto centiseconds = [](sv s) { return Starts(s, "{") ? Int(Copy(s, 2, Pos(s, " ") - 2)) : std::nullopt; };
      ForEachLine(c, [&](sv L, int32_t i) {
        const auto v = centiseconds(L);
        const sv N = c.Line(i + 1);
        const auto next = centiseconds(N);
        if (!v || (Starts(N, "{") && !next)) return;
        const int64_t start = int64_t{*v} * 10;
        const size_t close = L.rfind('}');  // the text runs from the first space to the last "}"
        const sv text = close == npos ? sv{} : Col(L, Pos(L, " ") + 1, static_cast<int64_t>(close));
        c.Store(start, next ? int64_t{*next} * 10 : start + 2000, std::string(text));
      });
    }};

namespace {

bool MicroDvdLine(sv L) { return Starts(L, "{") && Count(L, "{") > 1 && Count(L, "}") > 1; }

}  // namespace

extern const TSubtitleFormat kMicroDvd{
    "MicroDVD",
    [](const TSubtitleFile& f, int32_t i) {
      const TProbeLines p(f, i);
      if (!MicroDvdLine(p.L)) return false;
      const sv startField = FirstGroup(p.L, '{', '}'), endField = SecondGroup(p.L, '{', '}');
      const bool startOk = Digits(startField) || (startField.empty() && i > 0 && Digits(SecondGroup(f.Line(i - 1), '{', '}')));
      const bool endOk = Digits(endField) || (endField.empty() && Digits(FirstGroup(p.N, '{', '}')));
      return startOk && endOk;
    },
    // A "{1}{1}rate" line states the rate the file was timed at; it counts for
    // the lines after it when the caller gave none.
    [](TReadContext& c) {
      double rate = c.FrameRate;
      auto frames = [&](sv field) { return FramesToTime(rate, IntOr(field, 0)); };
      ForEachLine(c, [&](sv L, int32_t i) {
        if (Col(L, 1, 6) == "{1}{1}") {
          const sv stated = From(L, 7);
          const auto value = IsDigits(stated, ".") ? Decimal(stated) : std::nullopt;
          if (!c.RateGiven && value && *value > 0) rate = *value;
          return;
        }
        if (!MicroDvdLine(L) || Pos(L, "}") <= 1) return;
        const sv endField = SecondGroup(L, '{', '}');
        int64_t start = frames(FirstGroup(L, '{', '}'));
        int64_t end = Digits(endField) ? frames(endField) : start + 2000;
        // Empty or zero fields borrow from the neighbours.
        if (start == 0 && i > 0) start = std::max<int64_t>(frames(SecondGroup(c.Line(i - 1), '{', '}')), 0);
        if (end == 0 && i < c.Count() - 1) end = std::max<int64_t>(frames(FirstGroup(c.Line(i + 1), '{', '}')), 0);
        c.Store(start, end, RemoveLineStyleMarkers(RemoveBraceGroups(Breaks(AfterSecond(L, '}'), "|"))));
      });
    }};

extern const TSubtitleFormat kMPlayer{
    "MPlayer",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Digits(Before(L, ",")) && Digits(Field(L, ',', 2)) && !Digits(ReplaceText(L, ",", "", false, true)) &&
             Count(L, ",") > 2;
    },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        if (!Digits(Before(L, ",")) || !Digits(Field(L, ',', 2))) return;
        const auto first = Int(Before(L, ",")), second = Int(Field(L, ',', 2));
        if (first && second)
          c.Store(FramesToTime(c.FrameRate, *first), FramesToTime(c.FrameRate, *second), Breaks(AfterNth(L, ',', 3), "|"));
      });
    }};

namespace {

// A signed count of tenths of a second: files shifted earlier than the
// media's start hold negative ones.
std::optional<int32_t> Tenths(sv field) {
  return Digits(Starts(field, "-") ? field.substr(1) : field) ? Int(field) : std::nullopt;
}

}  // namespace

extern const TSubtitleFormat kMPlayer2{
    "MPlayer2",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return Starts(L, "[") && Count(L, "[") > 1 && Digits(Copy(L, 2, Pos(L, "]") - 2)) && Digits(SecondGroup(L, '[', ']'));
    },
    // Display lines may start with the style markers "/", "\\" and "_".
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        if (!Starts(L, "[") || Count(L, "[") <= 1 || Count(L, "]") <= 1) return;
        const sv endField = SecondGroup(L, '[', ']');
        const auto tenths = Tenths(Copy(L, 2, Pos(L, "]") - 2));
        const auto endTenths = Tenths(endField);
        if (!tenths || (!endField.empty() && !endTenths)) return;
        const int64_t start = int64_t{*tenths} * 100;
        c.Store(start, endTenths ? int64_t{*endTenths} * 100 : start + 2000,
                RemoveLineStyleMarkers(Breaks(AfterSecond(L, ']'), "|")));
      });
    }};

namespace {

// An MPSub number: every character that is not a digit acts as the decimal
// point; -1 when the result is not a number.
double MpSubNumber(sv s) {
  std::string text(s);
  for (char& ch : text)
    if (ch < '0' || ch > '9') ch = '.';
  if (!Digits(ReplaceText(text, ".", "", false, true)) || Count(text, ".") > 1) return -1;
  return static_cast<float>(Decimal(text).value_or(-1));
}

// A timing line holds two numbers: the wait after the previous entry and the
// duration. A text line may start with a number ("1994 Courtney Love.").
bool MpSubTiming(sv L) { return MpSubNumber(Before(L, " ")) > -1 && MpSubNumber(After(L, " ")) > -1; }

// "FORMAT=TIME" counts seconds; "FORMAT=25" counts frames at that rate.
// Nothing when the line is no such header.
std::optional<double> MpSubUnitMs(sv L) {
  if (!StartsCI(L, "FORMAT=")) return std::nullopt;
  const sv unit = Trim(From(L, 8));
  if (EqualsCI(unit, "TIME")) return 1000.0;
  const auto rate = IsDigits(unit, ".") ? Decimal(unit) : std::nullopt;
  return rate && *rate > 0 ? std::optional(1000.0 / *rate) : std::nullopt;
}

int64_t Milliseconds(double ms) { return static_cast<int64_t>(std::nearbyint(ms)); }

}  // namespace

// Each time is relative to the end of the previous entry; the sum is kept in
// the file's unit, so rounding does not add up over a long file.
extern const TSubtitleFormat kMpSub{
    "MPSub",
    [](const TSubtitleFile& f, int32_t i) {
      const sv L = f.Line(i);
      return IsDigits(Before(L, " "), ",.") && IsDigits(After(L, " "), ",.");
    },
    [](TReadContext& c) {
      double unitMs = 1000;
      double previousEnd = 0;
      ForEachLine(c, [&](sv L, int32_t i) {
        if (const auto unit = MpSubUnitMs(L)) unitMs = *unit;
        const double a = MpSubNumber(Before(L, " ")), b = MpSubNumber(After(L, " "));
        // A step of more than a day is no subtitle timing (and would not fit).
        if (a <= -1 || b <= -1 || a * unitMs > 864e5 || b * unitMs > 864e5) return;
        const double start = previousEnd + a;
        previousEnd = start + b;
        int32_t stop = 0;
        c.Store(Milliseconds(start * unitMs), Milliseconds(previousEnd * unitMs),
                c.CollectToEnd(i + 1, [](sv n) { return MpSubTiming(n); }, stop));
      });
    }};

namespace {

bool PhoenixLine(sv L) {
  const int64_t quote = Pos(L, "\"");
  return Digits(Before(L, ",")) && quote > 0 && Count(Col(L, 1, quote - 1), ",") == 2 && Count(L, "\"") > 1;
}

}  // namespace

extern const TSubtitleFormat kPhoenixJapanimation{
    "Phoenix Japanimation Society",
    [](const TSubtitleFile& f, int32_t i) { return PhoenixLine(f.Line(i)); },
    [](TReadContext& c) {
      ForEachLine(c, [&](sv L, int32_t) {
        if (!PhoenixLine(L)) return;
        const auto first = Int(Before(L, ",")), second = Int(Trim(Field(L, ',', 2)));
        if (!first || !second) return;
        const int64_t quote = Pos(L, "\"");
        const std::string text = Breaks(Col(L, quote + 1, static_cast<int64_t>(L.size()) - 1), "|");
        c.Store(FramesToTime(c.FrameRate, *first), FramesToTime(c.FrameRate, *second), text);
      });
    }};

}  // namespace qx
