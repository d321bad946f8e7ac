#pragma once
// The small vocabulary the detection tests and the readers are written in.
// Columns are 1-based and inclusive, as subtitle formats are documented; a
// range reaching past the line is cut short, one before it is empty. Every
// helper works on views of the caller's line and never reads outside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "USubtitleFile.h"
#include "USubtitlesFunctions.h"

namespace qx::subs {

using sv = std::string_view;
inline constexpr size_t npos = sv::npos;

// Columns a to b (1-based, inclusive).
sv Col(sv s, int64_t a, int64_t b);
// Column a to the end of the line.
sv From(sv s, int64_t a);
// Count characters from column Index; an Index below 1 starts at column 1.
sv Copy(sv s, int64_t Index, int64_t Count);

// 0-based position of Sub in S at or after From (ASCII case folding with
// IgnoreCase), npos when absent.
size_t Find(sv s, sv sub, size_t from = 0, bool ignoreCase = false);
// 1-based position of the first Sub at or after column From; 0 when absent.
int64_t Pos(sv s, sv sub, int64_t from = 1);
int64_t PosCI(sv s, sv sub, int64_t from = 1);
inline bool Has(sv s, sv sub) { return Find(s, sub) != npos; }
inline bool HasCI(sv s, sv sub) { return Find(s, sub, 0, true) != npos; }
inline bool Starts(sv s, sv prefix) { return s.substr(0, prefix.size()) == prefix; }
bool StartsCI(sv s, sv prefix);
bool EqualsCI(sv a, sv b);
inline int32_t Count(sv s, sv sub) { return CountOccurrences(sub, s, true); }

// Text before the first Sep ("" when there is none) and after it ("" when
// there is none).
sv Before(sv s, sv sep);
sv After(sv s, sv sep);
// Field k (1-based) of a line split at Sep: between the (k-1)-th and the k-th
// Sep, to the end of the line when there is no k-th; "" when there is no
// (k-1)-th.
sv Field(sv s, char sep, int k);
// Everything after the n-th Sep; "" when there are fewer.
sv AfterNth(sv s, char sep, int n);
// Brace (or bracket) fields of a line: the first field lies between the
// first Open and the first Close, the second between the first Open from
// column 2 and the first Close after the first one. "" when missing.
sv FirstGroup(sv s, char open, char close);
sv SecondGroup(sv s, char open, char close);
// The text after the second Close ("" when there is none).
sv AfterSecond(sv s, char close);

// A decimal integer (optional sign), or nothing when malformed or outside
// 32 bits.
std::optional<int32_t> Int(sv s);
inline int32_t IntOr(sv s, int32_t fallback) { return Int(s).value_or(fallback); }
// A decimal number with "." as separator (optional sign and exponent), or
// nothing when malformed or not finite.
std::optional<double> Decimal(sv s);

inline bool Digits(sv s) { return IsDigits(s); }
inline bool Matches(sv s, sv tmpl) { return MatchTimeTemplate(s, tmpl); }
inline int32_t T(sv s) { return StringToTime(s, false); }
inline int32_t Tm(sv s) { return StringToTime(s, true); }

inline sv Trim(sv s) { return TrimControls(s); }
std::string Lower(sv s);
std::string Upper(sv s);
// Every occurrence of Old, ignoring case, becomes a line break.
std::string Breaks(sv s, sv old);

// Removes brace groups while the first "{" stands before the first "}"
// (style codes such as {y:i} or {\pos(1,2)}).
std::string RemoveBraceGroups(sv s);
// Replaces every tag that starts with Prefix (ignoring case), through its
// ">" or to the end of the text, by Replacement.
std::string ReplaceTags(sv s, sv prefix, sv replacement);
// Removes tags: while both "<" and ">" remain, the first "<" through the
// first ">" after it (or through the end).
std::string RemoveTags(sv s);

// Character references of the HTML-like formats: "&#233;", "&#xE9;" and the
// named entities of HTML 4 ("&amp;", "&eacute;"...); "&nbsp;" becomes a plain
// space. Numbers 128 to 159 mean the Windows-1252 characters, as in HTML;
// unknown names stay as written.
std::string DecodeCharacterReferences(sv s);
// SSA codes that editors carry into other formats or that the SSA readers
// do not show: "\N" (and "\n") break the line, "\h" is a space.
std::string SsaBreaksAndSpaces(sv s);
// Removes SSA override blocks: every "{\" through the next "}".
std::string RemoveOverrideBlocks(sv s);
// Markers that formats write as bytes of the author's code page (0xB3, 0xF0)
// reach us as whatever character the file's code page gives those bytes. In
// Pattern, "?" stands for any one character outside ASCII; letters match
// either case. FindByteMarker gives the 0-based position of the first match
// at or after From (npos when none) and its length in Length.
size_t FindByteMarker(sv s, sv pattern, size_t from, size_t& length);
// Every match of Pattern replaced by Canonical.
std::string CanonicalMarkers(sv s, sv pattern, sv canonical);
// Removes the style markers at the start of each display line of MPL2 and
// MicroDVD texts: "/" italic, "\" bold, "_" underline.
std::string RemoveLineStyleMarkers(sv s);

}  // namespace qx::subs
