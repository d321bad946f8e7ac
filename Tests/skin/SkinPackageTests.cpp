// Skin packages: extraction into the private unpack folder, and what a hostile
// archive cannot do there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <random>

#include "QXImageCodecs.h"
#include "QXSkinReader.h"
#include "QXSkinSource.h"
#include "QXUnZip.h"
#include "TestSupport.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

struct TEntry {
  std::string Name;
  std::string Data;
  bool Link = false;
};

void WriteZip(const std::string& Path, const std::vector<TEntry>& Entries) {
  zipFile Zip = zipOpen64(Path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(Zip);
  for (const TEntry& E : Entries) {
    zip_fileinfo Info{};
    Info.tmz_date = {0, 0, 12, 15, 5, 2020};
    uLong MadeBy = 0;
    if (E.Link) {
      Info.external_fa = uLong(S_IFLNK | 0777) << 16;
      MadeBy = 3 << 8;  // made on Unix
    }
    ASSERT_EQ(zipOpenNewFileInZip4_64(Zip, E.Name.c_str(), &Info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, MadeBy, 0, 0),
              ZIP_OK);
    zipWriteInFileInZip(Zip, E.Data.data(), unsigned(E.Data.size()));
    zipCloseFileInZip(Zip);
  }
  zipClose(Zip, nullptr);
}

const char* kSkinXml = "<Quavix3.Skin ver=\"3.0\"><info><name>Pkg</name></info>"
                       "<window id=\"main\" file=\"img/main.png\"></window></Quavix3.Skin>";

}  // namespace

// Names: only relative paths that stay inside are accepted.
TEST(UnZip, SafeEntryPaths) {
  struct TCase {
    const char* Name;
    bool Ok;
    const char* Relative;
  };
  const TCase Cases[] = {{"skin.xml", true, "skin.xml"},     {"img\\a.png", true, "img/a.png"},
                         {"./a//b.png", true, "a/b.png"},    {"../evil", false, ""},
                         {"a/../../evil", false, ""},        {"/etc/passwd", false, ""},
                         {"\\\\server\\x", false, ""},       {"C:\\evil", false, ""},
                         {"", false, ""},                    {"./", false, ""}};
  for (const TCase& C : Cases) {
    std::string Relative;
    bool Folder = false;
    EXPECT_EQ(SafeEntryPath(C.Name, Relative, Folder), C.Ok) << C.Name;
    if (C.Ok) {
      EXPECT_EQ(Relative, C.Relative);
    }
  }
}

// A package with climbing, absolute and link entries writes nothing outside its folder.
TEST(UnZip, HostileEntriesStayInside) {
  qxtest::TTempDir Dir;
  const std::string Zip = Dir.File("evil.qz3");
  const std::string Target = Dir.File("unpack");
  WriteZip(Zip, {{"../outside.txt", "x"},
                 {"sub/../../outside2.txt", "x"},
                 {Dir.File("absolute.txt"), "x"},
                 {"link", "/etc/passwd", true},
                 {"skin.xml", kSkinXml},
                 {"img/", ""},
                 {"img/main.png", "data"}});
  const TUnzipResult R = ExtractZip(Zip, Target);
  EXPECT_EQ(R.Status, TUnzipStatus::Ok);
  EXPECT_EQ(R.Extracted, (std::vector<std::string>{"skin.xml", "img/main.png"}));
  EXPECT_EQ(R.Skipped.size(), 4u);
  EXPECT_FALSE(fs::exists(Dir.File("outside.txt")));
  EXPECT_FALSE(fs::exists(Dir.File("outside2.txt")));
  EXPECT_FALSE(fs::exists(Dir.File("absolute.txt")));
  EXPECT_FALSE(fs::exists(Target + "/link"));
  EXPECT_EQ(qxtest::ReadFile(Target + "/img/main.png"), "data");
  struct stat St {};
  ASSERT_EQ(stat((Target + "/skin.xml").c_str(), &St), 0);
  std::tm When{};
  const time_t Mtime = St.st_mtime;
  localtime_r(&Mtime, &When);
  EXPECT_EQ(When.tm_year, 2020 - 1900);
  EXPECT_EQ(When.tm_mday, 15);
}

// Entries whose stored bytes span many read windows, with the directory read
// last, come out whole.
TEST(UnZip, LargeEntriesComeOutWhole) {
  qxtest::TTempDir Dir;
  std::mt19937 Random(7);
  std::string Noise(300000, '\0');
  for (char& C : Noise) C = char(Random());
  const std::string Zip = Dir.File("large.qz3");
  WriteZip(Zip, {{"noise.bin", Noise}, {"skin.xml", kSkinXml}, {"more.bin", Noise.substr(1000, 70000)}});
  const TUnzipResult R = ExtractZip(Zip, Dir.File("out"));
  EXPECT_EQ(R.Status, TUnzipStatus::Ok);
  EXPECT_EQ(qxtest::ReadFile(Dir.File("out/noise.bin")), Noise);
  EXPECT_EQ(qxtest::ReadFile(Dir.File("out/skin.xml")), kSkinXml);
  EXPECT_EQ(qxtest::ReadFile(Dir.File("out/more.bin")), Noise.substr(1000, 70000));
}

// A bomb stops at the size limit with its partial file removed; too many entries stop too.
TEST(UnZip, LimitsStopBombs) {
  qxtest::TTempDir Dir;
  const std::string Zip = Dir.File("bomb.qz3");
  WriteZip(Zip, {{"a.txt", "small"}, {"zeros.bin", std::string(3 << 20, '\0')}});
  TUnzipLimits Limits;
  Limits.MaxTotalBytes = 1 << 20;
  TUnzipResult R = ExtractZip(Zip, Dir.File("out"), Limits);
  EXPECT_EQ(R.Status, TUnzipStatus::LimitExceeded);
  EXPECT_FALSE(fs::exists(Dir.File("out/zeros.bin")));
  Limits = {};
  Limits.MaxEntries = 1;
  R = ExtractZip(Zip, Dir.File("out2"), Limits);
  EXPECT_EQ(R.Status, TUnzipStatus::LimitExceeded);
  EXPECT_EQ(ExtractZip(Dir.File("missing.qz3"), Dir.File("out3")).Status, TUnzipStatus::OpenFailed);
}

// A package skin loads from the per-process unpack folder; a bomb gives no skin;
// skin.xml in a sub-folder gives an empty skin.
TEST(SkinPackage, LoadsThroughPrivateUnpackFolder) {
  qxtest::TTempDir Dir;
  EXPECT_NE(UnpackFolder().find("-" + std::to_string(getpid()) + "/"), std::string::npos);
  WriteZip(Dir.File("good.qz3"), {{"SKIN.XML", kSkinXml}, {"img/main.png", "x"}});
  WriteZip(Dir.File("nested.qz3"), {{"inner/Skin.xml", kSkinXml}});
  const TSkinSource Good = OpenSkin(LocateSkin("good.qz3", false, Dir.Path()));
  ASSERT_TRUE(Good.XmlFound);
  EXPECT_EQ(ReadSkinDescription(Good.Xml).Info.Name, "Pkg");
  struct stat St {};
  ASSERT_EQ(stat(UnpackFolder().c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  EXPECT_FALSE(OpenSkin(LocateSkin("nested.qz3", false, Dir.Path())).XmlFound);
  TSkinInfo Info;
  EXPECT_FALSE(ReadSkinInfo(LocateSkin("missing", false, Dir.Path()), Info));
  RemoveUnpackFolder();
  EXPECT_FALSE(fs::exists(UnpackFolder()));
}

// Image names of a folder skin cannot leave the skin's folder; case is forgiven.
TEST(SkinPackage, ImageNamesStayInTheSkin) {
  qxtest::TTempDir Dir;
  fs::create_directories(Dir.File("Folder/Img"));
  TQXBitmap32 Pixel(1, 1);
  Pixel.Clear(0xFF00FF00);
  TSkinLocation L;
  L.Folder = Dir.File("Folder/");
  ASSERT_TRUE(qxtest::WriteFile(Dir.File("secret.bmp"), "BM"));
  TQXBitmap32 Image;
  std::string Error;
  EXPECT_FALSE(LoadSkinImage(L, "../secret.bmp", Image, Error));
  EXPECT_NE(Error.find("leaves"), std::string::npos);
  EXPECT_FALSE(LoadSkinImage(L, "img/none.png", Image, Error));
  ASSERT_TRUE(qxtest::WriteFile(Dir.File("Folder/Img/Main.PNG"), EncodePNG(Pixel)));
  ASSERT_TRUE(LoadSkinImage(L, "img\\main.png", Image, Error)) << Error;
  EXPECT_EQ(Image.Pixel(0, 0), 0xFF00FF00u);
}

// The skins folders offer folders (never one named "base", in any case) and
// .qz3 packages (listed without the extension, loaded by the file's name),
// sorted by caption; a name in both folders is listed once, the first
// folder's, and that is the one a load by name finds.
TEST(SkinFolders, ListedAndLocated) {
  qxtest::TTempDir User, Program;
  for (const char* Folder : {"BASE", "My.Skins", "zeta"}) fs::create_directories(User.File(Folder));
  fs::create_directories(Program.File("base"));
  fs::create_directories(Program.File("Alpha"));
  for (const char* File : {"Ocean.qz3", "Shared.QZ3", "notes.txt", "other.zip"})
    ASSERT_TRUE(qxtest::WriteFile(User.File(File), "x"));
  ASSERT_TRUE(qxtest::WriteFile(Program.File("Shared.QZ3"), "y"));

  std::vector<std::string> Rows;
  for (const TSkinEntry& Skin : ListSkins({User.Path() + "/", Program.Path() + "/"}))
    Rows.push_back(Skin.Caption + "=" + Skin.Name + (Skin.Package ? " package" : ""));
  EXPECT_EQ(Rows, (std::vector<std::string>{"Alpha=Alpha", "My.Skins=My.Skins", "Ocean=Ocean.qz3 package",
                                            "Shared=Shared.QZ3 package", "zeta=zeta"}));
  EXPECT_TRUE(ListSkins({User.File("missing/")}).empty());

  const char* Old = std::getenv("XDG_DATA_HOME");
  const std::string Saved = Old ? Old : "";
  setenv("XDG_DATA_HOME", User.Path().c_str(), 1);
  fs::create_directories(fs::path(UserSkinsFolder()) / "Mine");
  EXPECT_EQ(LocateSkin("Mine", false).Folder, UserSkinsFolder() + "Mine/");
  EXPECT_EQ(LocateSkin("Elsewhere.qz3", false).PackagePath, SkinsFolder() + "Elsewhere.qz3");
  if (Old)
    setenv("XDG_DATA_HOME", Saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}
