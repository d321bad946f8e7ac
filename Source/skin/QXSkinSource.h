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

struct TSkinLocation {
  bool Builtin = false;
  bool Package = false;
  std::string Name;         // the name the skin was asked for
  std::string PackagePath;  // the .qz3 file of a package
  std::string Folder;       // where images are read from, with a trailing "/"; empty for the base skin
};

// A skin by name: "Base" when Builtin; a name with an extension is a package
// in Skins; any other a folder in Skins.
TSkinLocation LocateSkin(std::string_view Name, bool Builtin, const std::string& Skins = SkinsFolder());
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
