#pragma once
// Helpers shared by the tag readers and writers: byte order, text encodings,
// and the rewrite of a user's file through a temporary file.
//
// Text inside the program is UTF-8. Readers decode what the file format says
// and never pass invalid UTF-8 on (QXTextEncoding holds the UTF-8 basics).

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

class TQXFile;

inline uint32_t ReadBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t ReadBE24(const unsigned char* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
inline uint32_t ReadLE32(const unsigned char* p) {
  return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t ReadLE16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Four bytes of 7 bits each, most significant first.
inline uint32_t ReadSyncSafe(const unsigned char* p) {
  return (uint32_t(p[0] & 0x7F) << 21) | (uint32_t(p[1] & 0x7F) << 14) | (uint32_t(p[2] & 0x7F) << 7) | (p[3] & 0x7F);
}
void AppendBE32(std::string& Out, uint32_t Value);
void AppendLE32(std::string& Out, uint32_t Value);
void AppendSyncSafe(std::string& Out, uint32_t Value);
void StoreLE32(std::string& Out, size_t At, uint32_t Value);

inline const unsigned char* Bytes(std::string_view Text) {
  return reinterpret_cast<const unsigned char*>(Text.data());
}

// Text without leading and trailing spaces, control characters and zero bytes.
std::string_view TrimText(std::string_view Text);
// Text up to (not including) its first zero byte.
std::string_view UpToZero(std::string_view Text);

std::string Latin1ToUTF8(std::string_view Text);
// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD. Stops at a
// zero code unit.
std::string UTF16ToUTF8(std::string_view Bytes, bool BigEndian);
// The longest prefix of Text that is valid UTF-8 (sequences of 1 to 4 bytes).
std::string_view ValidUTF8Prefix(std::string_view Text);
// Text of unknown encoding: UTF-8 when it is valid UTF-8, else Windows-1252
// (what 8-bit programs on the original platform wrote).
std::string TextFromUnknownEncoding(std::string_view Text);
// True when every character of the UTF-8 Text is below U+0100.
bool FitsLatin1(std::string_view Text);
// UTF-8 to Latin-1; characters Latin-1 cannot hold become '?'.
std::string UTF8ToLatin1(std::string_view Text);
// UTF-8 to UTF-16 little endian, without a byte-order mark.
std::string UTF8ToUTF16LE(std::string_view Text);

// The first run of decimal digits in Text; 0 when there is none or its value
// is above Max.
uint32_t FirstNumber(std::string_view Text, uint32_t Max);

// Count bytes at Offset, fewer at the end of the file; empty on failure.
std::string ReadAt(TQXFile& File, int64_t Offset, size_t Count);

// The user may change the file: it is a regular file we may write.
bool IsWritableFile(const std::string& Path);

// Builds a new version of a file in a hidden temporary file of the same folder
// and renames it over the original only when it is complete. Until Commit the
// original is never touched; a rewrite that is abandoned (or a process that
// dies) leaves the original byte-identical.
class TFileRewrite {
 public:
  explicit TFileRewrite(const std::string& Path);
  ~TFileRewrite();
  TFileRewrite(const TFileRewrite&) = delete;
  TFileRewrite& operator=(const TFileRewrite&) = delete;

  bool Ok() const { return FOk; }
  bool Append(std::string_view Data);
  // Bytes [From, To) of the original file.
  bool CopyRange(int64_t From, int64_t To);
  int64_t Written() const { return FWritten; }
  // Flushes, keeps the original's permissions and renames over it.
  bool Commit();

 private:
  std::string FPath;
  std::string FTemp;
  int FSource = -1;
  int FTarget = -1;
  int64_t FWritten = 0;
  bool FOk = false;
};

}  // namespace qx
