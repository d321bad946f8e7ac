/*
 * Turns playlist files into list entries and writes a list back as XML text. Loading decodes the
 * bytes into a source, tries a table of line tests to pick a reader, and lets that reader fill the
 * list through a TLoadBatch. A batch needs Start before entries are added, because its first index
 * and its final length sum depend on it. The default list skips detection and goes straight to the
 * native reader.
 */
#include "UPlaylist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "QXConfig.h"
#include "QXPlaylistUtils.h"
#include "QXTextEncoding.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "UPlaylistReaders.h"

namespace qx {

namespace {

bool RecognisesNative(std::string_view line) { return StartsWithNoCase(line, "<Quavix3.Playlist"); }
bool RecognisesQPL(std::string_view line) { return EqualsNoCase(line, "[files]"); }
bool RecognisesB4S(std::string_view line) { return StartsWithNoCase(line, "<winampxml>"); }
// An "#EXTINF:" line also marks a list whose "#EXTM3U" header is missing.
bool RecognisesM3U(std::string_view line) {
  return EqualsNoCase(line, "#extm3u") || StartsWithNoCase(line, "#extinf:");
}
bool RecognisesPLS(std::string_view line) { return EqualsNoCase(line, "[playlist]"); }
bool RecognisesNPL(std::string_view line) { return StartsWithNoCase(line, "<tcmpxml>"); }
bool RecognisesLAP(std::string_view line) { return IsDrivePathLine(line) || StartsWithNoCase(line, ">n"); }

// "<?xml ...?><!-- ... --><WinampXML>": a document written on one line
// shows its root only after the declaration and comments.
std::string_view AfterXmlPrologue(std::string_view line) {
  while (true) {
    const std::string_view close = line.starts_with("<?") ? "?>" : line.starts_with("<!--") ? "-->" : "";
    if (close.empty()) return line;
    const size_t end = line.find(close);
    // An unclosed prologue gives an empty view, which no reader's test accepts, so detection moves
    // on to the next line.
    if (end == std::string_view::npos) return {};
    line = TrimView(line.substr(end + close.size()));
  }
}

// A list of bare paths has no line that marks it; its extension does.
bool IsPlainM3UExtension(std::string_view extension) { return extension == ".m3u" || extension == ".m3u8"; }

void LogReader(TPlaylistFormat format, const std::string& path, bool done) {
  const std::string name = "Procedure: LoadPlaylist_" + std::string(PlaylistFormatTag(format));
  DebugLog(done ? name + "... Success!" : name + " (" + path + ")");
}

// Characters written as they are in the native list and escaped exports.
bool IsSafeCharacter(uint32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // The bound comes before the cast: without it U+012C would narrow to 0x2C and be written as a
  // plain comma.
  return c < 0x80 && std::string_view(" ()*+,-./:;=\\").find(static_cast<char>(c)) != std::string_view::npos;
}

// XML 1.0 has no way to write these, not even as references: a parser
// rejects the whole document. They are written as U+FFFD instead.
bool IsXmlCharacter(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

const TPlaylistReader* ReaderOf(TPlaylistFormat format) {
  for (const auto& reader : PlaylistReaders())
    if (reader.Format == format) return &reader;
  return nullptr;
}

}  // namespace

// --- shared reader parts ---

const std::vector<TPlaylistReader>& PlaylistReaders() {
  static const std::vector<TPlaylistReader> kReaders = {
      {TPlaylistFormat::Q3L, RecognisesNative, false, ReadNativeList},
      {TPlaylistFormat::QPL, RecognisesQPL, false, ReadQPL},
      {TPlaylistFormat::B4S, RecognisesB4S, false, ReadB4S},
      {TPlaylistFormat::M3U, RecognisesM3U, false, ReadM3U},
      {TPlaylistFormat::PLS, RecognisesPLS, false, ReadPLS},
      {TPlaylistFormat::MLS, IsQuotedDrivePathLine, true, ReadMLS},
      {TPlaylistFormat::NPL, RecognisesNPL, false, ReadNPL},
      {TPlaylistFormat::LAP, RecognisesLAP, true, ReadLAP},
  };
  return kReaders;
}

TLoadBatch::TLoadBatch(TQXPlaylist& list, const TPlaylistSource& source)
    : FList(list), FSource(source), FBracket(list.Items()) {}

// Sums from FFirst, so entries that were there before the load are not counted again. This body
// runs before FBracket is destroyed, so the total changes inside the update bracket.
TLoadBatch::~TLoadBatch() {
  if (!Started()) return;
  uint64_t total = 0;
  for (int i = FFirst; i < FList.Count(); ++i) total += FList.Items()[i].Length;
  if (total > 0) FList.AddTotalLength(total);
}

// FFirst is read after the clear, so it is the index the load's first entry will get: 5 when
// appending to five entries. Setting it also makes Started true, which the destructor checks.
void TLoadBatch::Start(bool clear) {
  if (clear) FList.Clear();
  FFirst = FList.Count();
}

// The file's size limits the count it announces: 1600 bytes announcing 1000000 entries reserve
// room for 100 more. A negative count becomes huge in the cast and is limited the same way.
void TLoadBatch::Reserve(int announced) {
  constexpr size_t kSmallestEntryBytes = 16;
  const size_t possible = FSource.Bytes.size() / kSmallestEntryBytes;
  FList.Items().Reserve(FList.Count() + static_cast<int>(std::min(static_cast<size_t>(announced), possible)));
}

int TLoadBatch::AddRaw(std::string_view fileName) {
  TQXPlaylistItem& item = FList.Items().Add();
  item.FileName = ResolvePlaylistPath(fileName, FSource.Folder);
  item.StrLength = FList.RenderLength(0);
  return FList.Count() - 1;
}

// The default title is taken from the resolved name, not from the text in the file. A zero length
// needs no call because AddRaw has already rendered it.
int TLoadBatch::Add(std::string_view fileName, std::string_view caption, uint32_t length) {
  const int index = AddRaw(fileName);
  TQXPlaylistItem& item = FList.Items()[index];
  item.Caption = caption.empty() ? DefaultEntryTitle(item.FileName) : std::string(caption);
  if (length != 0) FList.SetItemLength(index, length);
  return index;
}

int TLoadBatch::First() const { return Started() && FFirst < FList.Count() ? FFirst : -1; }

// Shifts the file's index past older entries: with FFirst 5, a wanted 2 becomes 7.
bool TLoadBatch::ApplyCurrent(int wantedInFile) {
  if (FList.MediaOpen()) return false;
  FList.SetCurrentItem(wantedInFile < 0 ? -1 : FFirst + wantedInFile);
  return true;
}

// The end check rejects trailing text, so "12x" gives the fallback, as do a sign, a leading space
// and 4294967296, which is one too large.
uint32_t ParseUnsigned(std::string_view text, uint32_t fallback) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

// The negated test also catches NaN. The cap is applied while the value is still a double, since
// converting one out of range is undefined: 2.5 gives 2500, 5000000 gives 4294967295.
uint32_t SecondsToMs(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint32_t>(std::min(std::round(seconds * 1000.0), static_cast<double>(UINT32_MAX)));
}

// --- loading ---

std::string_view PlaylistFormatTag(TPlaylistFormat format) {
  switch (format) {
    case TPlaylistFormat::Q3L: return "Q3L";
    case TPlaylistFormat::QPL: return "QPL";
    case TPlaylistFormat::B4S: return "B4S";
    case TPlaylistFormat::M3U: return "M3U";
    case TPlaylistFormat::PLS: return "PLS";
    case TPlaylistFormat::MLS: return "MLS";
    case TPlaylistFormat::NPL: return "NPL";
    case TPlaylistFormat::LAP: return "LAP";
    case TPlaylistFormat::Unknown: break;
  }
  return "";
}

// The order matters: bytes are decoded before they are moved away, and folder is a view into
// location, so it is copied before location is moved. "/music/a.m3u" gives the folder "/music";
// the size test keeps a lone "/" whole.
TPlaylistSource MakePlaylistSource(std::string bytes, std::string location) {
  TPlaylistSource source;
  source.Text = DecodeText(bytes);
  source.Bytes = std::move(bytes);
  std::string_view folder = ExtractFolder(location);
  if (folder.size() > 1) folder.remove_suffix(1);
  source.Folder = folder;
  source.Extension = LowerCase(ExtractFileExt(location));
  source.Location = std::move(location);
  return source;
}

// The source is assigned only after the read succeeds, so a failure leaves it as it was. If no
// absolute path can be formed, the path is used as given.
bool ReadPlaylistSource(const std::string& path, TPlaylistSource& source) {
  std::string bytes;
  if (!ReadFileBytes(path, MaxPlaylistFileSize, bytes)) return false;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  source = MakePlaylistSource(std::move(bytes), error ? path : absolute.lexically_normal().string());
  return true;
}

// The first line that a reader accepts decides; table order matters only between readers accepting
// the same line. A file starting with C:\a.mp3 is LAP, but when it is named .m3u the path-shape
// readers are skipped and, if no other line matches, the extension makes it M3U.
TPlaylistFormat DetectPlaylistFormat(const TPlaylistSource& source) {
  const bool namedM3U = IsPlainM3UExtension(source.Extension);
  size_t pos = 0;
  std::string_view line;
  while (NextLine(source.Text, pos, line)) {
    const std::string_view trimmed = AfterXmlPrologue(TrimView(line));
    for (const auto& reader : PlaylistReaders())
      if (!(reader.PathShapeOnly && namedM3U) && reader.Recognises(trimmed)) return reader.Format;
  }
  return namedM3U ? TPlaylistFormat::M3U : TPlaylistFormat::Unknown;
}

namespace {

int ReadAs(TQXPlaylist& list, const TPlaylistSource& source, bool clear, TPlaylistFormat format) {
  const TPlaylistReader* reader = ReaderOf(format);
  if (reader) return reader->Read(list, source, clear);
  DebugLog("+ Unknown Playlist Format! :(");
  return -1;
}

}  // namespace

int LoadPlaylistSource(TQXPlaylist& list, const TPlaylistSource& source, bool clear, TPlaylistFormat* format) {
  const TPlaylistFormat detected = DetectPlaylistFormat(source);
  if (format) *format = detected;
  return ReadAs(list, source, clear, detected);
}

int LoadPlaylist(TQXPlaylist& list, const std::string& path, bool clear, TPlaylistFormat* format) {
  DebugLog("Procedure: LoadPlaylist (" + path + ")");
  TPlaylistSource source;
  const bool readable = ReadPlaylistSource(path, source);
  // An unreadable file counts as Unknown, so ReadAs handles both failures the same way.
  const TPlaylistFormat detected = readable ? DetectPlaylistFormat(source) : TPlaylistFormat::Unknown;
  if (format) *format = detected;
  if (detected != TPlaylistFormat::Unknown) LogReader(detected, path, false);
  const int result = ReadAs(list, source, clear, detected);
  if (detected != TPlaylistFormat::Unknown) LogReader(detected, path, true);
  DebugLog("Procedure: LoadPlaylist... Success!");
  return result;
}

// --- saving ---

std::string EscapeEntities(std::string_view text) {
  // The result is pure ASCII: "é" becomes "&#233;" and "&" becomes "&#38;".
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      ++pos;
    } else if (!NextCodePoint(text, pos, c)) {
      // Relies on NextCodePoint having stepped past the one bad byte, so that text[pos - 1] is
      // that byte; 0xE9 is written as 233.
      c = static_cast<unsigned char>(text[pos - 1]);  // a stray byte, kept as its Latin-1 character
    }
    if (!IsXmlCharacter(c)) c = ReplacementCharacter;
    if (IsSafeCharacter(c)) {
      result += static_cast<char>(c);
    } else {
      result += "&#";
      result += std::to_string(c);
      result += ';';
    }
  }
  return result;
}

std::string NativePlaylistText(const TQXPlaylist& list) {
  constexpr std::string_view kEnd = "\r\n";
  const std::string rule = "<!-- " + std::string(34, '=') + " -->";
  std::string text;
  text.reserve(static_cast<size_t>(list.Count()) * 160 + 512);
  // The declared encoding holds although the list is UTF-8 in memory, because EscapeEntities
  // leaves file names and titles as ASCII.
  text += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  text += kEnd;
  text += rule;
  text += kEnd;
  text += "<!--  QX Quavix3 - Night Of The Reels  -->";
  text += kEnd;
  text += rule;
  text += kEnd;
  text += kEnd;
  // current_item counts from 1, so no current entry (-1) is written as 0 and index 4 as 5.
  text += "<Quavix3.Playlist item_count=\"" + std::to_string(list.Count()) + "\" current_item=\"" +
          std::to_string(list.CurrentItem() + 1) + "\" name=\"Default\">";
  text += kEnd;
  for (int i = 0; i < list.Count(); ++i) {
    const TQXPlaylistItem& item = list.Items()[i];
    text += "\t<item source=\"" + EscapeEntities(item.FileName) + "\">";
    text += kEnd;
    text += "\t\t<title>" + EscapeEntities(item.Caption) + "</title>";
    text += kEnd;
    text += "\t\t<length>" + std::to_string(item.Length) + "</length>";
    text += kEnd;
    text += "\t</item>";
    text += kEnd;
  }
  text += "</Quavix3.Playlist>";
  text += kEnd;
  return text;
}

bool SavePlaylist(const TQXPlaylist& list, const std::string& path) {
  const std::string target = ChangeFileExt(path, ".q3l");
  DebugLog("Procedure: SavePlaylist (" + target + ")");
  // The count is tested first, so an empty list never reaches the writer and an existing file
  // stays as it is.
  const bool written = list.Count() > 0 && WriteFileAtomically(target, NativePlaylistText(list));
  DebugLog("Procedure: SavePlaylist... Success!");
  return written;
}

int LoadDefaultPlaylist(TQXPlaylist& list) {
  TPlaylistSource source;
  if (!ReadPlaylistSource(DefaultPlaylistFileName(), source)) return -1;
  return ReadNativeList(list, source, true);
}

// SavePlaylist writes nothing for an empty list, so the old file is deleted here; otherwise its
// entries would return at the next start. Removing a file that does not exist sets no error and
// counts as success.
bool SaveDefaultPlaylist(const TQXPlaylist& list) {
  const std::string path = DefaultPlaylistFileName();
  if (list.Count() > 0) return SavePlaylist(list, path);
  std::error_code error;
  std::filesystem::remove(path, error);
  return !error;
}

}  // namespace qx
