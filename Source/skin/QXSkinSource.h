#pragma once
// Where a skin comes from (a folder, a .qz3 package, or the built-in base
// skin), its skin.xml text and its images.

#include <string>
#include <string_view>
#include <vector>

#include "QXBitmap32.h"
#include "QXSkinFormat.h"
#include "QXUnZip.h"

namespace qx {

// The "skins" folder of the application folder, with a trailing "/".
std::string SkinsFolder();
// The user's own "skins" folder in the data folder, with a trailing "/":
// where users install skins without root.
std::string UserSkinsFolder();

struct TSkinLocation {
  bool Builtin = false;
  bool Package = false;
  std::string Name;         // the name the skin was asked for
  std::string PackagePath;  // the .qz3 file of a package
  std::string Folder;       // where images are read from, with a trailing "/"; empty for the base skin
};

// A skin by name: "Base" when Builtin; a name with an extension is a package
// in Skins; any other a folder in Skins.
TSkinLocation LocateSkin(std::string_view Name, bool Builtin, const std::string& Skins);
// The same in the user's skins folder when it holds Name, else in the
// application's: a skin the user installed wins over one of the same name.
TSkinLocation LocateSkin(std::string_view Name, bool Builtin);

// A skin the skins folders offer: a folder (not "base" in any case) or a
// ".qz3" package (extension in any case).
struct TSkinEntry {
  std::string Caption;  // the folder's name, or the package's without its extension
  std::string Name;     // what LocateSkin takes: the folder's or the package file's name
  bool Package = false;
};
// The skins of the given folders, sorted by caption without regard to case; a
// name found in several folders is listed once (the first folder's).
std::vector<TSkinEntry> ListSkins(const std::vector<std::string>& Folders);
// ListSkins of the user's skins folder and the application's.
std::vector<TSkinEntry> ListInstalledSkins();
// A skin by path: "base" (any case) for the built-in skin, a folder, or a package file.
TSkinLocation LocateSkinPath(const std::string& Path);

struct TSkinSource {
  TSkinLocation Location;
  std::string Xml;        // empty when skin.xml is missing or unreadable
  bool XmlFound = false;
  TUnzipResult Unpacked;  // packages only
};

// Unpacks a package into the unpack folder and reads skin.xml (the file name
// matched without regard to case). Soft: a missing folder, package or file
// gives an empty text; a package that breaks the extraction limits gives an
// empty text and Unpacked.Status LimitExceeded.
TSkinSource OpenSkin(const TSkinLocation& Location);

// The image a skin attribute names: a built-in resource ("main.png" is
// "_MAIN") or a file below the skin's folder, matched without regard to case.
// Names that are absolute or climb out of the folder are refused.
bool LoadSkinImage(const TSkinLocation& Location, std::string_view File, TQXBitmap32& Image, std::string& Error);

// The skin browser's reads, by location.
bool ReadSkinInfo(const TSkinLocation& Location, TSkinInfo& Info);
TColorPreset LoadColorPreset(const TSkinLocation& Location, std::string_view Theme);
std::vector<TColorPreset> ListColorPresets(const TSkinLocation& Location);

}  // namespace qx
