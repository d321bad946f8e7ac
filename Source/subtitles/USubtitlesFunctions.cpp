/*
 * Converts time texts and frame counts to milliseconds and does the searching, replacing and
 * markup stripping on subtitle text. StringToTime is the centre of the time half:
 * MatchTimeTemplate and FrameTimeToTime first let it judge the text and only then look at layout
 * or frames. Sums are made in 64 bits and checked or clamped before they are narrowed. RemoveRTF
 * chains three passes whose order matters. The functions share no state.
 */
#include "USubtitlesFunctions.h"

#include <array>
#include <cmath>
#include <limits>

#include "SubtitleText.h"
#include "QXTextEncoding.h"

namespace qx {

namespace {

bool IsTimeSeparator(char c) { return c == ',' || c == '.' || c == ':' || c == ';'; }

// A whole field as a number; empty, malformed or too large counts 0.
int64_t FieldValue(std::string_view field) { return subs::IntOr(field, 0); }

// A fraction field: shorter than three digits it is padded on the right
// ("5" is 500 ms), longer it counts whole.
int64_t FractionValue(std::string_view field) {
  // The padding counts characters, not the value: "05" is 5 and becomes 50 ms, while "1234" stays
  // 1234 ms.
  int64_t value = FieldValue(field);
  for (size_t digits = field.size(); digits < 3; ++digits) value *= 10;
  return value;
}

bool ValidRate(double rate) { return std::isfinite(rate) && rate > 0; }

int32_t ClampToInt32(long double value) {
  constexpr auto lo = static_cast<long double>(std::numeric_limits<int32_t>::min());
  constexpr auto hi = static_cast<long double>(std::numeric_limits<int32_t>::max());
  // The negated test also catches NaN, which fails every comparison and would otherwise reach the
  // cast.
  if (!(value >= lo)) return std::numeric_limits<int32_t>::min();
  if (value > hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t FramesToTime(double frameRate, int64_t frames) {
  const long double rate = ValidRate(frameRate) ? frameRate : kDefaultSubtitleFrameRate;
  // At the default rate 24 frames last 1001.001 ms, which gives 1001.
  return ClampToInt32(std::nearbyint(static_cast<long double>(frames) / rate * 1000.0L));
}

// The number of separators decides what the fields mean. Without minutesFirst "01:02:03" is
// 3723000 and "01:02:03,5" is 3723500; with it "01:02:03" is one minute, two seconds and the
// fraction "03", which makes 62030. With a single separator just the field before it counts.
int32_t StringToTime(std::string_view text, bool minutesFirst) {
  if (text.empty()) return -1;
  std::array<size_t, 4> seps{};  // the first three are used
  int separators = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsTimeSeparator(c)) {
      if (separators < 3) seps[static_cast<size_t>(separators)] = i;
      ++separators;
    } else if (c < '0' || c > '9') {
      return -1;
    }
  }
  // A bare number is not a time, nor is a text that starts or ends with a separator. Two
  // separators side by side are accepted, and the empty field between them counts 0.
  if (separators == 0 || IsTimeSeparator(text.front()) || IsTimeSeparator(text.back())) return -1;

  auto field = [&](int k) -> std::string_view {  // k = 0..3
    const size_t begin = k == 0 ? 0 : seps[static_cast<size_t>(k - 1)] + 1;
    // Separators after the third do not split: the last field runs to the end of the text, and
    // with a separator inside it is malformed and counts 0.
    const size_t end = k < std::min(separators, 3) ? seps[static_cast<size_t>(k)] : text.size();
    return text.substr(begin, end - begin);
  };
  int64_t hours = 0, minutes = 0, seconds = 0, ms = 0;
  if (separators == 1) {
    (minutesFirst ? minutes : hours) = FieldValue(field(0));
  } else if (separators == 2) {
    if (minutesFirst) {
      minutes = FieldValue(field(0));
      seconds = FieldValue(field(1));
      ms = FractionValue(field(2));
    } else {
      hours = FieldValue(field(0));
      minutes = FieldValue(field(1));
      seconds = FieldValue(field(2));
    }
  } else {
    if (minutesFirst) {
      minutes = FieldValue(field(0));
    } else {
      hours = FieldValue(field(0));
      minutes = FieldValue(field(1));
    }
    seconds = FieldValue(field(2));
    ms = FractionValue(field(3));
  }
  const int64_t total = hours * 3600000 + minutes * 60000 + seconds * 1000 + ms;
  // The largest time that fits is "596:31:23,647", exactly 2147483647 ms; one millisecond more
  // gives -1.
  return total <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(total) : -1;
}

bool MatchTimeTemplate(std::string_view text, std::string_view tmpl) {
  // Equal lengths plus the first position and count of each separator are compared, not the later
  // positions, so "01:2:003,456" also fits "hh:mm:ss,zzz".
  if (text.size() != tmpl.size() || StringToTime(text, false) < 0) return false;
  for (const char sep : {':', '.', ','}) {
    if (text.find(sep) != tmpl.find(sep)) return false;
    const std::string_view s(&sep, 1);
    if (CountOccurrences(s, text, true) != CountOccurrences(s, tmpl, true)) return false;
  }
  return true;
}

int32_t FrameTimeToTime(std::string_view text, double frameRate) {
  if (StringToTime(text, false) < 0) return -1;
  // Columns count from 1 and include both ends: 1 to 8 hold the clock, 9 its separator, 10 and 11
  // the frames. At 24 frames a second "00:00:10:12" is 10000 + 500 = 10500.
  const int32_t clock = StringToTime(subs::Col(text, 1, 8), false);
  if (clock < 0) return -1;
  const int64_t total = int64_t{clock} + FramesToTime(frameRate, subs::IntOr(subs::Col(text, 10, 11), 0));
  return total <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(total) : -1;
}

bool IsDigits(std::string_view text, std::string_view extra) {
  if (text.empty()) return false;
  for (const char c : text)
    if ((c < '0' || c > '9') && extra.find(c) == std::string_view::npos) return false;
  return true;
}

int32_t CountOccurrences(std::string_view sub, std::string_view text, bool caseSensitive) {
  // An empty sub has no length to step over, so the scan below could not advance.
  if (sub.empty() || text.empty()) return 0;
  int32_t count = 0;
  size_t at = subs::Find(text, sub, 0, !caseSensitive);
  while (at != std::string_view::npos) {
    ++count;
    at = subs::Find(text, sub, at + sub.size(), !caseSensitive);
  }
  return count;
}

std::string ReplaceText(std::string_view text, std::string_view old, std::string_view replacement,
                        bool ignoreCase, bool replaceAll) {
  if (text.empty() || old.empty() || old.size() > text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  size_t at = subs::Find(text, old, 0, ignoreCase);
  while (at != std::string_view::npos) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // The search resumes in the source text behind the match, so the replacement is never searched
    // itself: "a" to "aa" turns "aba" into "aabaa" and ends.
    from = at + old.size();
    if (!replaceAll) break;
    at = subs::Find(text, old, from, ignoreCase);
  }
  out.append(text.substr(from));
  return out;
}

namespace {

// Brace groups: while both braces remain, a "}" before the first "{" goes
// alone, else the first "{" through the first "}" goes. Done in one pass: what
// is already kept never holds a brace.
std::string RemoveRtfGroups(std::string_view text) {
  std::string out;
  // The position of the last "{" tells in one comparison whether an opening brace still follows a
  // stray "}". "a}b{c}d" gives "abd". Groups do not nest: "{a{b}c}d" loses "{a{b}" and keeps
  // "c}d", as no "{" is left after that.
  const size_t lastOpen = text.rfind('{');
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '}' && lastOpen != std::string_view::npos && lastOpen > i) {
      ++i;
    } else if (c == '{') {
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) break;
      i = close + 1;
    } else if (c == '}') {
      break;
    } else {
      out += c;
      ++i;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // A character that is no hex digit counts 0 instead of failing the escape.
  return 0;
}

// \'hh escapes name a Windows-1252 byte; code 0 is dropped rather than
// putting a NUL into the text.
std::string DecodeRtfEscapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // All four characters must be present; a cut-off escape is copied as it stands. "\'e9" is 14 *
    // 16 + 9 = 233, which decodes to "é".
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == '\'') {
      const int code = HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]);
      if (code != 0) out += Windows1252ToUTF8(std::string(1, static_cast<char>(code)));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Control words: from each "\" through the next space, as long as a space follows.
std::string RemoveRtfControlWords(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t slash = text.find('\\', i);
    if (slash == std::string_view::npos) break;
    // Control words with no space between them go together: "\fs20\b Hi" becomes "Hi". A last word
    // without a space after it stays in the text.
    const size_t space = text.find(' ', slash);
    if (space == std::string_view::npos) break;
    out.append(text.substr(i, slash - i));
    i = space + 1;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

}  // namespace

std::string RemoveRTF(std::string_view text) {
  // Groups go first so that a brace decoded from an escape is not taken for markup. Escapes are
  // decoded before control words go, because "caf\'e9 noir" would otherwise lose everything from
  // the backslash through the space.
  return RemoveRtfControlWords(DecodeRtfEscapes(RemoveRtfGroups(text)));
}

std::string CollapseTabs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\t' || out.empty() || out.back() != '\t') out += c;
  return out;
}

}  // namespace qx
