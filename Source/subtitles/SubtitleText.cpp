/*
 * Cuts, searches, parses and rewrites subtitle text for the detection tests and the readers. The
 * slicing helpers turn 1-based columns or separators into views of the caller's text and answer a
 * missing part with an empty view, so their calls can be nested without checks in between. The
 * rewriting functions mostly share one loop: append the text before a match, append its
 * replacement if there is one, move the index past the match, and append the tail at the end.
 * Nothing is kept between calls, but a returned view is valid only as long as the text it was cut
 * from.
 */
#include "SubtitleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "QXTextEncoding.h"

namespace qx::subs {

namespace {

// Only the ASCII letters A to Z change. Bytes from 0x80 up pass through, so UTF-8 characters stay
// whole and a position found by folded comparison also holds in the original text.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

sv Col(sv s, int64_t a, int64_t b) {
  a = std::max<int64_t>(a, 1);
  // The start must be tested here because substr throws when its position lies past the end; the
  // end needs no test, as substr shortens the count itself. Col("00:01:02", 4, 5) takes two
  // characters from offset 3, "01".
  if (b < a || a > static_cast<int64_t>(s.size())) return {};
  return s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a + 1));
}

sv From(sv s, int64_t a) {
  a = std::max<int64_t>(a, 1);
  return a > static_cast<int64_t>(s.size()) ? sv{} : s.substr(static_cast<size_t>(a - 1));
}

sv Copy(sv s, int64_t index, int64_t count) {
  if (count <= 0) return {};
  // Raising Index before the last column is computed keeps the full count: Copy(s, 0, 3) gives
  // columns 1 to 3, while Col(s, 0, 2) gives only columns 1 and 2.
  index = std::max<int64_t>(index, 1);
  return Col(s, index, index + count - 1);
}

size_t Find(sv s, sv sub, size_t from, bool ignoreCase) {
  if (!ignoreCase) return s.find(sub, from);
  // Answers as std::string_view::find does for an empty Sub, and keeps sub[0] below from reading
  // an empty view.
  if (sub.empty()) return from <= s.size() ? from : npos;
  if (sub.size() > s.size()) return npos;
  const char first = Fold(sub[0]);
  for (size_t i = from; i + sub.size() <= s.size(); ++i) {
    if (Fold(s[i]) != first) continue;
    size_t k = 1;
    while (k < sub.size() && Fold(s[i + k]) == Fold(sub[k])) ++k;
    if (k == sub.size()) return i;
  }
  return npos;
}

int64_t Pos(sv s, sv sub, int64_t from) {
  // A From below 1 is raised first, since the subtraction would otherwise wrap to a huge offset.
  // Adding one to the result leaves 0 free to mean "absent".
  const size_t at = Find(s, sub, static_cast<size_t>(std::max<int64_t>(from, 1) - 1));
  return at == npos ? 0 : static_cast<int64_t>(at) + 1;
}

int64_t PosCI(sv s, sv sub, int64_t from) {
  const size_t at = Find(s, sub, static_cast<size_t>(std::max<int64_t>(from, 1) - 1), true);
  return at == npos ? 0 : static_cast<int64_t>(at) + 1;
}

bool StartsCI(sv s, sv prefix) { return s.size() >= prefix.size() && EqualsCI(s.substr(0, prefix.size()), prefix); }

bool EqualsCI(sv a, sv b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

sv Before(sv s, sv sep) {
  const size_t at = s.find(sep);
  return at == npos ? sv{} : s.substr(0, at);
}

sv After(sv s, sv sep) {
  const size_t at = s.find(sep);
  return at == npos ? sv{} : s.substr(at + sep.size());
}

namespace {

// Where the text after the N-th Sep begins; npos when there are fewer.
size_t AfterSeparators(sv s, char sep, int n) {
  size_t begin = 0;
  // With n = 0 the loop does not run and the result is 0, which is how Field reaches field 1. For
  // "a,b,c" and n = 2, begin goes from 0 to 2 to 4.
  for (int i = 0; i < n; ++i) {
    const size_t at = s.find(sep, begin);
    if (at == npos) return npos;
    begin = at + 1;
  }
  return begin;
}

}  // namespace

sv Field(sv s, char sep, int k) {
  const size_t begin = AfterSeparators(s, sep, k - 1);
  if (begin == npos) return {};
  // Two separators in a row give an empty field, which a caller cannot tell from a missing one.
  const size_t end = s.find(sep, begin);
  return s.substr(begin, end == npos ? npos : end - begin);
}

sv AfterNth(sv s, char sep, int n) {
  const size_t begin = AfterSeparators(s, sep, n);
  return begin == npos ? sv{} : s.substr(begin);
}

sv FirstGroup(sv s, char open, char close) {
  const size_t a = s.find(open);
  // Close is searched from the start of the line, not from Open, so a stray Close ahead of the
  // first Open gives "" instead of pairing Open with a later Close.
  const size_t b = s.find(close);
  if (a == npos || b == npos || b <= a) return {};
  return s.substr(a + 1, b - a - 1);
}

sv SecondGroup(sv s, char open, char close) {
  const size_t firstClose = s.find(close);
  // Starting at offset 1 steps over an Open in column 1, so the first group is expected to begin
  // the line. In "{10}{25}Hi" the first Close is at 3, this Open at 4 and the next Close at 7,
  // which gives "25".
  const size_t a = s.find(open, 1);
  if (firstClose == npos || a == npos) return {};
  const size_t b = s.find(close, firstClose + 1);
  if (b == npos || b <= a) return {};
  return s.substr(a + 1, b - a - 1);
}

sv AfterSecond(sv s, char close) { return AfterNth(s, close, 2); }

std::optional<int32_t> Int(sv s) {
  // std::from_chars accepts a leading "-" but no "+", so the plus sign is taken off by hand.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end check refuses trailing characters such as the "a" of "12a"; a value like 2147483648
  // does not fit and sets ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<double> Decimal(sv s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  // The test of the last character turns away "inf" and "nan", which std::from_chars would read as
  // numbers. "5." passes and gives 5.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Lower(sv s) {
  std::string out(s);
  for (char& c : out) c = Fold(c);
  return out;
}

std::string Upper(sv s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string Breaks(sv s, sv old) { return ReplaceText(s, old, "\r\n", true, true); }

std::string RemoveBraceGroups(sv s) {
  std::string out;
  size_t i = 0;
  for (;;) {
    const size_t open = s.find('{', i);
    const size_t close = s.find('}', i);
    // A "}" ahead of the next "{" ends the removal for the whole rest of the text: "a{b}c}d{e}"
    // becomes "ac}d{e}".
    if (open == npos || close == npos || close < open) break;
    out.append(s.substr(i, open - i));
    i = close + 1;
  }
  out.append(s.substr(i));
  return out;
}

std::string ReplaceTags(sv s, sv prefix, sv replacement) {
  std::string out;
  size_t i = 0;
  // Prefix is compared only at its own length, so "<br" matches "<BR />" and also any longer tag
  // name that begins the same way.
  for (size_t at = Find(s, prefix, 0, true); at != npos; at = Find(s, prefix, i, true)) {
    out.append(s.substr(i, at - i)).append(replacement);
    const size_t close = s.find('>', at);
    i = close == npos ? s.size() : close + 1;
  }
  out.append(s.substr(std::min(i, s.size())));
  return out;
}

std::string RemoveTags(sv s) {
  std::string out;
  // The last ">" is located once, so each round can tell whether one remains ahead by comparing
  // positions instead of searching again.
  const size_t lastClose = s.rfind('>');
  bool keptClose = false;  // a ">" already kept keeps the removal going
  size_t i = 0;
  while (i < s.size()) {
    const size_t open = s.find('<', i);
    // Without a ">" in the kept or remaining text, a "<" is ordinary text: "<i>a<b" becomes "a<b".
    // In "a>b<c" the kept ">" lets the removal go on, and the unclosed "<c" is dropped through the
    // end, leaving "a>b".
    if (open == npos || !(keptClose || (lastClose != npos && lastClose >= i))) break;
    const sv kept = s.substr(i, open - i);
    keptClose = keptClose || kept.find('>') != npos;
    out.append(kept);
    const size_t close = s.find('>', open);
    i = close == npos ? s.size() : close + 1;
  }
  out.append(s.substr(std::min(i, s.size())));
  return out;
}

namespace {

// --- Character references ---

// The Latin-1 entities of HTML 4, U+00A0 to U+00FF in order.
constexpr sv kLatin1Entities[96] = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo",
    "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
    "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
    "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc",
    "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
    "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml",
    "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
    "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
    "ucirc", "uuml", "yacute", "thorn", "yuml"};

// Name is held without "&" and ";" and is compared with its case, since "prime" and "Prime" are
// different characters.
struct TEntity {
  sv Name;
  uint32_t CodePoint;
};

// The other entities of HTML 4 that text uses ("quote" is a misspelling
// SAMI files carry).
constexpr TEntity kTextEntities[] = {
    {"quot", 34}, {"quote", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig",
    339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376}, {"fnof", 402}, {"circ", 710}, {"tilde", 732},
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm",
    8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo",
    8220}, {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip",
    8230}, {"permil", 8240}, {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro",
    8364}, {"trade", 8482}, {"larr", 8592}, {"rarr", 8594}, {"hearts", 9829}};

std::optional<uint32_t> NamedEntity(sv name) {
  // The position in the table is the code point less 0xA0, so the order of the names must not
  // change: "copy" at index 9 gives 0xA9. Index 0, "nbsp", is the exception and gives a plain
  // space.
  for (size_t i = 0; i < std::size(kLatin1Entities); ++i)
    if (kLatin1Entities[i] == name) return i == 0 ? 0x20 : static_cast<uint32_t>(0xA0 + i);
  for (const TEntity& entity : kTextEntities)
    if (entity.Name == name) return entity.CodePoint;
  return std::nullopt;
}

std::optional<uint32_t> NumericReference(sv digits) {
  const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
  if (hex) digits.remove_prefix(1);
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // "&#;", "&#x;", stray characters and numbers beyond 32 bits are no reference at all, so the
  // caller leaves them as written.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value >= 0x80 && value <= 0x9F) value = Windows1252ToUnicode(static_cast<unsigned char>(value));
  // A value still in 0x80 to 0x9F after the mapping is a byte that Windows-1252 leaves unassigned.
  // It becomes U+FFFD like zero, surrogates and values above 0x10FFFF, while the other control
  // codes below 0x20 become a space, so "&#10;" does not break the line.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || (value >= 0x80 && value <= 0x9F))
    return ReplacementCharacter;
  return value < 0x20 ? 0x20 : value;
}

std::optional<uint32_t> CharacterReference(sv name) {
  if (name.starts_with('#')) return NumericReference(name.substr(1));
  // The exact spelling has to go first because case carries meaning: "Eacute" and "eacute" are
  // different letters, and lowering at once would lose the capital.
  if (const auto exact = NamedEntity(name)) return exact;
  return NamedEntity(Lower(name));  // "&NBSP;" and "&Quot;" occur in the wild
}

}  // namespace

std::string DecodeCharacterReferences(sv s) {
  constexpr size_t kLongestName = 10;
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  for (size_t amp = s.find('&'); amp != npos; amp = s.find('&', i)) {
    out.append(s.substr(i, amp - i));
    // The semicolon is looked for only in the next 11 characters, which allows a name of up to 10.
    // A lone "&" in a long text therefore costs no search to the end.
    const size_t semicolon = s.substr(amp + 1, kLongestName + 1).find(';');
    const auto code = semicolon == npos ? std::nullopt : CharacterReference(s.substr(amp + 1, semicolon));
    if (code) {
      AppendUTF8(out, *code);
      // Skips the "&", the name and the ";". Decoded text is not scanned again, so "&amp;lt;"
      // gives "&lt;" and not "<".
      i = amp + semicolon + 2;
    } else {
      // Only the "&" itself is passed over, so a reference starting right after it is still found:
      // "&&amp;" gives "&&".
      out += '&';
      i = amp + 1;
    }
  }
  out.append(s.substr(i));
  return out;
}

std::string SsaBreaksAndSpaces(sv s) { return ReplaceText(Breaks(s, "\\N"), "\\h", " ", false, true); }

std::string RemoveOverrideBlocks(sv s) {
  std::string out;
  size_t i = 0;
  for (size_t open = s.find("{\\"); open != npos; open = s.find("{\\", i)) {
    const size_t close = s.find('}', open);
    // A block that is never closed stays in the text. Groups without the backslash are not
    // touched: "{\an8}Hi{note}" becomes "Hi{note}".
    if (close == npos) break;
    out.append(s.substr(i, open - i));
    i = close + 1;
  }
  out.append(s.substr(i));
  return out;
}

namespace {

// The length of the UTF-8 character at Pos when it is not ASCII; 0 otherwise.
size_t NonAsciiLength(sv s, size_t pos) {
  // The length covers the byte at Pos and the continuation bytes (binary 10xxxxxx) after it, so
  // one "?" takes a whole character however many bytes it has.
  if (pos >= s.size() || static_cast<unsigned char>(s[pos]) < 0x80) return 0;
  size_t length = 1;
  while (pos + length < s.size() && (static_cast<unsigned char>(s[pos + length]) & 0xC0) == 0x80) ++length;
  return length;
}

// The length of Pattern's match at Pos, 0 when it does not match there.
size_t MatchAt(sv s, size_t pos, sv pattern) {
  size_t at = pos;
  // Pattern and text advance at different speeds: "?n" against a two-byte character followed by
  // "N" matches with length 3. An empty Pattern gives 0 and so never counts as a match.
  for (const char p : pattern) {
    if (p == '?') {
      const size_t length = NonAsciiLength(s, at);
      if (length == 0) return 0;
      at += length;
    } else if (at >= s.size() || Fold(s[at]) != Fold(p)) {
      return 0;
    } else {
      ++at;
    }
  }
  return at - pos;
}

}  // namespace

size_t FindByteMarker(sv s, sv pattern, size_t from, size_t& length) {
  for (size_t pos = from; pos < s.size(); ++pos)
    if ((length = MatchAt(s, pos, pattern)) > 0) return pos;
  length = 0;
  return npos;
}

std::string CanonicalMarkers(sv s, sv pattern, sv canonical) {
  std::string out;
  size_t i = 0, length = 0;
  // A reported match is at least one byte long, so i moves forward in each round and the loop
  // ends.
  for (size_t at = FindByteMarker(s, pattern, 0, length); at != npos; at = FindByteMarker(s, pattern, i, length)) {
    out.append(s.substr(i, at - i)).append(canonical);
    i = at + length;
  }
  out.append(s.substr(i));
  return out;
}

std::string RemoveLineStyleMarkers(sv s) {
  std::string out;
  out.reserve(s.size());
  bool lineStart = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // lineStart stays true after a skipped marker, so a run such as "/_Hi" loses both. The first
    // other character, even a space, ends this until the next "\n", which keeps the slash in
    // "and/or".
    if (lineStart && (c == '/' || c == '\\' || c == '_')) continue;
    lineStart = c == '\n';
    out += c;
  }
  return out;
}

}  // namespace qx::subs
