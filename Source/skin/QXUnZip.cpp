/*
 * Extracts a zip package below one folder through minizip, and manages the folder that packages
 * are unpacked into. ExtractZip walks the entries in archive order: SafeEntryPath turns each
 * stored name into a relative path, entries that it refuses or that are links are skipped and
 * listed, and CopyEntry writes the files. One byte budget runs across all entries. The first
 * failure that is not a skip ends the walk and leaves the files of earlier entries in place.
 */
#include "QXUnZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include <utime.h>

namespace qx {

namespace {

constexpr size_t BlockSize = 8192;
constexpr unsigned MaxNameBytes = 4096;

struct TZipClose {
  void operator()(void* Zip) const { unzClose(Zip); }
};
using TZip = std::unique_ptr<void, TZipClose>;

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

// The high byte of version names the host system; for Unix the upper 16 bits of external_fa hold
// the file mode, so 0xA1FF0000 gives mode 0xA1FF, whose type bits 0xA000 mean a link.
bool IsLink(const unz_file_info64& Info) {
  const unsigned Host = unsigned(Info.version >> 8);
  constexpr unsigned UnixHost = 3;
  return Host == UnixHost && ((Info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

time_t LocalTime(const tm_unz& D) {
  std::tm T{};
  // minizip gives the full year, so 2024 becomes 124, while its month already counts from 0. With
  // tm_isdst at -1 mktime works out daylight saving itself.
  T.tm_year = int(D.tm_year) - 1900;
  T.tm_mon = int(D.tm_mon);
  T.tm_mday = int(D.tm_mday);
  T.tm_hour = int(D.tm_hour);
  T.tm_min = int(D.tm_min);
  T.tm_sec = int(D.tm_sec);
  T.tm_isdst = -1;
  return std::mktime(&T);
}

bool MakeFolders(const std::string& Path) {
  std::error_code Ec;
  std::filesystem::create_directories(Path, Ec);
  return std::filesystem::is_directory(Path, Ec) && !std::filesystem::is_symlink(Path, Ec);
}

// Copies the open entry into Target; Budget is what may still be written.
TUnzipStatus CopyEntry(void* Zip, const std::string& Target, uint64_t& Budget, std::string& Error) {
  TFd Out;
  // O_TRUNC lets a later entry of the same name replace an earlier one; O_NOFOLLOW makes the open
  // fail when Target itself is a link.
  Out.Fd = open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (Out.Fd < 0) {
    Error = "cannot write " + Target;
    return TUnzipStatus::EntryFailed;
  }
  char Buffer[BlockSize];
  for (;;) {
    const int Got = unzReadCurrentFile(Zip, Buffer, BlockSize);
    if (Got == 0) return TUnzipStatus::Ok;
    if (Got < 0) {
      Error = "damaged entry " + Target;
      return TUnzipStatus::EntryFailed;
    }
    // Counts the bytes really unpacked, whatever size the header states: with 10000 left, a
    // 12000-byte entry writes one block of 8192, and the next 3808 exceed the remaining 1808.
    if (uint64_t(Got) > Budget) {
      Error = "the package unpacks to more than the allowed size";
      return TUnzipStatus::LimitExceeded;
    }
    Budget -= uint64_t(Got);
    if (write(Out.Fd, Buffer, size_t(Got)) != Got) {
      Error = "cannot write " + Target;
      return TUnzipStatus::EntryFailed;
    }
  }
}

}  // namespace

// Example: "img\.\a//b.png" becomes "img/a/b.png". "/a", "C:a" and "a/../b" are refused, the last
// although it would stay inside, and so is "./", which leaves no name. Relative can hold a partial
// path after a refusal.
bool SafeEntryPath(std::string_view Name, std::string& Relative, bool& IsFolder) {
  Relative.clear();
  IsFolder = false;
  if (Name.empty() || Name.find('\0') != std::string_view::npos) return false;
  std::string Path(Name);
  for (char& C : Path)
    if (C == '\\') C = '/';
  if (Path.front() == '/' || (Path.size() >= 2 && Path[1] == ':')) return false;
  IsFolder = Path.back() == '/';
  size_t Start = 0;
  while (Start < Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    const std::string_view Part(Path.data() + Start, End - Start);
    if (Part == "..") return false;
    if (!Part.empty() && Part != ".") {
      if (!Relative.empty()) Relative += '/';
      Relative += Part;
    }
    Start = End + 1;
  }
  return !Relative.empty();
}

TUnzipResult ExtractZip(const std::string& ZipPath, const std::string& Folder, const TUnzipLimits& Limits) {
  TUnzipResult Result;
  TZip Zip(unzOpen64(ZipPath.c_str()));
  if (!Zip) {
    Result.Status = TUnzipStatus::OpenFailed;
    Result.Error = ZipPath + " is not a readable zip archive";
    return Result;
  }
  std::string Base = Folder;
  if (Base.empty() || Base.back() != '/') Base += '/';
  if (!MakeFolders(Base)) {
    Result.Status = TUnzipStatus::EntryFailed;
    Result.Error = "cannot create " + Base;
    return Result;
  }
  uint64_t Budget = Limits.MaxTotalBytes;
  uint32_t Entries = 0;
  auto Stop = [&](TUnzipStatus Status, std::string Error) {
    Result.Status = Status;
    Result.Error = std::move(Error);
    return Result;
  };
  for (int Step = unzGoToFirstFile(Zip.get()); Step == UNZ_OK; Step = unzGoToNextFile(Zip.get())) {
    if (++Entries > Limits.MaxEntries) return Stop(TUnzipStatus::LimitExceeded, "the package has too many entries");
    unz_file_info64 Info{};
    // The extra zero byte ends a name that fills the whole buffer, where minizip adds no
    // terminator; longer names arrive cut and are skipped below by size_filename.
    char Name[MaxNameBytes + 1] = {};
    if (unzGetCurrentFileInfo64(Zip.get(), &Info, Name, MaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
      return Stop(TUnzipStatus::EntryFailed, "damaged entry header");
    const std::string Stored(Name, strnlen(Name, MaxNameBytes));
    std::string Relative;
    bool IsFolder = false;
    if (Info.size_filename > MaxNameBytes || IsLink(Info) || !SafeEntryPath(Stored, Relative, IsFolder)) {
      Result.Skipped.push_back(Stored);
      continue;
    }
    const std::string Target = Base + Relative;
    const size_t Slash = Target.rfind('/');
    if (!MakeFolders(IsFolder ? Target : Target.substr(0, Slash)))
      return Stop(TUnzipStatus::EntryFailed, "cannot create the folder of " + Relative);
    if (IsFolder) continue;
    // Refuses by the stated size before a file is created; CopyEntry still counts the real bytes.
    if (Info.uncompressed_size > Budget)
      return Stop(TUnzipStatus::LimitExceeded, "the package unpacks to more than the allowed size");
    if (unzOpenCurrentFile(Zip.get()) != UNZ_OK) return Stop(TUnzipStatus::EntryFailed, "cannot open entry " + Stored);
    std::string Error;
    const TUnzipStatus Copied = CopyEntry(Zip.get(), Target, Budget, Error);
    // minizip reports a checksum mismatch only on closing, after all data was read, so a copy that
    // went well can still turn out damaged here.
    const bool CrcOk = unzCloseCurrentFile(Zip.get()) == UNZ_OK;
    if (Copied != TUnzipStatus::Ok || !CrcOk) {
      if (Copied == TUnzipStatus::LimitExceeded) unlink(Target.c_str());
      return Stop(Copied == TUnzipStatus::Ok ? TUnzipStatus::EntryFailed : Copied,
                  Copied == TUnzipStatus::Ok ? "damaged entry " + Stored : Error);
    }
    const time_t When = LocalTime(Info.tmu_date);
    if (When != time_t(-1)) {
      const utimbuf Times{When, When};
      utime(Target.c_str(), &Times);
    }
    Result.Extracted.push_back(Relative);
  }
  return Result;
}

std::string UnpackFolder() {
  // An empty variable counts as unset. User and process id keep running programs apart, as in
  // "/tmp/_qx3sktmp-1000-4242/".
  const char* Base = std::getenv("XDG_RUNTIME_DIR");
  if (!Base || !*Base) Base = std::getenv("TMPDIR");
  if (!Base || !*Base) Base = "/tmp";
  return std::string(Base) + "/_qx3sktmp-" + std::to_string(getuid()) + "-" + std::to_string(getpid()) + "/";
}

bool PrepareUnpackFolder() {
  const std::string Folder = UnpackFolder();
  // With the trailing slash lstat would follow a link and report its target. An existing folder is
  // accepted only if it is a real directory owned by this user.
  const std::string Path = Folder.substr(0, Folder.size() - 1);
  if (mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat St {};
  return lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid();
}

void RemoveUnpackFolder() {
  std::error_code Ec;
  std::filesystem::remove_all(UnpackFolder(), Ec);
}

}  // namespace qx
