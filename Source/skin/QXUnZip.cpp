/*
 * Unpacks a zip archive through minizip, which reads the package by way of callbacks onto a window
 * held in memory. ExtractZip drives the work: for each entry it reads the header, turns the stored
 * name into a relative path or skips the entry, makes the folders, copies the data and sets the
 * file time. One byte budget runs through all the copies, and the first failure or exceeded limit
 * ends the extraction with the earlier files left in place. The unpack folder functions are
 * separate: they derive the same path from the environment, user and process on each call, so they
 * keep no state.
 */
#include "QXUnZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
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

// Closing the archive also closes its stream through TPackageFile::Close, which deletes the object
// that Open released to minizip.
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

// minizip reads a package a few bytes at a time and seeks before many reads:
// once per extra-field header of every entry, and a damaged entry can claim
// 16 000 of them. Through stdio each seek is a system call, so the package is
// read through a window instead, where a seek only moves an offset. The
// package is taken to be as long as it was when opened.
class TPackageFile {
 public:
  static constexpr size_t WindowBytes = size_t(64) << 10;

  static voidpf ZCALLBACK Open(voidpf, const void* Path, int Mode) {
    if ((Mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto File = std::make_unique<TPackageFile>();
    File->Fd.Fd = open(static_cast<const char*>(Path), O_RDONLY | O_CLOEXEC);
    struct stat St {};
    // Only a regular file has a dependable size and can be read at any offset. On this early
    // return File still owns the object, so the descriptor is closed with it.
    if (File->Fd.Fd < 0 || fstat(File->Fd.Fd, &St) != 0 || !S_ISREG(St.st_mode)) return nullptr;
    File->Size = uint64_t(St.st_size);
    return File.release();
  }
  static int ZCALLBACK Close(voidpf, voidpf Stream) {
    delete Of(Stream);
    return 0;
  }
  static uLong ZCALLBACK Read(voidpf, voidpf Stream, void* Buffer, uLong Count) {
    return Of(Stream)->Read(Buffer, Count);
  }
  static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }
  static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf Stream) { return Of(Stream)->Position; }
  static long ZCALLBACK Seek(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin) {
    return Of(Stream)->Seek(int64_t(Offset), Origin) ? 0 : -1;
  }
  static int ZCALLBACK Error(voidpf, voidpf Stream) { return Of(Stream)->Failed ? 1 : 0; }

  // The order is that of the fields in zlib_filefunc64_def, as the initialisation is positional.
  static zlib_filefunc64_def Functions() { return {Open, Read, Write, Tell, Seek, Close, Error, nullptr}; }

 private:
  static TPackageFile* Of(voidpf Stream) { return static_cast<TPackageFile*>(Stream); }

  uLong Read(void* Buffer, uLong Count) {
    auto* Out = static_cast<uint8_t*>(Buffer);
    uLong Done = 0;
    // One request may span windows: in a 200000-byte package, 10 bytes at 65530 take 6 from the
    // window at 0, then Fill moves it to 65536 for the other 4. At the end of the file or on a
    // read error the count comes back short.
    while (Done < Count && Position < Size && (InWindow() || Fill())) {
      const size_t From = size_t(Position - WindowStart);
      const size_t Part = size_t(std::min<uint64_t>(Count - Done, WindowLength - From));
      std::memcpy(Out + Done, Window.get() + From, Part);
      Done += uLong(Part);
      Position += Part;
    }
    return Done;
  }

  // The first test keeps the unsigned subtraction from wrapping. A WindowLength of 0, as before
  // the first Fill, puts every position outside.
  bool InWindow() const { return Position >= WindowStart && Position - WindowStart < WindowLength; }

  // Near the end the window covers the last WindowBytes rather than reaching
  // past it, so a small package is read once and the directory at its end
  // stays in one window.
  bool Fill() {
    // With a Size of 100000, Position 90000 gives a window from 34464 to the end; a package of up
    // to 65536 bytes gives a window from 0.
    WindowStart = std::min(Position, Size > WindowBytes ? Size - WindowBytes : 0);
    ssize_t Got;
    // pread takes its offset as an argument, so Position is the only file position to keep right.
    do Got = pread(Fd.Fd, Window.get(), WindowBytes, off_t(WindowStart));
    while (Got < 0 && errno == EINTR);
    WindowLength = Got > 0 ? size_t(Got) : 0;
    if (Got < 0)
      Failed = true;
    else if (WindowLength < WindowBytes && WindowStart + WindowLength < Size)
      Size = WindowStart + WindowLength;  // shorter than when opened
    return InWindow();
  }

  // Offsets come as unsigned numbers; a step back arrives as its two's complement.
  bool Seek(int64_t Offset, int Origin) {
    int64_t Base = 0;
    if (Origin == ZLIB_FILEFUNC_SEEK_CUR)
      Base = int64_t(Position);
    else if (Origin == ZLIB_FILEFUNC_SEEK_END)
      Base = int64_t(Size);
    else if (Origin != ZLIB_FILEFUNC_SEEK_SET)
      return false;
    int64_t Target = 0;
    // A target beyond Size is accepted, and Read then returns 0 bytes. A refused seek leaves
    // Position as it was.
    if (__builtin_add_overflow(Base, Offset, &Target) || Target < 0) return false;
    Position = uint64_t(Target);
    return true;
  }

  TFd Fd;
  uint64_t Size = 0;
  uint64_t Position = 0;
  uint64_t WindowStart = 0;
  size_t WindowLength = 0;
  std::unique_ptr<uint8_t[]> Window = std::make_unique_for_overwrite<uint8_t[]>(WindowBytes);
  bool Failed = false;
};

bool IsLink(const unz_file_info64& Info) {
  // The high byte of the version field names the system that made the entry. Only for Unix are the
  // upper 16 bits of external_fa taken as a file mode.
  const unsigned Host = unsigned(Info.version >> 8);
  constexpr unsigned UnixHost = 3;
  return Host == UnixHost && ((Info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

time_t LocalTime(const tm_unz& D) {
  std::tm T{};
  // minizip gives the full year but a month already counted from 0, so 2024 becomes 124 and the
  // month passes unchanged.
  T.tm_year = int(D.tm_year) - 1900;
  T.tm_mon = int(D.tm_mon);
  T.tm_mday = int(D.tm_mday);
  T.tm_hour = int(D.tm_hour);
  T.tm_min = int(D.tm_min);
  T.tm_sec = int(D.tm_sec);
  // A negative value lets mktime work out whether daylight saving time applied on that date.
  T.tm_isdst = -1;
  return std::mktime(&T);
}

bool MakeFolders(const std::string& Path) {
  std::error_code Ec;
  // The error code is not looked at here; what stands at Path afterwards decides the result.
  std::filesystem::create_directories(Path, Ec);
  return std::filesystem::is_directory(Path, Ec) && !std::filesystem::is_symlink(Path, Ec);
}

// Copies the open entry into Target; Budget is what may still be written.
TUnzipStatus CopyEntry(void* Zip, const std::string& Target, uint64_t& Budget, std::string& Error) {
  TFd Out;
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
    // The check comes before the write, so the budget cannot wrap below 0 and no byte beyond it
    // reaches the disk.
    if (uint64_t(Got) > Budget) {
      Error = "the package unpacks to more than the allowed size";
      return TUnzipStatus::LimitExceeded;
    }
    Budget -= uint64_t(Got);
    // A short write, as on a full disk, counts as a failure too.
    if (write(Out.Fd, Buffer, size_t(Got)) != Got) {
      Error = "cannot write " + Target;
      return TUnzipStatus::EntryFailed;
    }
  }
}

}  // namespace

// Rebuilds the name part by part, dropping empty and "." parts: "a\.\b//c.png" becomes
// "a/b/c.png". A ".." is refused even where it would stay inside, as in "a/../b", and a name with
// nothing left, such as "./", is refused as well.
bool SafeEntryPath(std::string_view Name, std::string& Relative, bool& IsFolder) {
  Relative.clear();
  IsFolder = false;
  if (Name.empty() || Name.find('\0') != std::string_view::npos) return false;
  std::string Path(Name);
  for (char& C : Path)
    if (C == '\\') C = '/';
  // Backslashes must be converted by now, or a name starting with one would not be seen as
  // absolute.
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
  zlib_filefunc64_def Functions = TPackageFile::Functions();
  TZip Zip(unzOpen2_64(ZipPath.c_str(), &Functions));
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
    // Skipped entries and folders count as well. With a limit of 4096, the 4097th entry stops the
    // extraction.
    if (++Entries > Limits.MaxEntries) return Stop(TUnzipStatus::LimitExceeded, "the package has too many entries");
    unz_file_info64 Info{};
    // The extra zeroed byte keeps the name terminated when it fills all MaxNameBytes, as minizip
    // then adds no terminator.
    char Name[MaxNameBytes + 1] = {};
    if (unzGetCurrentFileInfo64(Zip.get(), &Info, Name, MaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
      return Stop(TUnzipStatus::EntryFailed, "damaged entry header");
    const std::string Stored(Name, strnlen(Name, MaxNameBytes));
    std::string Relative;
    bool IsFolder = false;
    // A name longer than the buffer arrives cut off, so its entry is skipped rather than written
    // under the shortened name.
    if (Info.size_filename > MaxNameBytes || IsLink(Info) || !SafeEntryPath(Stored, Relative, IsFolder)) {
      Result.Skipped.push_back(Stored);
      continue;
    }
    const std::string Target = Base + Relative;
    const size_t Slash = Target.rfind('/');
    // An archive need not list its folders, so a file's parent is made here. Base ends in "/", so
    // a slash is always found.
    if (!MakeFolders(IsFolder ? Target : Target.substr(0, Slash)))
      return Stop(TUnzipStatus::EntryFailed, "cannot create the folder of " + Relative);
    if (IsFolder) continue;
    // Refuses by the size stated in the header before a file is created; CopyEntry still counts
    // the bytes that really come out.
    if (Info.uncompressed_size > Budget)
      return Stop(TUnzipStatus::LimitExceeded, "the package unpacks to more than the allowed size");
    if (unzOpenCurrentFile(Zip.get()) != UNZ_OK) return Stop(TUnzipStatus::EntryFailed, "cannot open entry " + Stored);
    std::string Error;
    const TUnzipStatus Copied = CopyEntry(Zip.get(), Target, Budget, Error);
    // minizip reports a checksum mismatch only on closing the entry, so the result is judged after
    // this call.
    const bool CrcOk = unzCloseCurrentFile(Zip.get()) == UNZ_OK;
    if (Copied != TUnzipStatus::Ok || !CrcOk) {
      if (Copied == TUnzipStatus::LimitExceeded) unlink(Target.c_str());
      return Stop(Copied == TUnzipStatus::Ok ? TUnzipStatus::EntryFailed : Copied,
                  Copied == TUnzipStatus::Ok ? "damaged entry " + Stored : Error);
    }
    // The time is set once CopyEntry has closed the file, since a later write would replace it. A
    // date mktime cannot convert leaves the time of writing.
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
  const char* Base = std::getenv("XDG_RUNTIME_DIR");
  if (!Base || !*Base) Base = std::getenv("TMPDIR");
  if (!Base || !*Base) Base = "/tmp";
  return std::string(Base) + "/_qx3sktmp-" + std::to_string(getuid()) + "-" + std::to_string(getpid()) + "/";
}

bool PrepareUnpackFolder() {
  const std::string Folder = UnpackFolder();
  // Without the trailing "/", lstat looks at a link itself instead of the folder it points to.
  const std::string Path = Folder.substr(0, Folder.size() - 1);
  // An existing path is no failure yet; the type and owner checks below decide whether it is
  // accepted.
  if (mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat St {};
  return lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid();
}

void RemoveUnpackFolder() {
  // The error code overload keeps remove_all from throwing on file system errors; a missing folder
  // is not an error.
  std::error_code Ec;
  std::filesystem::remove_all(UnpackFolder(), Ec);
}

}  // namespace qx
