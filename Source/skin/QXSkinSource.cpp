/*
 * Turns a skin name or path into a TSkinLocation, then reads that skin's XML and images from the
 * place it describes. Locating only settles folder, package or built-in; OpenSkin does the
 * unpacking and reads the text, which the info and preset functions hand to the XML reader. A
 * package must therefore go through OpenSkin before LoadSkinImage can find its pictures. Packages
 * share one unpack folder, so opening another package replaces the files that an earlier location
 * points to.
 */
#include "QXSkinSource.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "QXImageCodecs.h"
#include "QXSkinReader.h"
#include "QXSkinResources.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t MaxSkinXmlBytes = size_t(8) << 20;

bool IsDirectory(const std::string& Path) {
  struct stat St {};
  return stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool Exists(const std::string& Path) {
  struct stat St {};
  return stat(Path.c_str(), &St) == 0;
}

// Name inside Folder, or the one entry whose name matches it without regard
// to case; "" when there is none.
std::string MatchInFolder(const std::string& Folder, const std::string& Name) {
  // Folder must end in "/", as the name is simply appended. The exact spelling is tried first, so
  // with both Main.png and main.png present the one asked for wins, not whichever readdir gives
  // first.
  if (Exists(Folder + Name)) return Name;
  DIR* Dir = opendir(Folder.c_str());
  if (!Dir) return {};
  std::string Found;
  const std::string Wanted = LowerCase(Name);
  while (dirent* Entry = readdir(Dir)) {
    if (LowerCase(Entry->d_name) == Wanted) {
      Found = Entry->d_name;
      break;
    }
  }
  closedir(Dir);
  return Found;
}

// A relative path resolved component by component without regard to case.
std::string ResolveNoCase(const std::string& Folder, const std::string& Relative) {
  // Example: "img/Main.PNG" below "/s/" first matches a folder stored as "Img", making Path
  // "/s/Img/", then a file "main.png", giving "/s/Img/main.png". One unmatched component makes the
  // whole result empty.
  std::string Path = Folder;
  size_t Start = 0;
  while (Start <= Relative.size()) {
    size_t End = Relative.find('/', Start);
    if (End == std::string::npos) End = Relative.size();
    const std::string Match = MatchInFolder(Path, Relative.substr(Start, End - Start));
    if (Match.empty()) return {};
    Path += Match;
    if (End == Relative.size()) return Path;
    Path += '/';
    Start = End + 1;
  }
  return {};
}

std::string WithSlash(std::string Path) {
  if (!Path.empty() && Path.back() != '/') Path += '/';
  return Path;
}

// Drops the folders and only the last extension: "a/Blue.v2.qz3" gives "Blue.v2".
std::string FileStem(std::string_view File) {
  const size_t Slash = File.find_last_of("/\\");
  if (Slash != std::string_view::npos) File.remove_prefix(Slash + 1);
  const size_t Dot = File.rfind('.');
  return std::string(Dot == std::string_view::npos ? File : File.substr(0, Dot));
}

}  // namespace

std::string SkinsFolder() { return ProgramFolder() + "skins/"; }
std::string UserSkinsFolder() { return DataFolder() + "/skins/"; }

TSkinLocation LocateSkin(std::string_view Name, bool Builtin) {
  const std::string User = UserSkinsFolder();
  // An empty name is not looked up, since the skins folder itself would then pass as an installed
  // skin.
  const bool Installed = !Builtin && !Name.empty() && Exists(User + std::string(Name));
  return LocateSkin(Name, Builtin, Installed ? User : SkinsFolder());
}

std::vector<TSkinEntry> ListSkins(const std::vector<std::string>& Folders) {
  std::vector<TSkinEntry> Skins;
  for (const std::string& Folder : Folders) {
    DIR* Dir = opendir(Folder.c_str());
    // A folder that cannot be opened is passed over, so a user without a skins folder still gets
    // the application's skins.
    if (!Dir) continue;
    while (const dirent* Entry = readdir(Dir)) {
      const std::string Name = Entry->d_name;
      if (Name == "." || Name == "..") continue;
      TSkinEntry Skin{Name, Name, false};
      if (IsDirectory(WithSlash(Folder) + Name)) {
        if (LowerCase(Name) == "base") continue;
      } else if (LowerCase(ExtractFileExt(Name)) == ".qz3") {
        Skin.Caption = FileStem(Name);
        Skin.Package = true;
      } else {
        continue;
      }
      // Names compare exactly and with their extension, so a folder "Blue" and a package
      // "Blue.qz3" both stay, each captioned "Blue"; the stable sort then keeps them in the order
      // found.
      const bool Listed = std::any_of(Skins.begin(), Skins.end(), [&](const TSkinEntry& S) { return S.Name == Name; });
      if (!Listed) Skins.push_back(std::move(Skin));
    }
    closedir(Dir);
  }
  std::stable_sort(Skins.begin(), Skins.end(), [](const TSkinEntry& A, const TSkinEntry& B) {
    return LowerCase(A.Caption) < LowerCase(B.Caption);
  });
  return Skins;
}

std::vector<TSkinEntry> ListInstalledSkins() { return ListSkins({UserSkinsFolder(), SkinsFolder()}); }

TSkinLocation LocateSkin(std::string_view Name, bool Builtin, const std::string& Skins) {
  TSkinLocation L;
  L.Name = std::string(Name);
  L.Builtin = Builtin;
  if (Builtin) return L;
  if (!ExtractFileExt(Name).empty()) {
    L.Package = true;
    L.PackagePath = WithSlash(Skins) + L.Name;
    L.Folder = UnpackFolder();
  } else {
    L.Folder = WithSlash(WithSlash(Skins) + L.Name);
  }
  return L;
}

TSkinLocation LocateSkinPath(const std::string& Path) {
  if (LowerCase(Path) == "base") return LocateSkin("Base", true);
  TSkinLocation L;
  const size_t Slash = Path.find_last_of('/');
  L.Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  if (IsDirectory(Path)) {
    L.Folder = WithSlash(Path);
  } else {
    // Whatever is not a directory, even a path that does not exist, is taken as a package; the
    // failure then appears when OpenSkin extracts it.
    L.Package = true;
    L.PackagePath = Path;
    L.Folder = UnpackFolder();
  }
  return L;
}

TSkinSource OpenSkin(const TSkinLocation& Location) {
  TSkinSource Source;
  Source.Location = Location;
  if (Location.Builtin) {
    Source.Xml = std::string(FindResource("SKIN"));
    Source.XmlFound = !Source.Xml.empty();
    return Source;
  }
  if (Location.Package) {
    // Cleared first, or files of the package opened before would remain and could be found in
    // place of ones this package lacks.
    RemoveUnpackFolder();
    if (!PrepareUnpackFolder()) {
      Source.Unpacked.Status = TUnzipStatus::EntryFailed;
      Source.Unpacked.Error = "cannot create the unpack folder " + UnpackFolder();
      return Source;
    }
    Source.Unpacked = ExtractZip(Location.PackagePath, Location.Folder);
    // Only a broken limit discards the files. After other failures the entries already written
    // stay, so a damaged package can still supply its skin.xml.
    if (Source.Unpacked.Status == TUnzipStatus::LimitExceeded) {
      RemoveUnpackFolder();
      return Source;
    }
  }
  const std::string Name = MatchInFolder(Location.Folder, "skin.xml");
  if (Name.empty()) return Source;
  Source.XmlFound = ReadFileBytes(Location.Folder + Name, MaxSkinXmlBytes, Source.Xml);
  if (!Source.XmlFound) Source.Xml.clear();
  return Source;
}

bool LoadSkinImage(const TSkinLocation& Location, std::string_view File, TQXBitmap32& Image, std::string& Error) {
  if (File.empty()) {
    Error = "no image named";
    return false;
  }
  const bool IsPNG = UpperCase(ExtractFileExt(File)) == ".PNG";
  if (Location.Builtin) {
    // PNG names lose folder and extension, others are kept whole: "main.png" becomes "_MAIN",
    // "main.bmp" becomes "_MAIN.BMP".
    const std::string Resource = "_" + UpperCase(IsPNG ? FileStem(File) : File);
    const std::string_view Data = FindResource(Resource);
    if (Data.empty()) {
      Error = "no resource " + Resource;
      return false;
    }
    return IsPNG ? Image.LoadPNGFromMemory(Data, &Error) : Image.LoadBMPFromMemory(Data, &Error);
  }
  std::string Relative;
  bool IsFolder = false;
  if (!SafeEntryPath(File, Relative, IsFolder) || IsFolder) {
    Error = "the image name '" + std::string(File) + "' leaves the skin folder";
    return false;
  }
  const std::string Path = ResolveNoCase(Location.Folder, Relative);
  if (Path.empty()) {
    Error = "cannot find " + Location.Folder + Relative;
    return false;
  }
  return Image.LoadFromFile(Path, &Error);
}

bool ReadSkinInfo(const TSkinLocation& Location, TSkinInfo& Info) {
  Info = {};
  if (Location.Name.empty()) return false;
  const TSkinSource Source = OpenSkin(Location);
  const bool Complete = ReadSkinInfo(Source.Xml, Info);
  if (!Info.Screenshot.empty()) Info.Screenshot = (Location.Builtin ? "_" : Location.Folder) + Info.Screenshot;
  return Complete;
}

// Each call opens the skin anew, so a package is unpacked again every time. The temporary source
// lives until the read returns, which keeps the text view valid.
TColorPreset LoadColorPreset(const TSkinLocation& Location, std::string_view Theme) {
  return LoadColorPreset(OpenSkin(Location).Xml, Theme);
}

std::vector<TColorPreset> ListColorPresets(const TSkinLocation& Location) {
  return ListColorPresets(OpenSkin(Location).Xml);
}

}  // namespace qx
