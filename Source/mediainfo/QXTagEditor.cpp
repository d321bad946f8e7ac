#include "QXTagEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "QXAVITag.h"
#include "QXID3Tag.h"
#include "QXOggTag.h"
#include "QXTagUtils.h"

namespace qx {

namespace {

// The first Count characters of the UTF-8 Text.
std::string CutCharacters(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, i);
  return text;
}

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// The number a track text starts with, kept to the tag's width.
uint32_t TrackNumber(const std::string& text, uint32_t mask) {
  return text.empty() ? 0 : FirstNumber(text, std::numeric_limits<uint32_t>::max()) & mask;
}

std::string TrackText(unsigned track) { return track == 0 ? "" : std::to_string(track); }

TID3v1Fields ReadID3v1(const std::string& path) {
  const TQXID3v1Tag tag(path);
  if (!tag.Exists()) return {};
  return {true, tag.TrackText, tag.Title, tag.Artist, tag.Album, tag.Year, tag.Genre, tag.Comment};
}

TID3v2Fields ReadID3v2(const std::string& path) {
  const TQXID3v2Tag tag(path);
  if (!tag.Exists()) return {};
  return {true,          tag.TrackText, tag.Title,          tag.Artist,    tag.Album, tag.Year, tag.Genre,
          tag.Comment,   tag.Composer,  tag.OriginalArtist, tag.Copyright, tag.Link,  tag.Encoder};
}

TAVIFields ReadAVI(const std::string& path) {
  const TQXAVITag tag(path);
  TAVIFields fields;
  if (!tag.Exists()) return fields;
  fields.Present = true;
  std::copy_n(tag.Info.begin(), AVIShownItems, fields.Items.begin());
  return fields;
}

TVorbisFields ReadVorbis(const std::string& path) {
  const TQXOggTag tag(path);
  if (!tag.Exists()) return {};
  return {true, TrackText(tag.Track), tag.Title, tag.Artist, tag.Album, tag.Date, tag.Genre, tag.Comment};
}

bool WriteID3v1(const std::string& path, const TID3v1Fields& fields) {
  TQXID3v1Tag tag(path);
  if (!fields.Present) return !tag.Read() || tag.Remove();
  tag.Track = uint8_t(TrackNumber(fields.Track, 0xFF));
  tag.Title = fields.Title, tag.Artist = fields.Artist, tag.Album = fields.Album;
  tag.Year = fields.Year, tag.Comment = fields.Comment;
  tag.GenreId = TQXID3v1Tag::GenreIndex(fields.Genre);
  return tag.Write();
}

bool WriteID3v2(const std::string& path, const TID3v2Fields& fields) {
  TQXID3v2Tag tag(path);
  if (!fields.Present) return tag.Size == 0 || tag.Remove();
  // The text as typed: a "/total" after an unchanged number stays.
  tag.TrackText = fields.Track;
  tag.Track = uint16_t(TrackNumber(fields.Track, 0xFFFF));
  tag.Title = fields.Title, tag.Artist = fields.Artist, tag.Album = fields.Album, tag.Year = fields.Year;
  tag.Genre = fields.Genre, tag.Comment = fields.Comment, tag.Composer = fields.Composer;
  tag.OriginalArtist = fields.OriginalArtist, tag.Copyright = fields.Copyright;
  tag.Link = fields.Link, tag.Encoder = fields.Encoder;
  return tag.Write();
}

bool WriteAVI(const std::string& path, const TAVIFields& fields) {
  TQXAVITag tag(path);
  if (!fields.Present) return tag.Remove();
  std::copy(fields.Items.begin(), fields.Items.end(), tag.Info.begin());  // the other items stay as read
  return tag.Write();
}

bool WriteVorbis(const std::string& path, const TVorbisFields& fields) {
  TQXOggTag tag(path);
  if (!fields.Present) return tag.Remove();
  tag.Track = uint16_t(TrackNumber(fields.Track, 0xFFFF));
  tag.Title = fields.Title, tag.Artist = fields.Artist, tag.Album = fields.Album;
  tag.Date = fields.Date, tag.Genre = fields.Genre, tag.Comment = fields.Comment;
  return tag.Write();
}

bool AllEmpty(std::initializer_list<const std::string*> texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string* text) { return text->empty(); });
}

}  // namespace

TFileTags ReadFileTags(const std::string& path) {
  TFileTags tags;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return tags;
  tags.Kind = GetFileFormat(path);
  switch (tags.Kind) {
    case ffAVI: tags.AVI = ReadAVI(path); break;
    case ffMPEGAudio:
      tags.ID3v1 = ReadID3v1(path);
      tags.ID3v2 = ReadID3v2(path);
      break;
    case ffOggVorbis: tags.Vorbis = ReadVorbis(path); break;
    default: break;
  }
  return tags;
}

bool CopyID3v1ToID3v2(const TID3v1Fields& from, TID3v2Fields& to) {
  if (AllEmpty({&from.Track, &from.Title, &from.Artist, &from.Album, &from.Year, &from.Genre, &from.Comment}))
    return false;
  to.Present = true;
  to.Track = from.Track, to.Title = from.Title, to.Artist = from.Artist, to.Album = from.Album;
  to.Year = from.Year, to.Genre = from.Genre, to.Comment = from.Comment;
  return true;
}

bool CopyID3v2ToID3v1(const TID3v2Fields& from, TID3v1Fields& to) {
  if (AllEmpty({&from.Track, &from.Title, &from.Artist, &from.Album, &from.Year, &from.Genre, &from.Comment}))
    return false;
  to.Present = true;
  to.Track = CutCharacters(from.Track, ID3v1TrackLength);
  to.Title = CutCharacters(from.Title, ID3v1TextLength);
  to.Artist = CutCharacters(from.Artist, ID3v1TextLength);
  to.Album = CutCharacters(from.Album, ID3v1TextLength);
  to.Year = CutCharacters(from.Year, ID3v1YearLength);
  to.Comment = CutCharacters(from.Comment, ID3v1TextLength);
  to.Genre = TQXID3v1Tag::GenreIndex(from.Genre) < ID3v1NoGenre ? from.Genre : "";
  return true;
}

std::optional<std::string> InvalidTrackText(const TFileTags& tags) {
  std::vector<const std::string*> tracks;
  if (tags.Kind == ffMPEGAudio) {
    if (tags.ID3v1.Present) tracks.push_back(&tags.ID3v1.Track);
    if (tags.ID3v2.Present) tracks.push_back(&tags.ID3v2.Track);
  }
  if (tags.Kind == ffOggVorbis && tags.Vorbis.Present) tracks.push_back(&tags.Vorbis.Track);
  for (const std::string* track : tracks)
    if (!track->empty() && !StartsWithDigit(*track)) return *track;
  return std::nullopt;
}

bool WriteFileTags(const std::string& path, const TFileTags& tags) {
  switch (tags.Kind) {
    case ffAVI: return WriteAVI(path, tags.AVI);
    case ffMPEGAudio: {
      const bool v1 = WriteID3v1(path, tags.ID3v1);
      return WriteID3v2(path, tags.ID3v2) && v1;
    }
    case ffOggVorbis: return WriteVorbis(path, tags.Vorbis);
    default: return true;
  }
}

// ---------------------------------------------------------------- pictures

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

// The description of a picture frame, in its text encoding, as UTF-8; Rest
// moves past its terminator. False without one.
bool TakeDescription(std::string_view& rest, uint8_t encoding, std::string& description) {
  const bool wide = encoding == 1 || encoding == 2;
  size_t end = std::string_view::npos;
  if (wide) {
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
      if (rest[i] == 0 && rest[i + 1] == 0) {
        end = i;
        break;
      }
  } else {
    end = rest.find('\0');
  }
  if (end == std::string_view::npos) return false;
  const std::string_view text = rest.substr(0, end);
  if (encoding == 0) {
    description = Latin1ToUTF8(text);
  } else if (encoding == 3) {
    description = std::string(ValidUTF8Prefix(text));
  } else {
    const bool bigEndian = encoding == 2 || (text.size() >= 2 && Bytes(text)[0] == 0xFE);
    const bool bom = text.size() >= 2 && ((Bytes(text)[0] == 0xFF && Bytes(text)[1] == 0xFE) ||
                                          (Bytes(text)[0] == 0xFE && Bytes(text)[1] == 0xFF));
    description = UTF16ToUTF8(text.substr(bom ? 2 : 0), bigEndian);
  }
  rest.remove_prefix(end + (wide ? 2 : 1));
  return true;
}

std::string MimeOfFormat(std::string_view format) {
  std::string lower(format);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return "image/" + (lower == "jpg" ? std::string("jpeg") : lower);
}

// A big-endian 32-bit length at Rest's start, and that many bytes after it.
bool TakeSized(std::string_view& rest, std::string_view& value) {
  if (rest.size() < 4) return false;
  const uint32_t size = ReadBE32(Bytes(rest));
  if (size > rest.size() - 4) return false;
  value = rest.substr(4, size);
  rest.remove_prefix(4 + size_t(size));
  return true;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool ParseID3v2Picture(std::string_view payload, int version, TEmbeddedPicture& picture) {
  picture = {};
  if (payload.empty()) return false;
  const auto encoding = static_cast<uint8_t>(payload[0]);
  if (encoding > 3) return false;
  std::string_view rest = payload.substr(1);
  if (version == 2) {
    if (rest.size() < 4) return false;
    picture.MimeType = MimeOfFormat(rest.substr(0, 3));
    rest.remove_prefix(3);
  } else {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return false;
    picture.MimeType = Latin1ToUTF8(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (rest.empty()) return false;
  picture.Type = static_cast<uint8_t>(rest[0]);
  rest.remove_prefix(1);
  if (!TakeDescription(rest, encoding, picture.Description) || rest.empty()) return false;
  picture.Data.assign(rest);
  return true;
}

bool ParseFlacPicture(std::string_view block, TEmbeddedPicture& picture) {
  picture = {};
  std::string_view mime, description, data;
  if (block.size() < 4) return false;
  picture.Type = int(ReadBE32(Bytes(block)) & 0xFF);
  block.remove_prefix(4);
  if (!TakeSized(block, mime) || !TakeSized(block, description) || block.size() < 16) return false;
  block.remove_prefix(16);  // width, height, depth, colours: the image says them itself
  if (!TakeSized(block, data) || data.empty()) return false;
  picture.MimeType = Latin1ToUTF8(mime);
  picture.Description = std::string(ValidUTF8Prefix(description));
  picture.Data.assign(data);
  return true;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int value = Base64Value(c);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | uint32_t(value);
    if ((count += 6) >= 8) {
      count -= 8;
      out += char((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::vector<TEmbeddedPicture> EmbeddedPictures(const std::string& path, TFileFormat kind) {
  std::vector<TEmbeddedPicture> pictures;
  TEmbeddedPicture picture;
  if (kind == ffMPEGAudio) {
    const TQXID3v2Tag tag(path);
    const char* id = tag.Version() == 2 ? "PIC" : "APIC";
    std::string payload;
    for (const TID3v2Frame& frame : tag.Frames())
      if (frame.Id == id && ID3v2FramePayload(frame, tag.Version(), payload) &&
          ParseID3v2Picture(payload, tag.Version(), picture))
        pictures.push_back(std::move(picture));
  } else if (kind == ffOggVorbis) {
    constexpr std::string_view kName = "METADATA_BLOCK_PICTURE=";
    const TQXOggTag tag(path);
    for (const std::string& item : tag.Comments()) {
      if (!StartsWithNoCase(item, kName)) continue;
      const std::optional<std::string> block = DecodeBase64(std::string_view(item).substr(kName.size()));
      if (block && ParseFlacPicture(*block, picture)) pictures.push_back(std::move(picture));
    }
  }
  std::stable_sort(pictures.begin(), pictures.end(),
                   [](const TEmbeddedPicture& a, const TEmbeddedPicture& b) { return a.Type == 3 && b.Type != 3; });
  return pictures;
}

}  // namespace qx
