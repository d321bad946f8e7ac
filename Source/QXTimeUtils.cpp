/*
 * Converts between millisecond counts and the texts shown for them, and writes the current local
 * time. FormatTime replaces the letters of a format from the largest unit down, while ParseTime
 * goes the other way by the position of the fields. NowText scans its format separately, because
 * there the meaning of m depends on what came before. Only NowText depends on anything but its
 * arguments: the system clock and the time zone.
 */
#include "QXTimeUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace qx {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

size_t CountLetter(std::string_view text, char letter) {
  size_t n = 0;
  for (char c : text)
    if (Lower(c) == letter) ++n;
  return n;
}

// The width is a minimum: 7 with two digits gives "07", 125 stays "125".
std::string Padded(int64_t value, size_t digits) {
  std::string text = std::to_string(value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

// Replaces every run of exactly `count` letters (case ignored) by `with`,
// scanning left to right without overlapping.
std::string ReplaceLetters(const std::string& text, char letter, size_t count, const std::string& with) {
  // The count must be above 0, or i would never advance; FormatTime calls this only after finding
  // at least one letter.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = 0;
    while (j < count && i + j < text.size() && Lower(text[i + j]) == letter) ++j;
    if (j == count) {
      out += with;
      i += count;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool IsSeparator(char c) { return c == ',' || c == '.' || c == ':'; }

// A field is a 32-bit number, as integer conversion reads it; larger ones are
// unreadable (0), which also keeps the sum of the fields far from overflow.
int64_t FieldValue(std::string_view field, bool milliseconds) {
  std::string digits(field);
  // Digits after the separator are a decimal fraction, so ".5" means 500 ms and ".05" means 50 ms.
  if (milliseconds && digits.size() < 3) digits.append(3 - digits.size(), '0');
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An empty field, left by two separators in a row, fails to convert and counts as 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

}  // namespace

std::string FormatTime(int64_t ms, std::string_view format) {
  if (ms < 0) return "-" + FormatTime(-ms, format);
  int64_t h = ms / 3600000;
  int64_t m = (ms - h * 3600000) / 60000;
  int64_t s = (ms - h * 3600000 - m * 60000) / 1000;
  const int64_t z = ms % 1000;

  // A shortcut for this format; the steps below would give the same text.
  if (format == "hh:mm:ss") return Padded(h, 2) + ":" + Padded(m, 2) + ":" + Padded(s, 2);

  std::string text(format);
  // Units must go from large to small, as each missing one is carried into the next. For 3725000
  // ms, h, m and s are 1, 2 and 5: "m:ss" makes m 62 and gives "62:05", while "s" alone gives
  // 3725. Inserted digits cannot match a later letter.
  if (const size_t n = CountLetter(text, 'h'); n > 0)
    text = ReplaceLetters(text, 'h', n, Padded(h, n));
  else
    m += h * 60;
  if (const size_t n = CountLetter(text, 'm'); n > 0)
    text = ReplaceLetters(text, 'm', n, Padded(m, n));
  else
    s += m * 60;
  if (const size_t n = CountLetter(text, 's'); n > 0) text = ReplaceLetters(text, 's', n, Padded(s, n));
  if (const size_t n = CountLetter(text, 'z'); n > 0) {
    size_t first = 0;
    while (Lower(text[first]) != 'z') ++first;
    // Digits are cut, not rounded: 678 ms gives "67" for zz, and more than three letters still
    // give three digits.
    const std::string digits = Padded(z, 3).substr(0, n);
    text = ReplaceLetters(text, 'z', n, digits);
    // Whatever the format has after the fraction is dropped.
    text.resize(std::min(text.size(), first + digits.size()));
  }
  return text;
}

int64_t ParseTime(std::string_view text, bool minutesFirst) {
  if (text.empty() || IsSeparator(text.front()) || IsSeparator(text.back())) return 0;
  std::string_view fields[4];
  size_t count = 0, start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (!IsSeparator(c)) return 0;
    if (count < 3) {
      fields[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  // A number without a separator is not taken as a time.
  if (count == 0) return 0;
  fields[count++] = text.substr(start);

  int64_t hours = 0, minutes = 0, seconds = 0, millis = 0;
  // The three separators are interchangeable, so only position gives a field its unit: "3:25" is
  // 12300000 ms here, but 205000 ms with minutes first.
  if (!minutesFirst) {
    hours = FieldValue(fields[0], false);
    minutes = FieldValue(fields[1], false);
    if (count >= 3) seconds = FieldValue(fields[2], false);
    if (count == 4) millis = FieldValue(fields[3], true);
  } else {
    minutes = FieldValue(fields[0], false);
    if (count == 2) seconds = FieldValue(fields[1], false);
    if (count == 3) {
      seconds = FieldValue(fields[1], false);
      millis = FieldValue(fields[2], true);
    }
    if (count == 4) {
      seconds = FieldValue(fields[2], false);
      millis = FieldValue(fields[3], true);
    }
  }
  // Fields are not limited to 59, so "90:00" with minutes first gives 5400000.
  return hours * 3600000 + minutes * 60000 + seconds * 1000 + millis;
}

int64_t ScaledRate(int64_t ms, double factor) {
  // In the default rounding mode halves go to the even number: 500 ms at 25 is 12.5 and gives 12.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0 * factor));
}

int64_t PerThousand(double a, double b) {
  // Written as a negation so that NaN is caught as well as zero and negative rates.
  if (!(a > 0)) return 0;
  return static_cast<int64_t>(std::nearbyint(b / a * 1000.0));
}

std::string NowText(std::string_view format) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  // Fills our own tm, where localtime would share one static result between threads.
  localtime_r(&seconds, &local);

  std::string out;
  bool afterHour = false;
  size_t i = 0;
  while (i < format.size()) {
    const char c = Lower(format[i]);
    size_t run = 1;
    while (i + run < format.size() && Lower(format[i + run]) == c) ++run;
    std::string piece;
    bool wasHour = false;
    switch (c) {
      case 'y': piece = run >= 4 ? Padded(local.tm_year + 1900, 4) : Padded((local.tm_year + 1900) % 100, 2); break;
      // In "hh:mm:ss, dd/mm/yyyy" the first mm follows the hour and gives minutes, then clears the
      // flag, so the second gives the month. tm_mon counts from 0.
      case 'm': piece = Padded(afterHour ? local.tm_min : local.tm_mon + 1, run >= 2 ? 2 : 1); break;
      case 'd': piece = Padded(local.tm_mday, run >= 2 ? 2 : 1); break;
      case 'h': piece = Padded(local.tm_hour, run >= 2 ? 2 : 1); wasHour = true; break;
      case 'n': piece = Padded(local.tm_min, run >= 2 ? 2 : 1); break;
      case 's': piece = Padded(local.tm_sec, run >= 2 ? 2 : 1); break;
      case 'z': piece = Padded(now.tv_usec / 1000, 3); break;
      // Copied from format rather than from c, which is lowercased.
      default: piece = std::string(format.substr(i, run)); break;
    }
    out += piece;
    // An hour token makes the next m-run minutes, across separators only.
    if (wasHour) afterHour = true;
    else if (c == 'm' || c == 'd' || c == 'y') afterHour = false;
    i += run;
  }
  return out;
}

}  // namespace qx
