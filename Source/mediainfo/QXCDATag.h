#pragma once
// The track description files the system shows for audio CD tracks, with the
// titles of the CD player database ("cdplayer.ini" in the data folder or the
// program folder, when present).

#include <cstdint>
#include <string>

namespace qx {

class TQXCDATag {
 public:
  explicit TQXCDATag(std::string FileName);

  bool Read();

  std::string FileName;
  int32_t Duration = 0;  // ms
  uint16_t Track = 0;
  std::string TrackText;
  double Position = 0;  // start, seconds
  uint32_t DiscSerial = 0;
  std::string Title, Artist, DiscTitle;

 private:
  void Reset();
  void ReadDatabase();
};

}  // namespace qx
