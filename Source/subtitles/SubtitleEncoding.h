#pragma once
// The character encoding of subtitle files. Subtitle files are written in
// whatever code page the author's system used (Windows-1251 for Russian,
// Big5 for traditional Chinese...) and say nothing about it, so the bytes of
// a file that is not UTF-8 go through a charset detector (libuchardet) and
// are converted with iconv. The user's setting may name the code page
// instead, as in other players.

#include <string>
#include <string_view>

#include "QXSettings.h"

namespace qx {

// A subtitle file's bytes as UTF-8. A byte-order mark decides first (UTF-8,
// UTF-16, UTF-32); a file that is valid UTF-8 is UTF-8. Otherwise the bytes
// are read in Encoding (an iconv name such as "windows-1251"), or, for "auto",
// "" or a name iconv does not know, in the code page the detector names
// (Windows-1252 when it names none). Bytes that do not decode become U+FFFD:
// no C1 control character (U+0080..U+009F) is ever returned.
std::string DecodeSubtitleText(std::string_view Bytes, std::string_view Encoding = AutoSubtitleEncoding);

}  // namespace qx
