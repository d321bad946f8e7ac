#pragma once
// ID3 tags of MPEG audio files: the 128-byte ID3v1 trailer (with the track
// number of ID3v1.1) and the ID3v2 header tag of versions 2.2, 2.3 and 2.4.
//
// Each object is bound to one file and reads its tag when created. Writers
// build the new file beside the original and rename it over the original only
// when it is complete; every ID3v2 frame the player does not edit (pictures,
// ReplayGain, lyrics...) is written back unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class TQXFile;

inline constexpr uint8_t ID3v1NoGenre = 148;

class TQXID3v1Tag {
 public:
  explicit TQXID3v1Tag(std::string FileName);

  // True when the last 128 bytes of the file start with "TAG".
  bool Read();
  // Writes the fields as the trailer, replacing an existing one; an unchanged
  // genre keeps the file's genre byte.
  bool Write();
  // Removes an existing trailer; false when there is none.
  bool Remove();
  void Reset();
  bool Exists() const;

  // The name for 0..147, empty for 148 and above.
  static std::string GenreName(int Id);
  // The index of the exact name among 0..147; 148 when unknown or empty.
  static uint8_t GenreIndex(std::string_view Name);

  std::string FileName;
  std::string Title, Artist, Album, Year, Comment;
  uint8_t Track = 0;  // 0 = none
  uint8_t GenreId = ID3v1NoGenre;
  std::string TrackText;  // the track in decimal when one was read
  std::string Genre;      // the name of GenreId

 private:
  std::string RenderTrailer(const std::string& OldTrailer) const;
};

// One ID3v2 frame as stored: its identifier, flags and data bytes (after the
// tag-wide unsynchronisation of versions 2.2 and 2.3 was undone).
struct TID3v2Frame {
  std::string Id;
  std::array<uint8_t, 2> Flags{};
  std::string Data;
};

class TQXID3v2Tag {
 public:
  explicit TQXID3v2Tag(std::string FileName);

  // False when the file does not exist or is shorter than 10 bytes; true
  // otherwise, also without a tag.
  bool Read();
  // Writes the fields that differ from the file's into the tag, keeping the
  // tag's version (2.3 for a new tag) and every other frame byte for byte.
  bool Write();
  // Removes the tag; false when the file has none.
  bool Remove();
  void Reset();
  bool Exists() const;

  uint8_t Version() const { return FVersion; }  // 2, 3, 4; 0 without a tag
  const std::vector<TID3v2Frame>& Frames() const { return FFrames; }

  std::string FileName;
  int32_t Size = 0;  // the whole tag with its header (and footer); 0 without a tag
  std::string Title, Artist, Album;
  uint16_t Track = 0;
  std::string TrackText, Year, Genre, Comment, Composer, Encoder, Copyright, OriginalArtist, Link;

 private:
  struct TParsed;
  bool ParseFile(TParsed& Parsed) const;
  void TakeFields(const TParsed& Parsed);
  std::string RenderTag(const TParsed& Parsed) const;
  // What Field (a text slot, the comment or the link) would be written as.
  std::string FieldText(size_t Field) const;

  uint8_t FVersion = 0;
  std::vector<TID3v2Frame> FFrames;
};

// A frame's data without its per-frame extras (unsynchronisation undone,
// group and length bytes skipped); false for a compressed or encrypted frame.
bool ID3v2FramePayload(const TID3v2Frame& Frame, uint8_t Version, std::string& Payload);

// The size of the ID3v2 tag whose 10-byte header is Header: the 28-bit size +
// 10, + 10 for a footer; 0 without "ID3" or when the file is shorter.
int64_t ID3v2TagSize(const unsigned char* Header, int64_t FileSize);
// Where the data after the ID3v2 tags at the start of File begins: some
// taggers put a new tag in front of an old one. 0 without a tag.
int64_t ID3v2TagsEnd(TQXFile& File);

}  // namespace qx
