#pragma once
// Format and length of WAV files.

#include <cstdint>
#include <string>

namespace qx {

class TQXWavTag {
 public:
  explicit TQXWavTag(std::string FileName);

  // True for a RIFF WAVE file with a format chunk.
  bool Read();

  std::string FileName;
  int64_t FileSize = 0;  // RIFF size + 8
  uint16_t FormatID = 0;
  std::string FormatText;  // "PCM", "ADPCM", ... "Unknown"
  uint8_t Channels = 0;
  std::string ChannelText;  // "Mono", "Stereo", "Unknown"
  uint32_t SampleRate = 0;
  uint32_t BytesPerSecond = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  uint32_t SampleCount = 0;  // from a fact chunk
  uint32_t HeaderSize = 0;   // where the sample data starts
  uint32_t Duration = 0;     // ms

 private:
  void Reset();
};

}  // namespace qx
