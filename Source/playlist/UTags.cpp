/*
 * Turns a media file's tags into an entry title and its headers into a length. GetFileFormat picks
 * the tag reader, the tag's fields are copied into a TTitleValues, and FormatTitle expands the
 * pattern with them; an empty string means "no title from tags" and sends GetMediaTitle to the
 * default title. Lengths follow a similar path, where 0 means unknown and hands the question to
 * the caller's probe.
 */
#include "UTags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "QXAVITag.h"
#include "QXCDATag.h"
#include "QXFileFormat.h"
#include "QXFiles.h"
#include "QXID3Tag.h"
#include "QXMPEGAudioTag.h"
#include "QXOggTag.h"
#include "QXPlaylistUtils.h"
#include "QXWavTag.h"
#include "UDebug.h"

namespace qx {

namespace {

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = ExtractName(path);
  const size_t dot = name.rfind('.');
  // Only the last dot of the name counts: "live.2.ogg" gives "ogg", and a name without a dot gives
  // an empty view.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The tag value a placeholder letter names; null for any other letter.
const std::string* TagValueOf(char letter, const TTitleValues& values) {
  switch (letter) {
    case '1': return &values.Artist;
    case '2': return &values.Title;
    case '3': return &values.Album;
    case '4': return &values.Year;
    case '5': return &values.Comment;
    case '6': return &values.Genre;
    case 'a': case 'A': return &values.Track;
    case 'b': case 'B': return &values.Composer;
    case 'c': case 'C': return &values.OriginalArtist;
    case 'd': case 'D': return &values.Copyright;
    case 'e': case 'E': return &values.Encoder;
    default: return nullptr;
  }
}

// False leaves the output untouched, which lets FormatTitle keep the percent sign as plain text.
bool AppendPathPart(char letter, std::string_view path, std::string& out) {
  switch (letter) {
    case '7': out += IsURL(path) ? path : ExtractNameOnly(path); return true;
    case '8': out += ExtractFolder(path); return true;
    case '9': out += ExtensionOf(path); return true;
    default: return false;
  }
}

// The initializer is positional, so its order must match the members of TTitleValues; swapping two
// strings would still compile and put them under the wrong placeholders.
TTitleValues ID3v2Values(const TQXID3v2Tag& tag) {
  return {tag.Artist, tag.Title,   tag.Album,          tag.Year,      tag.Comment, tag.Genre,
          tag.TrackText, tag.Composer, tag.OriginalArtist, tag.Copyright, tag.Encoder};
}

// The fields ID3v1 and Vorbis comments share.
template <typename TTag>
TTitleValues BasicValues(const TTag& tag, const std::string& year) {
  TTitleValues values;
  values.Artist = tag.Artist;
  values.Title = tag.Title;
  values.Album = tag.Album;
  values.Year = year;
  values.Comment = tag.Comment;
  values.Genre = tag.Genre;
  values.Track = tag.TrackText;
  return values;
}

// The MPEG branch asks only whether a tag exists, so a tag holding nothing the
// pattern names gives the pattern's bare separators; ID3v1 answers only when
// ID3v2 produced nothing.
std::string MPEGTitle(const std::string& path, std::string_view pattern) {
  std::string title;
  if (const TQXID3v2Tag v2(path); v2.Exists()) title = FormatTitle(pattern, ID3v2Values(v2), path);
  // With the pattern "%1 - %2" an empty ID3v2 tag gives " - ", so ID3v1 is not read; with "%2"
  // alone it gives "" and ID3v1 gets its turn.
  if (title.empty())
    if (const TQXID3v1Tag v1(path); v1.Exists()) title = FormatTitle(pattern, BasicValues(v1, v1.Year), path);
  return title;
}

std::string OggTitle(const std::string& path, std::string_view pattern) {
  const TQXOggTag tag(path);
  // Without this test a file with no title and artist would be shown as the bare separators of the
  // pattern. An album alone does not count, even when the pattern names it.
  if (tag.Title.empty() && tag.Artist.empty()) return {};
  return FormatTitle(pattern, BasicValues(tag, tag.Date), path);
}

// The AVI INFO items: title, director (as the artist) and copyright.
TTitleValues AVIValues(const TQXAVITag& tag) {
  TTitleValues values;
  // The INFO items are read only after a good status; otherwise the values stay empty, which
  // AVITitle takes as no tag.
  if (tag.Status != avsOK) return values;
  values.Title = tag.Info[0];
  values.Artist = tag.Info[1];
  values.Copyright = tag.Info[2];
  return values;
}

std::string AVITitle(const std::string& path, std::string_view pattern) {
  const TTitleValues values = AVIValues(TQXAVITag(path));
  if (values.Title.empty() && values.Artist.empty() && values.Copyright.empty()) return {};
  return FormatTitle(pattern, values, path);
}

std::string TaggedTitle(const std::string& path, std::string_view pattern) {
  switch (GetFileFormat(path)) {
    case ffAVI: return AVITitle(path, pattern);
    case ffOggVorbis: return OggTitle(path, pattern);
    case ffMPEGAudio: return MPEGTitle(path, pattern);
    default: return {};
  }
}

// Signed lengths are raised to 0 before the cast, since -1 would otherwise become 4294967295 ms.
uint32_t HeaderDuration(const std::string& path) {
  switch (GetFileFormat(path)) {
    case ffAVI: return AVIHeaderDuration(path);
    case ffWAV: return TQXWavTag(path).Duration;
    case ffCDA: return uint32_t(std::max<int32_t>(0, TQXCDATag(path).Duration));
    case ffOggVorbis: return uint32_t(std::max<int32_t>(0, TQXOggTag(path).Duration()));
    case ffMPEGAudio: return uint32_t(std::max<int32_t>(0, TQXMPEGAudioTag(path).Duration));
    default: return 0;
  }
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not shift
// into the sign bit of an int. Bytes 40 9C 00 00 give 0x9C40, or 40000.
int32_t LittleEndian32(const uint8_t* bytes) {
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

}  // namespace

std::string FormatTitle(std::string_view pattern, const TTitleValues& values, std::string_view path) {
  std::string out;
  out.reserve(pattern.size() + 64);
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign at the very end has no letter after it and is copied; the test also keeps the
    // read of the next character inside the pattern.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char letter = pattern[i + 1];
    if (const std::string* value = TagValueOf(letter, values)) {
      out += *value;
      ++i;
    } else if (AppendPathPart(letter, path, out)) {
      ++i;
    } else {
      // Only the percent sign is written here, and the letter is looked at again on the next
      // round. So "%x" stays "%x", and "%%1" gives a percent sign followed by the artist.
      out += '%';
    }
  }
  return out;
}

TTitleValues ReadTitleValues(const std::string& path) {
  switch (GetFileFormat(path)) {
    case ffAVI: return AVIValues(TQXAVITag(path));
    case ffOggVorbis: {
      const TQXOggTag tag(path);
      return BasicValues(tag, tag.Date);
    }
    case ffMPEGAudio:
      // Unlike MPEGTitle, an existing ID3v2 tag wins here even when all its fields are empty.
      if (const TQXID3v2Tag v2(path); v2.Exists()) return ID3v2Values(v2);
      if (const TQXID3v1Tag v1(path); v1.Exists()) return BasicValues(v1, v1.Year);
      return {};
    default: return {};
  }
}

std::string GetMediaTitle(const std::string& path, std::string_view pattern) {
  DebugLog("Function: GetMediaTitle (" + path + ")");
  std::string title = TaggedTitle(path, pattern);
  if (title.empty()) title = DefaultEntryTitle(path);
  DebugLog("+ Title: " + title + "\r\nFunction: GetMediaTitle... Success!");
  return title;
}

uint32_t AVIHeaderDuration(const std::string& path) {
  TQXFile file(path, false, fmReadDenyWrite);
  uint8_t header[52] = {};
  // A file shorter than the 52 bytes cannot hold the frame count at offset 48, so it counts as
  // unknown.
  if (!file.Read(header, sizeof header) || file.BytesMoved() < sizeof header) return 0;
  if (std::memcmp(header + 8, "AVI ", 4) != 0) return 0;
  const int32_t microSecondsPerFrame = LittleEndian32(header + 32);
  const int32_t totalFrames = LittleEndian32(header + 48);
  if (microSecondsPerFrame <= 0 || totalFrames <= 0) return 0;
  // The product is formed in double because it easily exceeds 32 bits: 1500 frames of 40000
  // microseconds make 60000000, or 60000 ms. A result too large for the return type is reported as
  // 0.
  const double ms = std::round(double(totalFrames) * double(microSecondsPerFrame) / 1000.0);
  return ms > double(UINT32_MAX) ? 0 : uint32_t(ms);
}

uint32_t GetMediaDuration(const std::string& path, const TDurationProbe& probe) {
  if (!FileExistsNoDialog(path)) return 0;
  const uint32_t length = HeaderDuration(path);
  // An empty probe must not be called, as std::function would throw; the header's answer, here 0,
  // is returned instead.
  if (length > 0 || !probe) return length;
  return uint32_t(std::max<int32_t>(0, probe(path)));
}

}  // namespace qx
