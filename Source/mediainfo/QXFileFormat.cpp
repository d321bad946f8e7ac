#include "QXFileFormat.h"

#include <cstring>
#include <string_view>

#include "QXFiles.h"

namespace qx {

namespace {

// Reads Count bytes at Offset into the front of Buffer. Bytes the file does not
// have keep what the buffer held, as the detection rules expect.
void ReadAt(TQXFile& file, int64_t offset, unsigned char* buffer, size_t count) {
  if (file.Seek(offset)) file.Read(buffer, count);
}

bool Same(const unsigned char* bytes, const char* text, size_t count) {
  return std::memcmp(bytes, text, count) == 0;
}

TFileFormat DetectRIFF(TQXFile& file, unsigned char* buffer) {
  ReadAt(file, 8, buffer, 4);
  if (Same(buffer, "AVI ", 4)) return ffAVI;
  if (Same(buffer, "WAVE", 4)) return ffWAV;
  if (Same(buffer, "CDDA", 4)) return ffCDA;
  if (Same(buffer, "CDXA", 4)) {
    ReadAt(file, 36, buffer, 4);
    return Same(buffer, "data", 4) ? ffMPEG1 : ffUnknown;
  }
  return ffUnknown;
}

TFileFormat DetectOgg(TQXFile& file, unsigned char* buffer) {
  ReadAt(file, 29, buffer, 6);
  if (Same(buffer, "vorbis", 6)) return ffOggVorbis;
  if (Same(buffer, "video", 5)) return ffOggVideo;
  return ffUnknown;
}

TFileFormat DetectMPEGProgram(TQXFile& file, unsigned char* buffer) {
  ReadAt(file, 12, buffer, 4);
  if (Same(buffer, "\x00\x00\x01\xBB", 4)) return ffMPEG1;
  if (Same(buffer + 1, "\xF8\x00\x00", 3)) return ffMPEG2;
  return ffUnknown;
}

// Matroska writers put other EBML header elements before the DocType, so
// "matroska" is rarely at offset 8: look for the DocType in the EBML header.
bool IsEBMLMatroska(TQXFile& file) {
  unsigned char header[64] = {};
  ReadAt(file, 0, header, sizeof header);
  if (!Same(header, "\x1A\x45\xDF\xA3", 4)) return false;
  const std::string_view text(reinterpret_cast<const char*>(header), file.BytesMoved());
  return text.find("\x42\x82") != std::string_view::npos &&
         (text.find("matroska") != std::string_view::npos || text.find("webm") != std::string_view::npos);
}

TFileFormat DetectByFirstBytes(TQXFile& file, unsigned char* buffer) {
  ReadAt(file, 0, buffer, 4);
  TFileFormat kind = ffUnknown;
  // Every ID3v2 version (2.2, 2.3, 2.4) starts MPEG audio files today.
  const bool id3v2 = Same(buffer, "ID3", 3) && buffer[3] >= 2 && buffer[3] <= 4;
  if ((buffer[0] == 0xFF && (buffer[1] & 0xE0) == 0xE0) || id3v2) kind = ffMPEGAudio;
  if (Same(buffer, "\x30\x26\xB2\x75", 4)) kind = ffASF;
  return kind;
}

}  // namespace

TFileFormat GetFileFormat(const std::string& path) {
  TQXFile file(path, false, fmReadDenyWrite);
  if (!file.Opened()) return ffUnknown;
  unsigned char buffer[8] = {};
  ReadAt(file, 0, buffer, 4);
  if (Same(buffer, "RIFF", 4)) return DetectRIFF(file, buffer);
  if (Same(buffer, "OggS", 4)) return DetectOgg(file, buffer);
  if (Same(buffer, ".RMF", 4)) return ffRealMedia;
  if (Same(buffer, "\x00\x00\x01\xBA", 4)) return DetectMPEGProgram(file, buffer);
  ReadAt(file, 4, buffer, 4);
  // ISO media files (MP4, M4A, 3GP) open with "ftyp" where old QuickTime
  // movies had "moov"; both are the same container family.
  if (Same(buffer, "moov", 4) || Same(buffer, "ftyp", 4)) return ffQuickTime;
  ReadAt(file, 8, buffer, 8);
  if (Same(buffer, "matroska", 8) || IsEBMLMatroska(file)) return ffMatroska;
  return DetectByFirstBytes(file, buffer);
}

const char* FileFormatName(TFileFormat format) {
  switch (format) {
    case ffAVI: return "AVI";
    case ffWAV: return "WAV";
    case ffCDA: return "CD audio track";
    case ffOggVorbis: return "Ogg Vorbis";
    case ffOggVideo: return "Ogg video";
    case ffRealMedia: return "RealMedia";
    case ffMPEG1: return "MPEG-1 program stream";
    case ffMPEG2: return "MPEG-2 program stream";
    case ffQuickTime: return "QuickTime movie";
    case ffMatroska: return "Matroska";
    case ffMPEGAudio: return "MPEG audio";
    case ffASF: return "ASF";
    default: return "unknown";
  }
}

}  // namespace qx
