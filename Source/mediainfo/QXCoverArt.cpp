/*
 * Finds the cover picture embedded in an MP3 or Ogg Vorbis file and works out a file extension for
 * picture bytes. ReadEmbeddedPicture picks the reader by file format; each reader walks the tag's
 * entries, parses every picture into a fresh candidate and lets Consider choose between them. An
 * entry that can't be decoded is skipped, so a damaged picture doesn't hide a good one.
 */
#include "QXCoverArt.h"

#include <array>
#include <cstdint>

#include "QXFileFormat.h"
#include "QXID3Tag.h"
#include "QXOggTag.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr std::string_view PictureComment = "METADATA_BLOCK_PICTURE=";

// Reads big-endian 32-bit lengths and the bytes they announce, refusing any
// that would run past the block.
class TBlockReader {
 public:
  explicit TBlockReader(std::string_view Block) : FRest(Block) {}
  bool Number(uint32_t& Value) {
    if (FRest.size() < 4) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(FRest.data());
    Value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    FRest.remove_prefix(4);
    return true;
  }
  bool Counted(std::string_view& Bytes) {
    uint32_t length = 0;
    // The length is compared with what is left after its own four bytes are taken. On failure
    // those bytes stay consumed, so the reader is no use afterwards and callers give up.
    if (!Number(length) || length > FRest.size()) return false;
    Bytes = FRest.substr(0, length);
    FRest.remove_prefix(length);
    return true;
  }

 private:
  std::string_view FRest;
};

// Skips a text terminated by one zero byte, or by two aligned zero bytes in
// the UTF-16 encodings (1 and 2); false when the terminator is missing.
bool SkipTerminated(std::string_view& Rest, uint8_t Encoding) {
  if (Encoding == 1 || Encoding == 2) {
    // Steps by whole UTF-16 units, because two zero bytes can also straddle a pair: in 01 00 00 41
    // 00 00 the terminator is the last pair, not the zeros at offsets 1 and 2.
    for (size_t i = 0; i + 1 < Rest.size(); i += 2)
      if (Rest[i] == 0 && Rest[i + 1] == 0) {
        Rest.remove_prefix(i + 2);
        return true;
      }
    return false;
  }
  const size_t end = Rest.find('\0');
  if (end == std::string_view::npos) return false;
  Rest.remove_prefix(end + 1);
  return true;
}

// Keeps the first front cover, else the first picture met.
void Consider(TEmbeddedPicture&& Candidate, TEmbeddedPicture& Best, bool& Found) {
  // A front cover in hand is never replaced, and another kind gives way only to a front cover.
  // Types 0, 3, 3 therefore keep the second picture, 3 being the front cover.
  if (Found && (Best.Type == FrontCoverPicture || Candidate.Type != FrontCoverPicture)) return;
  Best = std::move(Candidate);
  Found = true;
}

bool ID3Picture(const std::string& Path, TEmbeddedPicture& Picture) {
  const TQXID3v2Tag tag(Path);
  bool found = false;
  const bool version22 = tag.Version() == 2;
  for (const TID3v2Frame& frame : tag.Frames()) {
    std::string payload;
    // Version 2.2 tags use three-letter frame names, so the version decides both the name to look
    // for and the layout ParseID3Picture expects.
    if (frame.Id != (version22 ? "PIC" : "APIC") || !ID3v2FramePayload(frame, tag.Version(), payload)) continue;
    TEmbeddedPicture candidate;
    if (ParseID3Picture(payload, version22, candidate)) Consider(std::move(candidate), Picture, found);
  }
  return found;
}

bool OggPicture(const std::string& Path, TEmbeddedPicture& Picture) {
  const TQXOggTag tag(Path);
  bool found = false;
  for (const std::string& comment : tag.Comments()) {
    // The field name is matched in any case, and a comment with nothing after the "=" is passed
    // over.
    if (comment.size() <= PictureComment.size() ||
        UpperCase(comment.substr(0, PictureComment.size())) != PictureComment)
      continue;
    std::string block;
    TEmbeddedPicture candidate;
    if (DecodeBase64(std::string_view(comment).substr(PictureComment.size()), block) &&
        ParseFLACPicture(block, candidate))
      Consider(std::move(candidate), Picture, found);
  }
  return found;
}

}  // namespace

// Takes the fields off the front in their stored order: text encoding, image format, picture type,
// description, then the picture as all that remains. Picture may be partly filled when this
// returns false.
bool ParseID3Picture(std::string_view Payload, bool Version22, TEmbeddedPicture& Picture) {
  if (Payload.empty()) return false;
  const uint8_t encoding = uint8_t(Payload[0]);
  Payload.remove_prefix(1);
  if (Version22) {
    // The older layout has a fixed three-character format with no terminator; the newer one has a
    // zero-terminated MIME type.
    if (Payload.size() < 3) return false;
    Picture.MimeType = std::string(Payload.substr(0, 3));
    Payload.remove_prefix(3);
  } else {
    const size_t end = Payload.find('\0');
    if (end == std::string_view::npos) return false;
    Picture.MimeType = std::string(Payload.substr(0, end));
    Payload.remove_prefix(end + 1);
  }
  if (Payload.empty()) return false;
  Picture.Type = uint8_t(Payload[0]);
  Payload.remove_prefix(1);
  if (!SkipTerminated(Payload, encoding) || Payload.empty()) return false;
  Picture.Data = std::string(Payload);
  return true;
}

bool ParseFLACPicture(std::string_view Block, TEmbeddedPicture& Picture) {
  TBlockReader reader(Block);
  uint32_t type = 0, skipped = 0;
  std::string_view mime, description, data;
  if (!reader.Number(type) || !reader.Counted(mime) || !reader.Counted(description)) return false;
  for (int field = 0; field < 4; ++field)  // width, height, depth, colours
    if (!reader.Number(skipped)) return false;
  if (!reader.Counted(data) || data.empty()) return false;
  // An out-of-range type becomes -1, which matches no picture kind, but the picture itself is
  // still usable.
  Picture.Type = type > 255 ? -1 : int(type);
  Picture.MimeType = std::string(mime);
  Picture.Data = std::string(data);
  return true;
}

bool DecodeBase64(std::string_view Text, std::string& Bytes) {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  while (!Text.empty() && Text.back() == '=') Text.remove_suffix(1);
  Bytes.clear();
  Bytes.reserve(Text.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  for (const char c : Text) {
    const size_t value = Alphabet.find(c);
    // Anything outside the alphabet fails the whole text, line breaks and spaces included.
    if (value == std::string_view::npos) return false;
    bits = (bits << 6) | uint32_t(value);
    count += 6;
    // Each character adds six bits and a byte leaves as soon as eight are waiting: for "TWFu", T
    // and W make 12 bits, which give "M" and leave 4 for the next byte.
    if (count >= 8) {
      count -= 8;
      Bytes += char((bits >> count) & 0xFF);
    }
  }
  // Two or three characters in the last group leave 4 or 2 spare bits; a lone one leaves 6, too
  // few for a byte.
  return count < 6;  // one leftover character cannot end a valid text
}

std::string PictureExtension(std::string_view Data) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> Signatures{{
      {"\x89PNG\r\n\x1a\n", ".png"},
      {"\xFF\xD8\xFF", ".jpg"},
      {"GIF8", ".gif"},
      {"BM", ".bmp"},
      {"RIFF", ".webp"},
  }};
  // Goes by the leading bytes, not the MIME type the tag claims. Data shorter than a signature
  // can't match it, so empty data ends up as ".img".
  for (const auto& [signature, extension] : Signatures)
    if (Data.substr(0, signature.size()) == signature) return std::string(extension);
  return ".img";
}

bool ReadEmbeddedPicture(const std::string& Path, TEmbeddedPicture& Picture) {
  // Clears what an earlier call left, so a file without a picture doesn't return the previous one.
  Picture = {};
  switch (GetFileFormat(Path)) {
    case ffMPEGAudio: return ID3Picture(Path, Picture);
    case ffOggVorbis: return OggPicture(Path, Picture);
    default: return false;
  }
}

}  // namespace qx
