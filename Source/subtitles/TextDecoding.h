#pragma once
// Turning the bytes of a foreign text file into UTF-8. Subtitle files come in
// whatever encoding their author's system used; we recognise the Unicode
// forms by their byte order mark or by validity and read anything else as
// Windows-1252, the most common legacy encoding of such files. Nothing here
// is specific to subtitles: other readers of foreign text may share it.

#include <string>
#include <string_view>

namespace qx {

// True when Bytes is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Bytes);

// Appends code point Cp as UTF-8 (an invalid code point becomes U+FFFD).
void AppendUtf8(std::string& Out, char32_t Cp);

// The UTF-8 text of one Windows-1252 byte.
std::string Windows1252ToUtf8(std::string_view Bytes);

// The file's text in UTF-8: UTF-8 with or without BOM, UTF-16 LE or BE with
// BOM, else Windows-1252. The BOM itself is dropped; unpaired UTF-16
// surrogates become U+FFFD.
std::string DecodeTextFile(std::string_view Bytes);

}  // namespace qx
