/*
 * Turns the raw bytes of a text file into UTF-8. DecodeTextFile chooses the path: a byte-order
 * mark selects UTF-8 or one of the two UTF-16 byte orders, and without one the bytes must pass
 * IsValidUtf8 to be kept. Bytes that fail this check are read whole as Windows-1252, which has a
 * result for each byte value, so decoding does not report failure. Both converters write their
 * non-ASCII output through AppendUtf8, the one place where code points are encoded.
 */
#include "TextDecoding.h"

#include <cstdint>

namespace qx {

namespace {

// Windows-1252 code points for the bytes 0x80 to 0x9F. The five bytes the code
// page leaves undefined map to the C1 controls of the same value, as the
// platform's own conversion does.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  // A two-byte unit needs at most three bytes of UTF-8 and a four-byte pair needs four, so this
  // size is enough.
  out.reserve(bytes.size() * 3 / 2);
  auto unit = [&](size_t i) -> char16_t {
    // The casts matter where char is signed: a byte from 0x80 up would become negative and spoil
    // the combined unit.
    const auto a = static_cast<uint8_t>(bytes[i]);
    const auto b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  // Integer division drops an odd last byte, so unit never reads past the end.
  const size_t units = bytes.size() / 2;
  for (size_t k = 0; k < units; ++k) {
    const char16_t u = unit(2 * k);
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < units) {
      const char16_t low = unit(2 * (k + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        // Each surrogate carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The extra ++k then steps over the low half.
        AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate turns into U+FFFD there
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    // Lead bytes C0 and C1 could only start overlong forms, and bytes from F5 up only values above
    // 0x10FFFF, so both end in the final else, as does a continuation byte with no lead.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A character cut off at the end makes the whole text invalid; the test also keeps the loop
    // below inside the view.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 would be an overlong zero, ED A0 80
    // the surrogate 0xD800, and F4 90 80 80 the value 0x110000.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += len;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above 0x10FFFF have no UTF-8 form, so replacing them first keeps the
  // output valid for any input. As an example of the encoding, 0x20AC takes the three-byte branch
  // and gives E2 82 AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    // Bytes below 0x80 are ASCII and those from 0xA0 up equal their code points; only the 32
    // values between need the table, where 0x80 gives 0x20AC.
    if (c < 0x80)
      out += ch;
    else if (c < 0xA0)
      AppendUtf8(out, kWindows1252High[c - 0x80]);
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::string DecodeTextFile(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    // The mark does not prove the rest: one malformed sequence sends all the remaining bytes
    // through Windows-1252.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
  }
  if (StartsWith(bytes, "\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
  return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace qx
