/*
 * Turns bytes of unknown encoding into UTF-8. DecodeText chooses the path: a byte-order mark
 * first, then a check of the whole text, and only if that fails the line-by-line reading of
 * MixedLinesToUTF8. NextCodePoint is the strict decoder behind IsValidUTF8, and the converters
 * write their characters through AppendUTF8. RepairC1Controls stands apart and expects text that
 * is already UTF-8. Nothing is kept between calls.
 */
#include "QXTextEncoding.h"

#include <cstring>

namespace qx {

namespace {

// 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The loop needs two bytes per unit, so an odd byte at the end is dropped.
std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian) {
  std::string result;
  result.reserve(bytes.size());
  auto unitAt = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A pair carries ten bits in each half above 0x10000: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        AppendUTF8(result, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner has no UTF-8 form and becomes U+FFFD; the unit after it is
    // then read on its own.
    AppendUTF8(result, unit >= 0xD800 && unit <= 0xDFFF ? ReplacementCharacter : unit);
  }
  return result;
}

}  // namespace

// The caller must pass pos < text.size(), since the lead byte is read unchecked. codePoint is
// written only on success.
bool NextCodePoint(std::string_view text, size_t& pos, uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length = 1;
  uint32_t value = lead;
  uint32_t minimum = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards would exceed 0x10FFFF, so they fall
  // through to the failing branch with the stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else if (lead >= 0x80) {
    ++pos;
    return false;
  }
  if (pos + length > text.size()) {
    ++pos;
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(c)) {
      ++pos;
      return false;
    }
    value = value << 6 | (c & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the minimum of
  // 0x800, and ED A0 80 to the surrogate 0xD800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  codePoint = value;
  return true;
}

bool IsValidUTF8(std::string_view text) {
  size_t pos = 0;
  uint32_t codePoint = 0;
  while (pos < text.size()) {
    // Runs of ASCII, the bulk of most lists, eight bytes at a time.
    uint64_t block = 0;
    // The mask tests the top bit of all eight bytes at once, so byte order does not matter; memcpy
    // avoids an unaligned read.
    if (pos + 8 <= text.size() && (std::memcpy(&block, text.data() + pos, 8), (block & 0x8080808080808080u) == 0)) {
      pos += 8;
    } else if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
    } else if (!NextCodePoint(text, pos, codePoint)) {
      return false;
    }
  }
  return true;
}

// Does not check c, so callers must keep surrogates and values above 0x10FFFF out. 0x20AC takes
// the three-byte branch and gives E2 82 AC.
void AppendUTF8(std::string& text, uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

uint32_t Windows1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

std::string Windows1252ToUTF8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) AppendUTF8(result, Windows1252ToUnicode(static_cast<unsigned char>(c)));
  return result;
}

std::string MixedLinesToUTF8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size() + bytes.size() / 8);
  size_t start = 0;
  while (start < bytes.size()) {
    // The line end stays with its line. CR LF is cut between the two, leaving a line of LF alone
    // that is valid and copied, so line ends survive unchanged.
    size_t end = bytes.find_first_of("\r\n", start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(start, end - start);
    if (IsValidUTF8(line)) result += line;
    else result += Windows1252ToUTF8(line);
    start = end;
  }
  return result;
}

std::string DecodeText(std::string_view bytes) {
  // Only the mark is removed here; the rest is still checked, because a marked file may hold 8-bit
  // lines too.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE")) return UTF16ToUTF8(bytes.substr(2), false);
  else if (bytes.starts_with("\xFE\xFF")) return UTF16ToUTF8(bytes.substr(2), true);
  if (IsValidUTF8(bytes)) return std::string(bytes);
  return MixedLinesToUTF8(bytes);
}

std::string RepairC1Controls(std::string_view text) {
  if (text.find('\xC2') == std::string_view::npos) return std::string(text);
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // These code points are C2 80 to C2 9F in UTF-8, and C2 is never a continuation byte, so no
    // character is matched midway. C2 93 becomes U+201C, written as E2 80 9C.
    if (text[i] == '\xC2' && next >= 0x80 && next <= 0x9F) {
      AppendUTF8(result, Windows1252ToUnicode(next));
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace qx
