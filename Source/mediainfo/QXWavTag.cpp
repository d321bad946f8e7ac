/*
 * Walks the chunk list of a RIFF WAVE file, copies the format fields and works out a playing time.
 * The constructor calls Read at once; Read clears the earlier results, checks the 12-byte file
 * header, steps through the chunks and stops at the data chunk without reading samples, so a
 * format chunk placed after it is not found. The constructor drops Read's result, but an empty
 * FormatText still shows a failed read, because a successful one sets at least "Unknown".
 */
#include "QXWavTag.h"

#include <algorithm>
#include <cmath>

#include "QXFiles.h"
#include "QXTagUtils.h"

namespace qx {

namespace {

const char* FormatName(uint16_t id) {
  switch (id) {
    case 1: return "PCM";
    case 2: return "ADPCM";
    case 6: return "A-LAW";
    case 7: return "MU-LAW";
    case 17: return "DVI/IMA ADPCM";
    case 85: return "MPEG Layer III";
    default: return "Unknown";
  }
}

const char* ChannelName(uint8_t channels) {
  switch (channels) {
    case 1: return "Mono";
    case 2: return "Stereo";
    default: return "Unknown";
  }
}

constexpr size_t kMaxChunks = 4096;

}  // namespace

TQXWavTag::TQXWavTag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXWavTag::Reset() {
  FileSize = 0;
  FormatID = 0;
  FormatText.clear(), ChannelText.clear();
  Channels = 0;
  SampleRate = BytesPerSecond = SampleCount = HeaderSize = Duration = 0;
  BlockAlign = BitsPerSample = 0;
}

bool TQXWavTag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  const std::string riff = ReadAt(file, 0, 12);
  if (riff.size() != 12 || riff.compare(0, 4, "RIFF") != 0 || riff.compare(8, 4, "WAVE") != 0) return false;
  const int64_t realSize = file.Size();
  FileSize = int64_t(ReadLE32(Bytes(riff) + 4)) + 8;
  // The chunks before the samples: the format, maybe a fact chunk with the
  // sample count, maybe others (LIST, JUNK), in any order.
  bool haveFormat = false;
  // Minus one means that no data chunk was met, which must stay distinct from a data chunk of size
  // 0.
  int64_t dataSize = -1;
  int64_t at = 12;
  for (size_t n = 0; n < kMaxChunks && at + 8 <= realSize; ++n) {
    const std::string header = ReadAt(file, at, 8);
    if (header.size() != 8) break;
    const uint32_t size = ReadLE32(Bytes(header) + 4);
    if (header.compare(0, 4, "data") == 0) {
      HeaderSize = uint32_t(std::min<int64_t>(at + 8, UINT32_MAX));
      dataSize = size;
      break;
    }
    if (header.compare(0, 4, "fmt ") == 0 && size >= 16) {
      const std::string format = ReadAt(file, at + 8, 16);
      if (format.size() != 16) break;
      const auto* f = Bytes(format);
      FormatID = ReadLE16(f);
      Channels = uint8_t(ReadLE16(f + 2));
      SampleRate = ReadLE32(f + 4);
      BytesPerSecond = ReadLE32(f + 8);
      BlockAlign = ReadLE16(f + 12);
      BitsPerSample = ReadLE16(f + 14);
      haveFormat = true;
    } else if (header.compare(0, 4, "fact") == 0 && size >= 4) {
      const std::string fact = ReadAt(file, at + 8, 4);
      if (fact.size() == 4) SampleCount = ReadLE32(Bytes(fact));
    }
    // Chunk bodies are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. The
    // 64-bit sum cannot wrap on a size near 4 GiB.
    at += 8 + int64_t(size) + (size & 1);
  }
  if (!haveFormat) {
    Reset();
    return false;
  }
  FormatText = FormatName(FormatID);
  ChannelText = ChannelName(Channels);
  if (dataSize < 0) HeaderSize = uint32_t(std::min<int64_t>(realSize, UINT32_MAX));
  // The samples end where the data chunk says, or where the file does.
  const int64_t sampleBytes = std::clamp<int64_t>(std::min(dataSize, realSize - HeaderSize), 0, INT64_MAX);
  double ms = 0;
  // A sample count from the fact chunk wins over the byte rate, which is an average for compressed
  // formats: 88200 samples at 44100 Hz give 2000 ms.
  if (SampleCount > 0 && SampleRate != 0)
    ms = double(SampleCount) / SampleRate * 1000;
  else if (SampleCount == 0 && BytesPerSecond != 0)
    ms = double(sampleBytes) / BytesPerSecond * 1000;
  Duration = uint32_t(std::min(std::round(ms), double(UINT32_MAX)));
  return true;
}

}  // namespace qx
