#pragma once
// Names of the audio tracks a file offers, as the audio-track menu shows
// them: a language name, a track title, or nothing (the caller then says
// "Audio Track N"). What a demultiplexer tells (language codes and titles),
// a side file (the media file's name with ".mss") and AVI stream headers are
// the sources, with a language table of our own standing in for the
// platform's language names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// One row of the language table: an ISO 639-2 code, its English name, the
// Windows primary language number (0 when there is none) and the ISO 639-1
// code that maps onto it ("" for most rows).
struct TLanguageRow {
  const char* Code;
  const char* Name;
  uint16_t WindowsId;
  const char* TwoLetterCode;
};
extern const TLanguageRow LanguageRows[];
extern const size_t LanguageRowCount;

// The first row whose three-letter code equals Code, ignoring case; else the
// first row whose two-letter code does. Null when none.
const TLanguageRow* FindLanguage(std::string_view Code);

// The English name of a Windows language identifier (its primary language,
// the low 10 bits); "" when the table does not know it.
std::string WindowsLanguageName(uint32_t LanguageId);

// The primary language of the user's locale (LC_ALL, LC_MESSAGES, LANG) as a
// Windows primary language number; 0 when unknown.
uint32_t UserLanguageId();

struct TTrackName {
  int32_t LanguageId = 0;
  std::string Name;  // at most 1023 characters
};

struct TTrackNames {
  std::vector<TTrackName> Records;  // record i names audio stream i
  int DefaultStream = -1;           // the stream to start with, -1 none
};

// The record of a track from its language code and title: the language name
// of the code's Windows number, else the table's name for the code, else
// "Unknown (code)"; the title follows in brackets. Codes of two or three
// letters, any case.
TTrackName NameFromLanguageCode(std::string_view Code, std::string_view Title);

// The record of a side-file or INFO value: "0x" and hexadecimal digits are a
// Windows language identifier, anything else is the name itself. False for a
// "0x" value that is not a hexadecimal number.
bool NameFromValue(std::string_view Value, TTrackName& Record);

// Names from the side file of MediaFile (section "MSS": Audio_def, Audio_1,
// Audio_2, ... up to the first missing or empty key; an unreadable value
// gives "Audio Track N" in its place). False when there is no side file.
// With Audio_def 0 an entry in the user's language (UserLanguage, a Windows
// identifier) becomes the default, the last one winning.
bool ReadSideFileNames(const std::string& MediaFile, uint32_t UserLanguage, TTrackNames& Names);
// The same from the side file's text.
void ParseSideFileNames(std::string_view Text, uint32_t UserLanguage, TTrackNames& Names);

// Names from the language words of the audio stream headers ("strh" with
// "auds") within the first bytes of an AVI file.
std::vector<TTrackName> StreamHeaderNames(std::string_view FirstBytes);
std::vector<TTrackName> StreamHeaderNamesOfFile(const std::string& MediaFile);

}  // namespace qx
