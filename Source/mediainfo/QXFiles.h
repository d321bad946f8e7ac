#pragma once
// File objects that never throw: each wraps one open file, remembers whether
// opening succeeded and the status of the last operation, and reports every
// operation's success as a boolean. Every operation on an object that did not
// open does nothing and returns false (or 0).
//
// Open modes name the access and what other processes may do. Linux has no
// sharing modes, so only the access part is enforced; writers of users' files
// protect them by writing a temporary file and renaming it instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// Open modes used by the callers.
inline constexpr uint8_t fmReadShareAll = 0;     // read; others may do anything
inline constexpr uint8_t fmReadWriteDenyWrite = 18;  // read and write; others may not write
inline constexpr uint8_t fmReadDenyWrite = 32;   // read; others may not write
inline constexpr uint8_t fmWriteDenyWrite = 33;  // write; others may not write

class TQXCustomFile {
 public:
  TQXCustomFile(const TQXCustomFile&) = delete;
  TQXCustomFile& operator=(const TQXCustomFile&) = delete;
  virtual ~TQXCustomFile();

  const std::string& FileName() const { return FFileName; }
  bool Opened() const { return FOpened; }
  bool Overwrite() const { return FOverwrite; }
  uint8_t OpenMode() const { return FOpenMode; }
  int32_t LastError() const { return FLastError; }

 protected:
  TQXCustomFile(std::string FileName, bool Overwrite, uint8_t OpenMode);
  bool OpenDescriptor(int Flags);

  std::string FFileName;
  bool FOpened = false;
  bool FOverwrite = false;
  uint8_t FOpenMode = 0;
  int32_t FLastError = 0;
  int FHandle = -1;
};

// Tag readers make many small reads and seeks near each other, so reads come
// from a buffer of the file's bytes; the size is read once at opening and then
// follows this object's own writes (other writers are not expected while a
// file is open: users' files are replaced by renaming, never written in place).
class TQXFile : public TQXCustomFile {
 public:
  TQXFile(std::string FileName, bool Overwrite, uint8_t OpenMode);

  // Up to Count bytes at the current position. A read that meets the end of the
  // file moves fewer bytes (see BytesMoved) and still succeeds; the rest of the
  // buffer is left as it was.
  bool Read(void* Buffer, size_t Count);
  bool Write(const void* Buffer, size_t Count);
  bool Seek(int64_t Position);
  int64_t Position() const;
  int64_t Size() const;
  bool Truncate();
  bool Eof() const;
  size_t BytesMoved() const { return FBytesMoved; }

 private:
  bool ReadBuffered(char* Out, size_t Count);
  size_t CopyFromBuffer(char* Out, size_t Count);
  bool FillBuffer();

  size_t FBytesMoved = 0;
  bool FSeekPastEnd = false;
  int64_t FPosition = 0;
  int64_t FSize = 0;
  std::string FBuffer;  // the file's bytes from FBufferStart on
  int64_t FBufferStart = 0;
};

class TQXTextFile : public TQXCustomFile {
 public:
  // A missing file is created empty, whatever the mode. An existing file is read
  // from the start with mode 0, emptied with Overwrite, else appended to.
  TQXTextFile(std::string FileName, bool Overwrite, uint8_t OpenMode);

  // The next line without its line end (LF, CR LF or a lone CR).
  bool ReadLine(std::string& Text);
  bool WriteLine(std::string_view Text);  // Text + CR LF
  bool Eof();

 private:
  bool Fill();
  std::string FBuffer;
  size_t FBufferPos = 0;
  bool FAtEnd = false;
};

}  // namespace qx
