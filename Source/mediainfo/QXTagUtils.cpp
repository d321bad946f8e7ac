/*
 * Turns numbers and texts into the bytes tags store and back, and replaces a file through a
 * temporary copy. The decoders return UTF-8; the encoders walk their input with ForEachCodePoint
 * and so end at the first malformed sequence. TFileRewrite is used in order: construct, then
 * Append and CopyRange to build the new content front to back, then Commit. Its FOk flag is shared
 * by these steps: once one fails, the later ones do nothing and Commit refuses, so checking the
 * result of Commit is enough.
 */
#include "QXTagUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QXFiles.h"
#include "QXTextEncoding.h"

namespace qx {

void AppendBE32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

void AppendLE32(std::string& out, uint32_t value) {
  for (int shift = 0; shift <= 24; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

// Holds 28 bits; higher bits of the value are dropped. 257 becomes 00 00 02 01.
void AppendSyncSafe(std::string& out, uint32_t value) {
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(char((value >> shift) & 0x7F));
}

// Overwrites four bytes in place, for a size known only later. The string must already reach at +
// 4, as nothing is checked or grown here.
void StoreLE32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((value >> (8 * i)) & 0xFF);
}

std::string_view TrimText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

// Without a zero byte, find gives npos and substr returns the whole text.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

namespace {

// Calls Emit(code point) for each character of UTF-8 Text; stops at the first
// sequence that is not well-formed.
template <typename F>
void ForEachCodePoint(std::string_view text, F emit) {
  size_t at = 0;
  uint32_t cp = 0;
  while (at < text.size() && NextCodePoint(text, at, cp)) emit(cp);
}

}  // namespace

std::string Latin1ToUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A Latin-1 byte equals its code point. Bytes from 0x80 up take two bytes in UTF-8, so the
  // reserved size is only a lower bound.
  for (unsigned char c : text) AppendUTF8(out, c);
  return out;
}

std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian) {
  std::string out;
  const auto* p = Bytes(bytes);
  // An odd last byte is ignored.
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    return bigEndian ? (p[2 * i] << 8) | p[2 * i + 1] : p[2 * i] | (p[2 * i + 1] << 8);
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t cp = unit(i);
    if (cp == 0) break;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      // Each half of the pair carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      // The extra ++i skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUTF8(out, cp);
  }
  return out;
}

std::string_view ValidUTF8Prefix(std::string_view text) {
  // at follows next only after a whole sequence was accepted, so a broken or cut-off one at the
  // end is left out.
  size_t at = 0, next = 0;
  uint32_t cp = 0;
  while (next < text.size() && NextCodePoint(text, next, cp)) at = next;
  return text.substr(0, at);
}

std::string TextFromUnknownEncoding(std::string_view text) {
  return IsValidUTF8(text) ? std::string(text) : Windows1252ToUTF8(text);
}

bool FitsLatin1(std::string_view text) {
  // Validity is tested on its own because the loop stops silently at a malformed sequence and
  // would miss what follows.
  bool fits = IsValidUTF8(text);
  ForEachCodePoint(text, [&](uint32_t cp) { fits = fits && cp < 0x100; });
  return fits;
}

std::string UTF8ToLatin1(std::string_view text) {
  std::string out;
  ForEachCodePoint(text, [&](uint32_t cp) { out.push_back(cp < 0x100 ? char(cp) : '?'); });
  return out;
}

std::string UTF8ToUTF16LE(std::string_view text) {
  std::string out;
  auto put = [&](uint32_t unit) {
    out.push_back(char(unit & 0xFF));
    out.push_back(char(unit >> 8));
  };
  ForEachCodePoint(text, [&](uint32_t cp) {
    if (cp < 0x10000) {
      put(cp);
    } else {
      // The reverse of UTF16ToUTF8: U+1F600 less 0x10000 is 0xF600, which splits into D83D and
      // DE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  });
  return out;
}

uint32_t FirstNumber(std::string_view text, uint32_t max) {
  size_t at = 0;
  while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
  uint64_t value = 0;
  bool any = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + uint64_t(text[at] - '0');
    any = true;
    // Checked after each digit, so value never exceeds a 32-bit max before the next multiplication
    // and the 64-bit sum cannot overflow, however long the run of digits.
    if (value > max) return 0;
  }
  return any ? uint32_t(value) : 0;
}

std::string ReadAt(TQXFile& file, int64_t offset, size_t count) {
  // Sizes come from the file itself: never allocate more than it holds.
  count = size_t(std::clamp<int64_t>(file.Size() - offset, 0, int64_t(count)));
  std::string data(count, '\0');
  if (!file.Seek(offset) || !file.Read(data.data(), count)) return {};
  // A read may deliver less than asked; the unread zero bytes are cut off.
  data.resize(file.BytesMoved());
  return data;
}

bool IsWritableFile(const std::string& path) {
  struct stat st {};
  // A file marked read-only stays unchanged, also for the superuser.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) && access(path.c_str(), W_OK) == 0;
}

namespace {

// The same folder keeps the later rename within one file system, and the leading dot hides the
// file. "/music/a.mp3" gives a name starting with "/music/.a.mp3."; mkostemp needs the six X at
// the very end.
std::string TempNameFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".quavix3-XXXXXX";
}

bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the data, hence the loop. A result of 0 counts as failure, or
    // the loop might never end.
    if (n <= 0) return false;
    data += n;
    count -= size_t(n);
  }
  return true;
}

}  // namespace

namespace {

// The file a symbolic link points to: the link itself must survive the rename.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  // A path that cannot be resolved is used as it is.
  if (!resolved) return path;
  std::string out = resolved;
  free(resolved);
  return out;
}

}  // namespace

// FTemp is built from FPath, so FPath must stay declared before it in the class. Each early return
// leaves FOk false.
TFileRewrite::TFileRewrite(const std::string& path) : FPath(RealPath(path)), FTemp(TempNameFor(FPath)) {
  if (!IsWritableFile(FPath)) return;
  FSource = open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (FSource < 0) return;
  // mkostemp replaces the X characters inside FTemp, which from then on holds the real name for
  // rename and unlink.
  FTarget = mkostemp(FTemp.data(), O_CLOEXEC);
  FOk = FTarget >= 0;
}

TFileRewrite::~TFileRewrite() {
  if (FSource >= 0) close(FSource);
  // An open FTarget means Commit has not got as far as closing it, so the temporary file is
  // dropped. Commit sets it to -1, which keeps this from running after the rename.
  if (FTarget >= 0) {
    close(FTarget);
    unlink(FTemp.c_str());
  }
}

bool TFileRewrite::Append(std::string_view data) {
  FOk = FOk && WriteAll(FTarget, data.data(), data.size());
  if (FOk) FWritten += int64_t(data.size());
  return FOk;
}

bool TFileRewrite::CopyRange(int64_t from, int64_t to) {
  std::vector<char> buffer(1 << 16);
  while (FOk && from < to) {
    const size_t want = size_t(std::min<int64_t>(to - from, int64_t(buffer.size())));
    // pread takes its own offset, so ranges can be copied in any order. An empty or reversed range
    // copies nothing and is no error.
    const ssize_t n = pread(FSource, buffer.data(), want, from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FOk = false;  // the original is shorter than its structure said
    Append(std::string_view(buffer.data(), size_t(n)));
    from += n;
  }
  return FOk;
}

bool TFileRewrite::Commit() {
  if (!FOk) return false;
  struct stat st {};
  FOk = fstat(FSource, &st) == 0;
  // Keeps the owner when we may (only the superuser may give a file away;
  // anyone else's copy is theirs already), then the permissions.
  [[maybe_unused]] const int owned = FOk ? fchown(FTarget, st.st_uid, st.st_gid) : -1;
  // The mode is set after the owner because changing the owner can clear the set-user-ID bits.
  // mkostemp creates the file for its owner alone, so without fchmod other users would lose
  // access. fsync comes before the rename so that a crash does not leave the name on incomplete
  // data.
  FOk = FOk && fchmod(FTarget, st.st_mode & 07777) == 0 && fsync(FTarget) == 0;
  // close can still report a write error, so its result counts too.
  const bool closed = close(FTarget) == 0;
  FTarget = -1;
  if (FOk && closed && rename(FTemp.c_str(), FPath.c_str()) == 0) return true;
  // The destructor no longer sees an open target, so the temporary file has to be removed here.
  unlink(FTemp.c_str());
  return FOk = false;
}

}  // namespace qx
