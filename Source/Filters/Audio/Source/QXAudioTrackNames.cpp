/*
 * Builds the names an audio-track menu shows, and sometimes the stream to start with, from three
 * kinds of input: a language code with a title, the text of a side file, and the language words in
 * AVI stream headers. The paths meet in a language lookup that goes from code to table row to
 * Windows number to English name, or starts at the number. The functions that open media or side
 * files only fetch bytes and leave the parsing to a partner that works on memory. The tables are
 * constant and no state is kept between calls.
 */
#include "QXAudioTrackNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "QXIniText.h"
#include "QXTextEncoding.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t kMaxNameCharacters = 1023;
constexpr size_t kMaxSideFileBytes = 1 << 20;
// Only this much of the front of a file is searched; a stream header further in gives no name.
constexpr size_t kStreamHeaderBytes = 50000;

// English names of the Windows primary languages the table's codes map to.
struct TWindowsLanguage {
  uint16_t Id;
  const char* Name;
};
// Keyed by the low 10 bits of a language identifier, so one entry serves the regional variants
// too: 0x0407 and 0x0807 both reach 7, German.
constexpr TWindowsLanguage kWindowsLanguages[] = {
    {1, "Arabic"},       {2, "Bulgarian"},   {3, "Catalan"},     {4, "Chinese"},     {5, "Czech"},
    {6, "Danish"},       {7, "German"},      {8, "Greek"},       {9, "English"},     {10, "Spanish"},
    {11, "Finnish"},     {12, "French"},     {13, "Hebrew"},     {14, "Hungarian"},  {15, "Icelandic"},
    {16, "Italian"},     {17, "Japanese"},   {18, "Korean"},     {19, "Dutch"},      {20, "Norwegian"},
    {21, "Polish"},      {22, "Portuguese"}, {24, "Romanian"},   {25, "Russian"},    {26, "Croatian"},
    {27, "Slovak"},      {28, "Albanian"},   {29, "Swedish"},    {30, "Thai"},       {31, "Turkish"},
    {32, "Urdu"},        {33, "Indonesian"}, {34, "Ukrainian"},  {35, "Belarusian"}, {36, "Slovenian"},
    {37, "Estonian"},    {38, "Latvian"},    {39, "Lithuanian"}, {40, "Tajik"},      {41, "Persian"},
    {42, "Vietnamese"},  {43, "Armenian"},   {44, "Azeri"},      {45, "Basque"},     {47, "Macedonian"},
    {49, "Tsonga"},      {51, "Venda"},      {52, "Xhosa"},      {53, "Zulu"},       {54, "Afrikaans"},
    {55, "Georgian"},    {56, "Faroese"},    {57, "Hindi"},      {58, "Maltese"},    {59, "Sami"},
    {60, "Gaelic"},      {61, "Yiddish"},    {62, "Malay"},      {63, "Kazakh"},     {64, "Kyrgyz"},
    {65, "Swahili"},     {66, "Turkmen"},    {67, "Uzbek"},      {68, "Tatar"},      {69, "Bengali"},
    {71, "Gujarati"},    {72, "Oriya"},      {73, "Tamil"},      {74, "Telugu"},     {75, "Kannada"},
    {76, "Malayalam"},   {77, "Assamese"},   {78, "Marathi"},    {79, "Sanskrit"},   {80, "Mongolian"},
    {81, "Tibetan"},     {82, "Welsh"},      {83, "Khmer"},      {84, "Lao"},        {85, "Burmese"},
    {86, "Galician"},    {87, "Konkani"},    {88, "Manipuri"},   {89, "Sindhi"},     {90, "Syriac"},
    {91, "Sinhala"},     {92, "Cherokee"},   {93, "Inuktitut"},  {94, "Amharic"},    {96, "Kashmiri"},
    {97, "Nepali"},      {98, "Frisian"},    {99, "Pashto"},     {100, "Filipino"},  {101, "Divehi"},
    {104, "Hausa"},      {106, "Yoruba"},    {112, "Igbo"},      {113, "Kanuri"},    {114, "Oromo"},
    {115, "Tigrinya"},   {116, "Guarani"},   {117, "Hawaiian"},  {118, "Latin"},     {119, "Somali"},
    {121, "Papiamento"},
};

// Names are kept to what the track menu's records hold.
std::string Capped(std::string name) {
  // Counts code points, not bytes, and cuts where the last counted one ends, so a multi-byte
  // character is not split. A shorter name ends the loop at its own size and stays whole.
  size_t pos = 0, characters = 0;
  uint32_t codePoint = 0;
  while (pos < name.size() && characters < kMaxNameCharacters) {
    NextCodePoint(name, pos, codePoint);
    ++characters;
  }
  name.resize(pos);
  return name;
}

// Keeps the full identifier, region bits included, although only its primary language picks the
// name. A number the table lacks still yields a record.
TTrackName FromLanguageId(uint32_t id) {
  std::string name = WindowsLanguageName(id);
  return {static_cast<int32_t>(id), name.empty() ? "Unknown Language" : name};
}

// Three outcomes: nullopt means the value is a plain name, 0 means it starts like a number but is
// unusable, and anything else is the identifier. "0x0409" gives 1033, "0x04G9" gives 0, and a bare
// "0x" is too short and counts as a name.
std::optional<uint32_t> HexLanguageId(std::string_view value) {
  if (value.size() <= 2 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
  const std::string digits(value.substr(2));
  // Eight hexadecimal digits fill 32 bits, so this limit keeps the conversion below from losing
  // high digits.
  if (digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

}  // namespace

// The length decides which column is searched; a code of any other length gives null. Rows with an
// empty two-letter code cannot match, since only two-character input is compared with that column.
const TLanguageRow* FindLanguage(std::string_view code) {
  const std::string lower = LowerCase(code);
  if (lower.size() == 3) {
    for (size_t i = 0; i < LanguageRowCount; ++i)
      if (lower == LanguageRows[i].Code) return &LanguageRows[i];
  } else if (lower.size() == 2) {
    for (size_t i = 0; i < LanguageRowCount; ++i)
      if (lower == LanguageRows[i].TwoLetterCode) return &LanguageRows[i];
  }
  return nullptr;
}

std::string WindowsLanguageName(uint32_t languageId) {
  const uint32_t primary = languageId & 0x3FF;
  for (const TWindowsLanguage& language : kWindowsLanguages)
    if (language.Id == primary) return language.Name;
  return {};
}

uint32_t UserLanguageId() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is set and not empty settles the answer, even when its language is
    // unknown: with LC_ALL=C the result is 0 and LANG is not consulted.
    if (!value || !*value) continue;
    // "de_DE.UTF-8", "pt_BR", "fil_PH@euro": the letters before the territory.
    const std::string_view locale(value);
    const TLanguageRow* row = FindLanguage(locale.substr(0, locale.find_first_of("_.@")));
    return row ? row->WindowsId : 0;
  }
  return 0;
}

TTrackName NameFromLanguageCode(std::string_view code, std::string_view title) {
  TTrackName record;
  const TLanguageRow* row = FindLanguage(code);
  record.LanguageId = row ? row->WindowsId : 0;
  if (record.LanguageId)
    record.Name = WindowsLanguageName(record.LanguageId);
  else if (row)
    record.Name = row->Name;
  else
    record.Name = "Unknown (" + std::string(code) + ")";
  if (!title.empty()) record.Name += " [" + std::string(title) + "]";
  // The cap comes after the title is joined on, so it bounds the whole text; an overlong title
  // loses its end and the closing bracket.
  record.Name = Capped(std::move(record.Name));
  return record;
}

bool NameFromValue(std::string_view value, TTrackName& record) {
  const std::optional<uint32_t> id = HexLanguageId(value);
  if (!id) {
    record = {0, Capped(std::string(value))};
    return true;
  }
  // Zero stands for a malformed number and for a literal 0x0 alike. The record is left as it was,
  // and the caller chooses a substitute.
  if (!*id) return false;
  record = FromLanguageId(*id);
  return true;
}

bool ReadSideFileNames(const std::string& mediaFile, uint32_t userLanguage, TTrackNames& names) {
  // A dot marks an extension only after the last slash: "/a/film.avi" becomes "/a/film.mss", but
  // "/a.b/film" becomes "/a.b/film.mss".
  const size_t dot = mediaFile.find_last_of('.');
  const size_t slash = mediaFile.find_last_of('/');
  const std::string sideFile =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? mediaFile.substr(0, dot) : mediaFile) +
      ".mss";
  std::string bytes;
  if (!ReadFileBytes(sideFile, kMaxSideFileBytes, bytes)) return false;
  ParseSideFileNames(bytes, userLanguage, names);
  return true;
}

// Expects names to arrive empty: records are appended, while DefaultStream is counted from this
// text's first entry.
void ParseSideFileNames(std::string_view text, uint32_t userLanguage, TTrackNames& names) {
  const TQXIniText ini(DecodeText(text));
  // Audio_def counts from 1 and DefaultStream from 0, so 2 selects stream 1. Zero leaves the
  // choice to the language test in the loop, and a missing key reads as -1, which leaves
  // DefaultStream alone.
  const int defaultEntry = ini.ReadInteger("MSS", "Audio_def", -1);
  if (defaultEntry > 0) names.DefaultStream = defaultEntry - 1;
  for (int entry = 1;; ++entry) {
    const std::string value = ini.ReadString("MSS", "Audio_" + std::to_string(entry), "");
    if (value.empty()) break;
    TTrackName record;
    // A value that cannot be read still holds its track's place.
    if (!NameFromValue(value, record)) record = {0, "Audio Track " + std::to_string(entry)};
    // Comparing the low byte drops the region: a user language of 7 matches an entry of 0x0407.
    // Plain names and substitutes carry LanguageId 0 and are passed over.
    if (defaultEntry == 0 && record.LanguageId && (record.LanguageId & 0xFF) == (userLanguage & 0xFF))
      names.DefaultStream = entry - 1;
    names.Records.push_back(std::move(record));
  }
}

std::vector<TTrackName> StreamHeaderNames(std::string_view bytes) {
  std::vector<TTrackName> records;
  // Tries each byte offset rather than walking the chunk structure. Counted from the tag, the
  // stream type is at 8 and the little-endian language word at 22 and 23, hence the 24 bytes that
  // must remain.
  for (size_t p = 0; p + 24 <= bytes.size(); ++p) {
    if (bytes.compare(p, 4, "strh") != 0 || bytes.compare(p + 8, 4, "auds") != 0) continue;
    const uint32_t language = static_cast<uint8_t>(bytes[p + 22]) | (static_cast<uint8_t>(bytes[p + 23]) << 8);
    if (language) records.push_back(FromLanguageId(language));
  }
  return records;
}

std::vector<TTrackName> StreamHeaderNamesOfFile(const std::string& mediaFile) {
  std::ifstream file(mediaFile, std::ios::binary);
  std::string bytes(kStreamHeaderBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the window ends the read early, and one that could not be opened reads
  // nothing; trimming to the count keeps the zero filling out of the search.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return StreamHeaderNames(bytes);
}

}  // namespace qx
