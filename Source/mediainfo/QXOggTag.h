#pragma once
// Ogg Vorbis files: the stream parameters of the identification header, the
// comment header, the duration, and the rewrite of the comment header.
//
// A write keeps every comment the player does not edit (pictures, ReplayGain,
// lyrics...) and repaginates the header pages when the comment header changes
// size; the pages after them get their new numbers and checksums.

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// The Ogg page checksum: CRC-32, polynomial 04C11DB7, not reflected, initial
// value 0, no final inversion.
uint32_t OggChecksum(const void* Data, size_t Count, uint32_t Crc = 0);

class TQXOggTag {
 public:
  explicit TQXOggTag(std::string FileName);

  bool Read();
  // Writes the fields back into the comment header.
  bool Write();
  // Removes every comment (the vendor string stays).
  bool Remove();
  void Reset();

  int32_t Duration() const;  // ms
  uint16_t BitRate() const;  // kbit/s, from the file size and the duration
  bool Valid() const;
  bool Exists() const;

  // Every comment as stored ("NAME=value"), vendor string excluded.
  const std::vector<std::string>& Comments() const { return FComments; }

  std::string FileName;
  int64_t FileSize = 0;
  uint8_t Channels = 0;
  uint32_t SampleRate = 0;      // Hz
  uint16_t NominalBitRate = 0;  // kbit/s
  int32_t Samples = 0;          // granule position of the last page (low 32 bits)
  int64_t ID3v2Size = 0;        // an ID3v2 tag in front of the Ogg data
  std::string Title, Artist, Album;
  uint16_t Track = 0;  // first number of TRACKNUMBER, modulo 256
  std::string Date, Genre, Comment, Vendor;
  std::string TrackText;

 private:
  bool WriteComments(bool KeepOthers);
  std::string RenderCommentPacket(const TQXOggTag& Edit, bool KeepOthers) const;

  std::vector<std::string> FComments;
  std::string FStoredVendor;    // the vendor string as stored
  std::vector<int> FItemSlots;  // the comment slot each item fills, -1 for none
  // Where Artist and Comment came from: ARTIST or PERFORMER, COMMENT or
  // DESCRIPTION (set by Read).
  int FArtistSlot = -1;
  int FCommentSlot = -1;
};

}  // namespace qx
