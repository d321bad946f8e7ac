/*
 * Carries out file access over POSIX calls, with failures kept as a status code instead of thrown.
 * The base class owns the descriptor: derived constructors open it through one shared helper and
 * the destructor closes it. The binary class tracks its own position and size, serves reads from a
 * window of the file and writes straight through, dropping that window first. The text class reads
 * forward in chunks, cuts them into lines, and writes each line directly.
 */
#include "QXFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qx {

namespace {

bool IsRegularFile(const std::string& name) {
  struct stat st {};
  return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The low four bits hold the access and the rest the sharing part: 18 gives 2 (read and write), 33
// gives 1 (write), 32 gives 0 (read).
int AccessFlags(uint8_t mode) {
  switch (mode & 0x0F) {
    case 1: return O_WRONLY;
    case 2: return O_RDWR;
    default: return O_RDONLY;
  }
}

}  // namespace

TQXCustomFile::TQXCustomFile(std::string fileName, bool overwrite, uint8_t openMode)
    : FFileName(std::move(fileName)), FOverwrite(overwrite), FOpenMode(openMode) {}

TQXCustomFile::~TQXCustomFile() {
  if (FHandle >= 0) close(FHandle);
}

bool TQXCustomFile::OpenDescriptor(int flags) {
  // The permission bits 0644 matter only when the flags include O_CREAT.
  FHandle = open(FFileName.c_str(), flags | O_CLOEXEC, 0644);
  FLastError = FHandle >= 0 ? 0 : errno;
  FOpened = FHandle >= 0;
  return FOpened;
}

TQXFile::TQXFile(std::string fileName, bool overwrite, uint8_t openMode)
    : TQXCustomFile(std::move(fileName), overwrite, openMode) {
  // Directories, devices and missing files all end here with ENOENT, before any open is tried.
  if (!IsRegularFile(FFileName)) {
    FLastError = ENOENT;
    return;
  }
  struct stat st {};
  if (OpenDescriptor(AccessFlags(FOpenMode)) && fstat(FHandle, &st) == 0) FSize = st.st_size;
}

bool TQXFile::Read(void* buffer, size_t count) {
  FBytesMoved = 0;
  if (!FOpened || FSeekPastEnd) {
    // An object that never opened keeps the error from its constructor.
    if (FOpened) FLastError = EINVAL;
    return false;
  }
  if (!ReadBuffered(static_cast<char*>(buffer), count)) return false;
  FLastError = 0;
  return true;
}

bool TQXFile::ReadBuffered(char* out, size_t count) {
  while (FBytesMoved < count) {
    const size_t copied = CopyFromBuffer(out + FBytesMoved, count - FBytesMoved);
    // Nothing copied means the position lies outside the window. Refilling starts the window at
    // the position, so the next turn copies at least one byte unless the file ends there.
    if (copied == 0) {
      if (!FillBuffer()) return false;
      if (FBuffer.empty()) break;  // the end of the file
      continue;
    }
    FBytesMoved += copied;
    FPosition += static_cast<int64_t>(copied);
  }
  return true;
}

size_t TQXFile::CopyFromBuffer(char* out, size_t count) {
  // With a window of 50 bytes starting at 1000 and the position at 1010, the offset is 10 and at
  // most 40 bytes can be copied.
  const int64_t offset = FPosition - FBufferStart;
  if (offset < 0 || offset >= static_cast<int64_t>(FBuffer.size())) return 0;
  const size_t copied = std::min(count, FBuffer.size() - static_cast<size_t>(offset));
  std::memcpy(out, FBuffer.data() + offset, copied);
  return copied;
}

bool TQXFile::FillBuffer() {
  constexpr size_t kBufferSize = 16 * 1024;
  FBuffer.resize(kBufferSize);
  FBufferStart = FPosition;
  ssize_t n;
  // pread and pwrite take the position explicitly, so FPosition is the only one that counts and
  // Seek needs no system call.
  do n = pread(FHandle, FBuffer.data(), kBufferSize, FPosition);
  while (n < 0 && errno == EINTR);
  // A failed read leaves the window empty, so stale bytes are not served later.
  FBuffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (n < 0) FLastError = errno;
  return n >= 0;
}

bool TQXFile::Write(const void* buffer, size_t count) {
  FBytesMoved = 0;
  if (!FOpened) return false;
  // The window may overlap the bytes about to change.
  FBuffer.clear();
  const auto* in = static_cast<const char*>(buffer);
  while (FBytesMoved < count) {
    const ssize_t n = pwrite(FHandle, in + FBytesMoved, count - FBytesMoved, FPosition);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FLastError = n < 0 ? errno : EIO;
      return false;
    }
    FBytesMoved += static_cast<size_t>(n);
    FPosition += n;
  }
  // In a 100-byte file, 10 bytes written at 50 leave the size at 100; written at 95 they make it
  // 105.
  FSize = std::max(FSize, FPosition);
  FSeekPastEnd = false;
  FLastError = 0;
  return true;
}

bool TQXFile::Seek(int64_t position) {
  if (!FOpened) return false;
  if (position < 0) {
    FLastError = EINVAL;
    return false;
  }
  // The position moves even when the result is false, so a write can follow beyond the end.
  // Seeking exactly to the end succeeds, and a read there moves zero bytes.
  FPosition = position;
  // A seek beyond the end sets a status and makes the following reads fail.
  FSeekPastEnd = position > FSize;
  FLastError = FSeekPastEnd ? EINVAL : 0;
  return !FSeekPastEnd;
}

int64_t TQXFile::Position() const { return FOpened ? FPosition : 0; }

int64_t TQXFile::Size() const { return FOpened ? FSize : 0; }

bool TQXFile::Truncate() {
  if (!FOpened) return false;
  // The window may hold bytes beyond the cut, which is made at the current position.
  FBuffer.clear();
  const bool ok = ftruncate(FHandle, FPosition) == 0;
  if (ok) FSize = FPosition;
  FLastError = ok ? 0 : errno;
  return ok;
}

bool TQXFile::Eof() const { return FOpened && FPosition >= FSize; }

TQXTextFile::TQXTextFile(std::string fileName, bool overwrite, uint8_t openMode)
    : TQXCustomFile(std::move(fileName), overwrite, openMode) {
  if (FFileName.empty()) return;
  struct stat st {};
  if (stat(FFileName.c_str(), &st) != 0)
    OpenDescriptor(O_RDWR | O_CREAT | O_TRUNC);  // a missing file starts empty
  else if (FOpenMode == fmReadShareAll)
    OpenDescriptor(O_RDONLY);
  else if (FOverwrite)
    OpenDescriptor(O_WRONLY | O_TRUNC);
  else
    OpenDescriptor(O_WRONLY | O_APPEND);
}

bool TQXTextFile::Fill() {
  if (FAtEnd) return false;
  // Dropping consumed text shifts the indexes into FBuffer, so ReadLine searches again after each
  // fill.
  if (FBufferPos > 0) {
    FBuffer.erase(0, FBufferPos);
    FBufferPos = 0;
  }
  char chunk[65536];
  ssize_t n;
  do n = read(FHandle, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    // Both the end and a read error are final; only FLastError tells them apart.
    FAtEnd = true;
    FLastError = n < 0 ? errno : 0;
    return false;
  }
  FBuffer.append(chunk, static_cast<size_t>(n));
  return true;
}

bool TQXTextFile::ReadLine(std::string& text) {
  text.clear();
  if (!FOpened) return false;
  // A CR at the end of what was read may be the first half of a CR LF.
  auto lineEnd = [this] {
    const size_t end = FBuffer.find_first_of("\r\n", FBufferPos);
    return end + 1 == FBuffer.size() && FBuffer[end] == '\r' ? std::string::npos : end;
  };
  size_t end;
  while ((end = lineEnd()) == std::string::npos)
    if (!Fill()) break;
  if (end == std::string::npos) {
    if (FBufferPos >= FBuffer.size()) return false;
    // No more input can follow, so a final CR now counts as a line end: "a\r" yields "a". Text
    // without a line end is returned whole.
    end = FBuffer.find_first_of("\r\n", FBufferPos);
    if (end == std::string::npos) end = FBuffer.size();
  }
  text.assign(FBuffer, FBufferPos, end - FBufferPos);
  const bool crlf = end + 1 < FBuffer.size() && FBuffer[end] == '\r' && FBuffer[end + 1] == '\n';
  // An unterminated last line has its end at the buffer size, and the limit stops the position
  // from passing it.
  FBufferPos = std::min(FBuffer.size(), end + (crlf ? 2 : 1));
  return true;
}

bool TQXTextFile::WriteLine(std::string_view text) {
  if (!FOpened) return false;
  std::string line(text);
  line += "\r\n";
  std::string_view left = line;
  while (!left.empty()) {
    const ssize_t n = write(FHandle, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FLastError = n < 0 ? errno : EIO;
      return false;
    }
    left.remove_prefix(static_cast<size_t>(n));
  }
  FLastError = 0;
  return true;
}

// May read from the file to find out, so it is not const.
bool TQXTextFile::Eof() {
  if (!FOpened) return false;
  if (FBufferPos < FBuffer.size()) return false;
  return !Fill();
}

}  // namespace qx
