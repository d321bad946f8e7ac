/*
 * Moves tag texts between a file and plain structs that can be edited freely. ReadFileTags finds
 * the container kind, and the matching helper opens the tag class on the path and copies its
 * fields out. WriteFileTags opens the tag class again, overwrites the shown fields and writes, so
 * values not shown come from the file itself. Present set to false asks for removal. WriteFileTags
 * does not check track texts, so InvalidTrackText has to be asked first. The two copy functions
 * work on the structs alone and touch no file.
 */
#include "QXTagEditor.h"

#include <algorithm>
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
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls in front of a lead byte
  // and never splits a character. "é1a" cut to 2 stops at the "a" and keeps three bytes.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, i);
  return text;
}

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// The number a track text starts with, kept to the tag's width.
uint32_t TrackNumber(const std::string& text, uint32_t mask) {
  // The mask wraps instead of clamping: "300" with 0xFF gives 44. "3/12" gives 3, and a number
  // beyond 32 bits gives 0.
  return text.empty() ? 0 : FirstNumber(text, std::numeric_limits<uint32_t>::max()) & mask;
}

// 0 stands for no track, matching the rule that an empty text is unset.
std::string TrackText(unsigned track) { return track == 0 ? "" : std::to_string(track); }

TID3v1Fields ReadID3v1(const std::string& path) {
  const TQXID3v1Tag tag(path);
  if (!tag.Exists()) return {};
  // The values fill the struct by position. They are nearly all strings, so a changed member order
  // would still compile and mix up the fields.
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
  // Only the leading items are shown; WriteAVI puts them back into the same slots.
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
  // When Read finds no tag there is nothing to remove, and that counts as success.
  if (!fields.Present) return !tag.Read() || tag.Remove();
  tag.Track = uint8_t(TrackNumber(fields.Track, 0xFF));
  tag.Title = fields.Title, tag.Artist = fields.Artist, tag.Album = fields.Album;
  tag.Year = fields.Year, tag.Comment = fields.Comment;
  // The tag takes a genre number, so the name is looked up here.
  tag.GenreId = TQXID3v1Tag::GenreIndex(fields.Genre);
  return tag.Write();
}

bool WriteID3v2(const std::string& path, const TID3v2Fields& fields) {
  TQXID3v2Tag tag(path);
  if (!fields.Present) return tag.Size == 0 || tag.Remove();
  // The text as typed: a "/total" after an unchanged number stays.
  tag.TrackText = fields.Track;
  // The number is set beside the text: "3/12" gives Track 3 while TrackText keeps the total.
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

// Takes pointers because an initializer list of strings would copy each text.
bool AllEmpty(std::initializer_list<const std::string*> texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string* text) { return text->empty(); });
}

}  // namespace

TFileTags ReadFileTags(const std::string& path) {
  TFileTags tags;
  std::error_code error;
  // The error_code overload reports a failed lookup as false instead of throwing, so a missing
  // path or a folder returns with Kind still ffUnknown.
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
  // Only the texts decide; from.Present is not looked at.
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
  // The cut can leave part of a total, "3/12" becoming "3/", which still starts with a digit and
  // is written as track 3.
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
  // Tags of another kind or with Present false are skipped, since their track text will not be
  // written. ID3v1 comes first, so its text is returned when both are bad.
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
      // The ID3v1 result is stored first so that a failure there does not keep the ID3v2 tag from
      // being written. With the operands of the && below swapped, it would be skipped.
      const bool v1 = WriteID3v1(path, tags.ID3v1);
      return WriteID3v2(path, tags.ID3v2) && v1;
    }
    case ffOggVorbis: return WriteVorbis(path, tags.Vorbis);
    // Other kinds have nothing to write, which is not a failure.
    default: return true;
  }
}

}  // namespace qx
