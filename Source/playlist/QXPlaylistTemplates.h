#pragma once
// Export templates: text files (".exp") in the templates folder that describe
// an export format. An "[Information]" INI part names the template, the
// extension of the exported file, a time format and whether entry texts are
// escaped; after a "[formatting]" line come the header, the item text written
// once per entry (after "{beginrepeat}") and the footer (after "{endrepeat}").
// Variables {$Name} in these texts, matched without regard to letter case,
// are replaced one after the other, each on the result of the previous one.

#include <string>
#include <vector>

#include "QXPlaylist.h"

namespace qx {

// The value of {$WebSite}.
inline constexpr char WebSiteAddress[] = "https://quavix3.example.org/";
inline constexpr size_t TemplateShortTextMax = 255;

class TQXPlaylistTemplate {
 public:
  // Reads the template; InfoOnly stops after the information part.
  TQXPlaylistTemplate(std::string FileName, bool InfoOnly);

  std::string FileName;
  std::string Name;
  std::string Extension;   // with its dot; never holds a folder delimiter
  std::string TimeFormat;  // "" writes lengths as milliseconds
  bool UseEntities = false;
  std::string Header;
  std::string ItemText;
  std::string Footer;
  // Information only: may be offered. Fully read: may be used.
  bool Valid = false;

 private:
  void ReadInformation(const std::vector<std::string_view>& Lines);
  void ReadFormatting(const std::vector<std::string_view>& Lines);
};

struct TTemplateList {
  std::string Filter;               // the save dialog's filter text
  std::vector<std::string> Paths;   // template n of the filter is Paths[n - 2]
};

// The valid templates of Folder (default: the templates folder), by file name.
TTemplateList ListTemplates();
TTemplateList ListTemplates(const std::string& Folder);

// The exported text of List through Template (lines end in CR LF).
std::string TemplateExportText(const TQXPlaylist& List, const TQXPlaylistTemplate& Template);
// Exports List to Target with its extension replaced by the template's.
// Nothing is written for an empty list or an unusable template; false then.
bool SavePlaylistAsTemplate(const TQXPlaylist& List, const std::string& Target, const std::string& TemplatePath);

}  // namespace qx
