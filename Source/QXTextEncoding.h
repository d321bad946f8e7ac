#pragma once
// Decoding of text read from files written by other programs. Inside the
// player text is UTF-8; files come as UTF-8 (with or without a byte-order
// mark), UTF-16 with a mark, or a legacy 8-bit code page, which is taken to be
// Windows-1252 (a superset of ISO-8859-1 for printable text), decided line by
// line where a file is not UTF-8 as a whole.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

inline constexpr uint32_t ReplacementCharacter = 0xFFFD;

bool IsValidUTF8(std::string_view Text);
void AppendUTF8(std::string& Text, uint32_t CodePoint);
// Decodes the code point at Pos and moves Pos past it; false (Pos moved by
// one byte) when the bytes there are not well-formed UTF-8.
bool NextCodePoint(std::string_view Text, size_t& Pos, uint32_t& CodePoint);

// The Unicode value of a Windows-1252 byte.
uint32_t Windows1252ToUnicode(unsigned char Byte);
std::string Windows1252ToUTF8(std::string_view Bytes);
// Line by line: a line that is valid UTF-8 stays as it is, any other is read
// as Windows-1252. Files appended to by several programs mix the two, and one
// 8-bit line must not garble the UTF-8 lines around it.
std::string MixedLinesToUTF8(std::string_view Bytes);
// The whole of a text file: the mark is removed, UTF-16 converted, and a file
// that is not UTF-8 as a whole decoded with MixedLinesToUTF8.
std::string DecodeText(std::string_view Bytes);
// U+0080..U+009F become the Windows-1252 characters of the same byte value:
// character references written byte by byte by 8-bit programs mean those.
std::string RepairC1Controls(std::string_view Text);

}  // namespace qx
