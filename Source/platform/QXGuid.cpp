/*
 * Converts 16-byte identifiers to and from text and derives new ones from names, wave-format tags
 * and four-character codes. Parsing moves one shared position through the text, and the first
 * mismatch ends it with no result. Name-based identifiers come from a SHA-1 digest read in network
 * byte order, while media subtypes put a 32-bit value in front of a fixed tail. The functions keep
 * no state between calls.
 */
#include "QXGuid.h"

#include <glib.h>

#include <cstdio>

namespace qx {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads Count hexadecimal digits from Text at Pos into Value.
bool ReadHex(std::string_view text, size_t& pos, int count, uint64_t& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++pos) {
    // Running off the end of the text counts as a bad digit, so callers need no length check of
    // their own.
    const int digit = pos < text.size() ? HexValue(text[pos]) : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

TGUID FromBigEndianBytes(const uint8_t* b) {
  TGUID g;
  g.Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  g.Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  g.Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
  return g;
}

}  // namespace

std::string GUIDToString(const TGUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::optional<TGUID> StringToGUID(std::string_view text) {
  const bool braces = !text.empty() && text.front() == '{';
  // A lone "{" fails here because its last character is not "}", so the next line can subtract 2
  // from the size without wrapping.
  if (braces && text.back() != '}') return std::nullopt;
  if (braces) text = text.substr(1, text.size() - 2);
  if (text.size() != 36) return std::nullopt;
  TGUID g;
  size_t pos = 0;
  uint64_t value = 0;
  if (!ReadHex(text, pos, 8, value) || !Expect(text, pos, '-')) return std::nullopt;
  g.Data1 = static_cast<uint32_t>(value);
  if (!ReadHex(text, pos, 4, value) || !Expect(text, pos, '-')) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(value);
  if (!ReadHex(text, pos, 4, value) || !Expect(text, pos, '-')) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(value);
  for (int i = 0; i < 8; ++i) {
    // The last hyphen stands after two of the eight bytes, which gives the groups of 4 and 12
    // digits.
    if (i == 2 && !Expect(text, pos, '-')) return std::nullopt;
    if (!ReadHex(text, pos, 2, value)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(value);
  }
  return g;
}

TGUID NameBasedGUID(std::string_view name) {
  // The URL namespace of RFC 4122, in network byte order.
  static constexpr uint8_t kUrlNamespace[16] = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, kUrlNamespace, sizeof kUrlNamespace);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(name.data()), static_cast<gssize>(name.size()));
  uint8_t digest[20];
  gsize length = sizeof digest;
  g_checksum_get_digest(sha1, digest, &length);
  g_checksum_free(sha1);
  // The high four bits become the version, 5: a digest byte of 0xAB turns into 0x5B.
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
  // The top two bits become the RFC 4122 variant, binary 10: 0xFF turns into 0xBF.
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
  return FromBigEndianBytes(digest);
}

TGUID BaseSubtype(uint32_t first) {
  return TGUID{first, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

TGUID WaveFormatSubtype(uint16_t tag) { return BaseSubtype(tag); }

TGUID FourCCSubtype(std::string_view fourcc) {
  uint32_t value = 0;
  // "H264" gives 0x34363248. Short codes are filled up with spaces and characters past the fourth
  // are ignored; the uint8_t cast stops a negative char from setting the higher bytes.
  for (size_t i = 0; i < 4; ++i) value |= uint32_t(static_cast<uint8_t>(i < fourcc.size() ? fourcc[i] : ' ')) << (8 * i);
  return BaseSubtype(value);
}

bool IsBaseSubtype(const TGUID& g) {
  TGUID base = BaseSubtype(g.Data1);
  return base == g;
}

}  // namespace qx
