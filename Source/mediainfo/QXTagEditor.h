#pragma once
// The editable tags of one file as the file properties dialog shows them:
// read by container kind, copied between the two ID3 versions, checked, and
// written back through the tag writers.
//
// Plain values, no window: the dialog moves them in and out of its controls.
// Every text is UTF-8; an empty text is an unset value.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "QXFileFormat.h"

namespace qx {

struct TID3v1Fields {
  bool Present = false;  // the tag is to exist
  std::string Track, Title, Artist, Album, Year;
  std::string Genre;  // one of the 148 names, empty for none
  std::string Comment;
  bool operator==(const TID3v1Fields&) const = default;
};

struct TID3v2Fields {
  bool Present = false;
  std::string Track, Title, Artist, Album, Year, Genre, Comment;
  std::string Composer, OriginalArtist, Copyright, Link, Encoder;
  bool operator==(const TID3v2Fields&) const = default;
};

// The first ten INFO items in slot order: Title, Director, Copyright,
// Product, Creation Date, Genre, Sec. Genre, Subject, Keywords, Comments.
inline constexpr int AVIShownItems = 10;

struct TAVIFields {
  bool Present = false;
  std::array<std::string, AVIShownItems> Items;
  bool operator==(const TAVIFields&) const = default;
};

struct TVorbisFields {
  bool Present = false;
  std::string Track, Title, Artist, Album, Date, Genre, Comment;
  bool operator==(const TVorbisFields&) const = default;
};

// Field limits of the ID3v1 page, in characters.
inline constexpr int ID3v1TrackLength = 2;
inline constexpr int ID3v1TextLength = 30;
inline constexpr int ID3v1YearLength = 4;

struct TFileTags {
  TFileFormat Kind = ffUnknown;  // decides which of the tags below apply
  TID3v1Fields ID3v1;            // ffMPEGAudio
  TID3v2Fields ID3v2;            // ffMPEGAudio
  TAVIFields AVI;                // ffAVI
  TVorbisFields Vorbis;          // ffOggVorbis
  bool operator==(const TFileTags&) const = default;
};

// The tags of Path that its container kind lets the user edit. Kind is
// ffUnknown when the file does not exist; other kinds carry no tag.
TFileTags ReadFileTags(const std::string& Path);

// The copy buttons: when any of the source's track, title, artist, album,
// year, genre and comment is set, the target is checked and those seven are
// copied (cut to the ID3v1 limits, a genre outside the list becoming none);
// false, and the target untouched, when all seven are empty.
bool CopyID3v1ToID3v2(const TID3v1Fields& From, TID3v2Fields& To);
bool CopyID3v2ToID3v1(const TID3v2Fields& From, TID3v1Fields& To);

// The first track text of a tag to be written that does not start with a
// number (pasted text): nothing must be written then. "3/12" is a number.
std::optional<std::string> InvalidTrackText(const TFileTags& Tags);

// Writes the tags of Tags.Kind to Path: a checked tag with the fields given
// (every frame, comment or item it does not show kept), an unchecked one
// removed. False when a writer failed.
bool WriteFileTags(const std::string& Path, const TFileTags& Tags);

}  // namespace qx
