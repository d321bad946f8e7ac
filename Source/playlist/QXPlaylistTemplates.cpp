/*
 * Turns a playlist into text by filling variables in a template read from disk. The constructor
 * reads the settings above the formatting marker, then, unless only information is wanted, splits
 * the lines below it into header, item text and footer. Valid ends up true only when the stages
 * asked for succeed, so callers test it before using a template. Listing loads templates in the
 * short form to build the dialog filter, while saving loads the chosen one in full, renders it in
 * memory and then writes the result.
 */
#include "QXPlaylistTemplates.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "QXConfig.h"
#include "QXIniText.h"
#include "QXPlaylistUtils.h"
#include "QXTextEncoding.h"
#include "QXTimeUtils.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "UPlaylist.h"

namespace qx {

namespace {

constexpr size_t kMaxTemplateSize = 4u << 20;
constexpr std::string_view kLineEnd = "\r\n";

// A file that can't be read yields the same empty string as an empty file, and the constructor
// rejects both.
std::string ReadTemplateText(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, kMaxTemplateSize, bytes) ? DecodeText(bytes) : std::string();
}

// At most Max bytes, not cutting a character in two.
std::string CutText(std::string text, size_t max) {
  if (text.size() <= max) return text;
  // The byte at end exists because the text is longer than max. Continuation bytes are skipped
  // backwards: with max 255 and a two-byte character at 254 and 255, end drops to 254 and the
  // whole character goes.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

bool IsMarker(std::string_view line, std::string_view marker) {
  return line.size() == marker.size() && EqualsNoCase(line, marker);
}

// Without a marker the result is lines.size(): the information part then takes in every line, and
// ReadFormatting finds nothing to read.
size_t FormattingLine(const std::vector<std::string_view>& lines) {
  const auto it = std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return IsMarker(l, "[formatting]"); });
  return static_cast<size_t>(it - lines.begin());
}

std::string LengthText(uint64_t ms, const std::string& timeFormat) {
  return timeFormat.empty() ? std::to_string(ms) : FormatTime(static_cast<int64_t>(ms), timeFormat);
}

std::string ReplaceCommon(std::string text, const TQXPlaylist& list) {
  text = ReplaceNoCase(text, "{$Company}", MakerName);
  text = ReplaceNoCase(text, "{$Product}", ProductName);
  text = ReplaceNoCase(text, "{$Version}", ReleaseName);
  text = ReplaceNoCase(text, "{$WebSite}", WebSiteAddress);
  text = ReplaceNoCase(text, "{$FilesCount}", std::to_string(list.Count()));
  return ReplaceNoCase(text, "{$CurrentNumber}", std::to_string(list.CurrentItem() + 1));
}

// The total length is filled in only here, for header and footer; in item text that variable stays
// as written.
std::string ReplaceFrame(const std::string& text, const TQXPlaylist& list, const TQXPlaylistTemplate& tpl) {
  return ReplaceNoCase(ReplaceCommon(text, list), "{$TotalLength}", LengthText(list.TotalLength(), tpl.TimeFormat));
}

std::string ReplaceEntry(std::string text, const TQXPlaylistItem& item, int index, const TQXPlaylistTemplate& tpl) {
  const std::string title = tpl.UseEntities ? EscapeEntities(item.Caption) : item.Caption;
  const std::string path = tpl.UseEntities ? EscapeEntities(item.FileName) : item.FileName;
  // A view into path, so path must outlive it. For "/m/a.b.mp3" the folder is "/m/", the name
  // "a.b" and the extension "mp3", without its dot.
  const std::string_view name = ExtractName(path);
  const size_t dot = name.rfind('.');
  text = ReplaceNoCase(text, "{$FileNumber}", std::to_string(index + 1));
  text = ReplaceNoCase(text, "{$FileTitle}", title);
  text = ReplaceNoCase(text, "{$FileFullName}", path);
  text = ReplaceNoCase(text, "{$FilePath}", ExtractFolder(path));
  text = ReplaceNoCase(text, "{$FileName}", ExtractNameOnly(path));
  text = ReplaceNoCase(text, "{$FileExt}", dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  return ReplaceNoCase(text, "{$FileLength}", LengthText(item.Length, tpl.TimeFormat));
}

}  // namespace

TQXPlaylistTemplate::TQXPlaylistTemplate(std::string fileName, bool infoOnly) : FileName(std::move(fileName)) {
  const std::string text = ReadTemplateText(FileName);
  if (text.empty()) return;
  const std::vector<std::string_view> lines = SplitLines(text);
  ReadInformation(lines);
  if (Name.empty()) return;
  if (infoOnly) {
    Valid = true;
    return;
  }
  ReadFormatting(lines);
}

void TQXPlaylistTemplate::ReadInformation(const std::vector<std::string_view>& lines) {
  std::string region;
  for (size_t i = 0; i < FormattingLine(lines); ++i) (region += lines[i]) += '\n';
  const TQXIniText ini(region);
  Extension = CutText(ini.ReadString("Information", "Extension", ""), TemplateShortTextMax);
  // The extension becomes part of an output path: a template must not be able
  // to send the export into another folder.
  if (Extension.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return;
  // Reached only with an accepted extension. A refused one leaves Name empty, which is how the
  // constructor learns to stop.
  Name = ini.ReadString("Information", "Name", "");
  TimeFormat = CutText(ini.ReadString("Information", "Time Format", ""), TemplateShortTextMax);
  UseEntities = ini.ReadInteger("Information", "Use Entities", 0) != 0;
}

void TQXPlaylistTemplate::ReadFormatting(const std::vector<std::string_view>& lines) {
  const size_t start = FormattingLine(lines);
  if (start == lines.size()) return;
  // Points at the part being filled; a marker line only moves it and is not stored. Line ends go
  // between lines, so a part has none after its last line.
  std::string* part = &Header;
  for (size_t i = start + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (IsMarker(line, "{beginrepeat}")) {
      part = &ItemText;
    } else if (IsMarker(line, "{endrepeat}")) {
      part = &Footer;
    } else if (part->empty()) {
      *part = line;
    } else {
      (*part += kLineEnd) += line;
    }
  }
  Valid = !Header.empty() || !ItemText.empty() || !Footer.empty();
}

TTemplateList ListTemplates() { return ListTemplates(TemplatesFolder()); }

TTemplateList ListTemplates(const std::string& folder) {
  TTemplateList list{"Quavix3 Playlist (*.q3l)|*.q3l", {}};
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a folder that can't be opened gives an empty loop instead of an
  // exception, and the list keeps its built-in entry.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (EqualsNoCase(entry.path().extension().string(), ".exp")) files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting keeps the filter positions stable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const TQXPlaylistTemplate tpl(file, true);
    if (!tpl.Valid) continue;
    // Filter and Paths grow together, or a chosen filter would lead to the wrong file. Name "Web"
    // with ".html" adds "|Web (*.html)|*.html".
    list.Filter += "|" + tpl.Name + " (*" + tpl.Extension + ")|*" + tpl.Extension;
    list.Paths.push_back(file);
  }
  return list;
}

std::string TemplateExportText(const TQXPlaylist& list, const TQXPlaylistTemplate& tpl) {
  std::string text;
  if (!tpl.Header.empty()) (text += ReplaceFrame(tpl.Header, list, tpl)) += kLineEnd;
  // Done once, before any entry values go in, so a caption containing "{$Version}" keeps that
  // text.
  const std::string itemText = ReplaceCommon(tpl.ItemText, list);
  for (int i = 0; i < list.Count(); ++i) (text += ReplaceEntry(itemText, list.Items()[i], i, tpl)) += kLineEnd;
  if (!tpl.Footer.empty()) (text += ReplaceFrame(tpl.Footer, list, tpl)) += kLineEnd;
  return text;
}

bool SavePlaylistAsTemplate(const TQXPlaylist& list, const std::string& target, const std::string& templatePath) {
  DebugLog("Procedure: SavePlaylistAsTemplate (" + std::string(ExtractName(templatePath)) + ", " + target + ")");
  bool written = false;
  if (list.Count() > 0) {
    const TQXPlaylistTemplate tpl(templatePath, false);
    if (tpl.Valid) written = WriteFileAtomically(ChangeFileExt(target, tpl.Extension), TemplateExportText(list, tpl));
  }
  DebugLog("Procedure: SavePlaylistAsTemplate... Success!");
  return written;
}

}  // namespace qx
