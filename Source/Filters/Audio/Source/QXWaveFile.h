#pragma once
// WAV files of PCM samples: 8-bit unsigned, 16-, 24- and 32-bit signed
// integers and 32-bit float, any channel count, interleaved. Reading accepts
// the plain format tags (1 PCM, 3 IEEE float) and WAVE_FORMAT_EXTENSIBLE with
// either subformat; writing uses the plain tags.
//
// The reader never throws and never trusts a size field: every chunk is
// checked against the bytes that are really there, a data chunk that claims
// more than the file holds is cut to what it holds, and the samples end on a
// whole frame.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct TWaveFormat {
  uint32_t SampleRate = 44100;
  uint16_t Channels = 2;
  uint16_t BitsPerSample = 16;
  bool IsFloat = false;

  uint32_t BlockAlign() const { return uint32_t{Channels} * (BitsPerSample / 8u); }
};

struct TWaveData {
  TWaveFormat Format;
  std::vector<uint8_t> Samples;  // whole frames only
};

// False, with the reason in Error, when Bytes is not a WAV file of a supported
// sample format.
bool ParseWave(std::string_view Bytes, TWaveData& Wave, std::string& Error);
bool ReadWaveFile(const std::string& FileName, TWaveData& Wave, std::string& Error);

// The 44-byte (PCM) or 46-byte (float) header for DataBytes bytes of samples.
std::string WaveHeader(const TWaveFormat& Format, uint32_t DataBytes);
// Writes the whole file through a temporary file renamed over FileName.
bool WriteWaveFile(const std::string& FileName, const TWaveFormat& Format, const uint8_t* Data, size_t Size);

// Writes a WAV file while its samples arrive (a recording): into a temporary
// file beside FileName whose header is completed and which is renamed over
// FileName by Close(). Destroyed without Close(), it removes the temporary file.
class TQXWaveWriter {
 public:
  TQXWaveWriter() = default;
  ~TQXWaveWriter();
  TQXWaveWriter(const TQXWaveWriter&) = delete;
  TQXWaveWriter& operator=(const TQXWaveWriter&) = delete;

  bool Open(const std::string& FileName, const TWaveFormat& Format);
  // False once the file has reached the format's 4 GB limit or a write failed.
  bool Write(const uint8_t* Data, size_t Size);
  bool Close();
  bool IsOpen() const { return FFile != nullptr; }

 private:
  void Abandon();

  std::FILE* FFile = nullptr;
  std::string FFileName;
  std::string FTempName;
  TWaveFormat FFormat;
  uint64_t FDataBytes = 0;
  bool FFailed = false;
};

}  // namespace qx
