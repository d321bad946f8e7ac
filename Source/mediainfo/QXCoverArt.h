#pragma once
// Cover art embedded in a file's tags: the ID3v2 picture frames (APIC, PIC in
// version 2.2) of MPEG audio files and the METADATA_BLOCK_PICTURE comments of
// Ogg Vorbis files. Readers of outside data: they never throw and never read
// past what they are given.

#include <string>
#include <string_view>

namespace qx {

inline constexpr int FrontCoverPicture = 3;

struct TEmbeddedPicture {
  int Type = -1;         // the ID3v2 / FLAC picture type; 3 is the front cover
  std::string MimeType;  // as the tag says ("image/jpeg", "JPG" in version 2.2)
  std::string Data;      // the image file's bytes
};

// The front cover of the file, else its first picture; false when it has none.
bool ReadEmbeddedPicture(const std::string& Path, TEmbeddedPicture& Picture);

// One APIC frame's payload (PIC when Version22); false when it is damaged or
// holds no picture bytes.
bool ParseID3Picture(std::string_view Payload, bool Version22, TEmbeddedPicture& Picture);
// A FLAC picture block, as METADATA_BLOCK_PICTURE carries it after base64.
bool ParseFLACPicture(std::string_view Block, TEmbeddedPicture& Picture);
// Standard base64 (padding optional); false on any other character.
bool DecodeBase64(std::string_view Text, std::string& Bytes);

// The usual file extension of the image bytes (".png", ".jpg", ".gif",
// ".webp", ".bmp"), from their signature; ".img" for anything else.
std::string PictureExtension(std::string_view Data);

}  // namespace qx
