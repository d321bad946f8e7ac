#pragma once
// The XML settings store. A key is a slash-separated path of element names
// below the document element; a value is an attribute of the last element, or
// its text when no attribute is named. A store lives for one operation: create
// it, read or write a few values, and let it go, which saves when something
// was written.
//
// Nothing here throws. A file that exists but does not parse leaves the store
// "failed": reads give their defaults, and the store never writes over the
// file, so a damaged or foreign file is not replaced by an empty one.
// Saving writes a temporary file beside the settings file and renames it over
// the old one only when it is complete.

#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace qx {

inline constexpr std::string_view ConfigRoot = "Quavix3.Configuration";

class TQXConfig {
 public:
  TQXConfig(std::string FileName, std::string_view RootName);
  ~TQXConfig();  // Save(), failures swallowed
  TQXConfig(const TQXConfig&) = delete;
  TQXConfig& operator=(const TQXConfig&) = delete;

  // True when the file existed but could not be read or parsed.
  bool LoadFailed() const { return FLoadFailed; }
  bool Modified() const { return FModified; }
  const std::string& FileName() const { return FFileName; }

  // Writes the document when modified and a file name is set; false when the
  // write failed (the old file is then untouched) or the store failed to load.
  bool Save();

  // An empty Attribute means the element's text.
  std::string ReadString(std::string_view Path, std::string_view Attribute, std::string_view Default) const;
  int ReadInteger(std::string_view Path, std::string_view Attribute, int Default) const;
  bool ReadBool(std::string_view Path, std::string_view Attribute, bool Default) const;

  void WriteString(std::string_view Path, std::string_view Attribute, std::string_view Value);
  void WriteInteger(std::string_view Path, std::string_view Attribute, int Value);
  void WriteBool(std::string_view Path, std::string_view Attribute, bool Value);

  // Removes every child node of the element at Path.
  void Clear(std::string_view Path);

  // The element at Path (created with every missing parent when CreateMissing),
  // or an empty node. For callers that store structured lists.
  pugi::xml_node FindNode(std::string_view Path, bool CreateMissing);
  pugi::xml_node FindNode(std::string_view Path) const;
  void MarkModified() { FModified = true; }

 private:
  std::string FFileName;
  std::unique_ptr<pugi::xml_document> FDocument;
  bool FModified = false;
  bool FLoadFailed = false;
};

// Decimal integer text with an optional sign; false when it is not one or does
// not fit an int.
bool TryStrToInt(std::string_view Text, int& Value);

// One-value shortcuts on the settings file (root "Quavix3.Configuration").
std::string ReadSetting(std::string_view Path, std::string_view Attribute, std::string_view Default);
int ReadSettingInteger(std::string_view Path, std::string_view Attribute, int Default);
bool ReadSettingBool(std::string_view Path, std::string_view Attribute, bool Default);
// The "output" attribute of "playback/" + Kind ("audio" or "video"), logged.
std::string GetOutputDevice(std::string_view Kind);

// Writes Data to Path through a temporary file in the same folder that is
// flushed to disk and renamed over Path only when complete. Shared by every
// writer of users' files.
bool WriteFileAtomically(const std::string& Path, std::string_view Data);

}  // namespace qx
