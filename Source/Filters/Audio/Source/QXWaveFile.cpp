/*
 * Reads and writes RIFF WAVE audio. Reading loads the bytes, walks the chunks, checks the format
 * and copies out whole frames, or gives a reason for failing. A buffer at hand is written behind
 * its header in one step, while the streaming writer is opened, fed and closed, filling a
 * temporary file that takes the final name only when Close succeeds. Both take their header from
 * the same function, whose length depends on the format alone, so the writer can go back and
 * replace it once the size is known.
 */
#include "QXWaveFile.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "QXConfig.h"

namespace qx {

namespace {

constexpr uint16_t kTagPCM = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The last 14 bytes of KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT; the first two
// hold the plain format tag.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A RIFF file's sizes are 32-bit; the header takes the rest.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 64;

// The casts to unsigned keep bytes of 0x80 and above from being sign-extended over the other half.
// The caller makes sure that both bytes exist.
uint16_t Get16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

uint32_t Get32(std::string_view b, size_t at) { return Get16(b, at) | uint32_t{Get16(b, at + 2)} << 16; }

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

bool Failure(std::string& error, std::string reason) {
  error = std::move(reason);
  return false;
}

// The "fmt " chunk's body into Format; false with a reason when unsupported.
bool ParseFormat(std::string_view fmt, TWaveFormat& format, std::string& error) {
  // The body holds the tag at 0, channels at 2, rate at 4 and bits at 14. The byte rate at 8 and
  // block size at 12 are not read; the frame size comes from BlockAlign().
  if (fmt.size() < 16) return Failure(error, "the format chunk is too short");
  uint16_t tag = Get16(fmt, 0);
  format.Channels = Get16(fmt, 2);
  format.SampleRate = Get32(fmt, 4);
  format.BitsPerSample = Get16(fmt, 14);
  if (tag == kTagExtensible) {
    if (fmt.size() < 40) return Failure(error, "the extensible format chunk is too short");
    // The subformat is a 16-byte GUID at 24: two bytes of plain tag, then this tail, ending at 40.
    // Once the tail matches, the inner tag replaces the extensible one and goes through the same
    // checks below.
    if (std::memcmp(fmt.data() + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
      return Failure(error, "the extensible subformat is neither PCM nor float");
    tag = Get16(fmt, 24);
  }
  if (tag != kTagPCM && tag != kTagFloat) return Failure(error, "format tag " + std::to_string(tag) + " is not PCM");
  format.IsFloat = tag == kTagFloat;
  const uint16_t bits = format.BitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Failure(error, std::to_string(bits) + "-bit samples are not supported");
  if (format.IsFloat && bits != 32) return Failure(error, "only 32-bit float samples are supported");
  if (format.Channels == 0) return Failure(error, "the format has no channels");
  if (format.SampleRate == 0) return Failure(error, "the format has no sample rate");
  return true;
}

bool ParseChunks(std::string_view bytes, TWaveData& wave, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return Failure(error, "not a RIFF WAVE file");
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const size_t declared = Get32(bytes, at + 4);
    const size_t available = bytes.size() - (at + 8);
    // A declared size beyond the end is clipped, so a recording cut short still yields the samples
    // that are present.
    const std::string_view body = bytes.substr(at + 8, std::min(declared, available));
    if (id == "fmt ") {
      if (!ParseFormat(body, wave.Format, error)) return false;
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Failure(error, "the data chunk comes before the format chunk");
      // Drops a trailing partial frame: with 4-byte frames, 10 bytes become 8.
      const size_t whole = body.size() - body.size() % wave.Format.BlockAlign();
      wave.Samples.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(whole));
      return true;
    }
    if (declared > available) break;
    // A chunk at 12 with a 5-byte body puts the next one at 12 + 8 + 5 + 1 = 26.
    at += 8 + declared + (declared & 1);  // chunks are padded to an even size
  }
  return Failure(error, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace

bool ParseWave(std::string_view bytes, TWaveData& wave, std::string& error) {
  wave = {};
  if (ParseChunks(bytes, wave, error)) return true;
  // Discards what a failed parse had already filled in, such as a format without samples.
  wave = {};
  return false;
}

// If the file cannot be read, wave keeps its former contents; it is reset only once ParseWave
// runs.
bool ReadWaveFile(const std::string& fileName, TWaveData& wave, std::string& error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return Failure(error, "cannot read " + fileName);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Failure(error, "cannot read " + fileName);
  return ParseWave(bytes, wave, error);
}

std::string WaveHeader(const TWaveFormat& format, uint32_t dataBytes) {
  const uint32_t fmtSize = format.IsFloat ? 18 : 16;
  std::string out;
  out += "RIFF";
  // Counts what follows this field: 100 bytes of PCM give 4 + 24 + 8 + 100 = 136 in a file of 144.
  // With 101 bytes the padding is included here, giving 138, but not in the data chunk's own size.
  Put32(out, 4 + (8 + fmtSize) + 8 + dataBytes + (dataBytes & 1));
  out += "WAVEfmt ";
  Put32(out, fmtSize);
  Put16(out, format.IsFloat ? kTagFloat : kTagPCM);
  Put16(out, format.Channels);
  Put32(out, format.SampleRate);
  Put32(out, format.SampleRate * format.BlockAlign());
  Put16(out, static_cast<uint16_t>(format.BlockAlign()));
  Put16(out, format.BitsPerSample);
  // The float format chunk's last two bytes give the length of an extension, which is empty.
  if (format.IsFloat) Put16(out, 0);
  out += "data";
  Put32(out, dataBytes);
  return out;
}

bool WriteWaveFile(const std::string& fileName, const TWaveFormat& format, const uint8_t* data, size_t size) {
  // The RIFF size exceeds the data size by at most 39 bytes, so this limit keeps it within 32
  // bits.
  if (size > kMaxDataBytes) return false;
  std::string bytes = WaveHeader(format, static_cast<uint32_t>(size));
  bytes.append(reinterpret_cast<const char*>(data), size);
  if (size & 1) bytes += '\0';
  return WriteFileAtomically(fileName, bytes);
}

TQXWaveWriter::~TQXWaveWriter() { Abandon(); }

bool TQXWaveWriter::Open(const std::string& fileName, const TWaveFormat& format) {
  Abandon();
  FFileName = fileName;
  // Lies beside the target, so the rename in Close() stays within one directory; the process
  // number keeps two processes apart.
  FTempName = fileName + ".part" + std::to_string(getpid());
  FFormat = format;
  FDataBytes = 0;
  FFailed = false;
  FFile = std::fopen(FTempName.c_str(), "wb");
  if (!FFile) return false;
  const std::string header = WaveHeader(format, 0);  // completed by Close()
  // After a failed header write the file stays open but marked as failed; Close() or Abandon()
  // then removes it.
  FFailed = std::fwrite(header.data(), 1, header.size(), FFile) != header.size();
  return !FFailed;
}

bool TQXWaveWriter::Write(const uint8_t* data, size_t size) {
  if (!FFile || FFailed) return false;
  if (FDataBytes + size > kMaxDataBytes || std::fwrite(data, 1, size, FFile) != size) {
    // One failure is final: later writes are refused and Close() will not put the file in place,
    // since a short write may have left part of a block behind.
    FFailed = true;
    return false;
  }
  FDataBytes += size;
  return true;
}

bool TQXWaveWriter::Close() {
  if (!FFile) return false;
  const std::string header = WaveHeader(FFormat, static_cast<uint32_t>(FDataBytes));
  // The order matters: padding goes at the end before the seek, the final header then covers the
  // first one exactly, and the data is flushed to disk before the rename makes it visible.
  bool ok = !FFailed && ((FDataBytes & 1) == 0 || std::fputc(0, FFile) == 0) && std::fseek(FFile, 0, SEEK_SET) == 0 &&
            std::fwrite(header.data(), 1, header.size(), FFile) == header.size() && std::fflush(FFile) == 0 &&
            fsync(fileno(FFile)) == 0;
  // fclose stands first so that it runs even when an earlier step failed.
  ok = std::fclose(FFile) == 0 && ok;
  FFile = nullptr;
  ok = ok && std::rename(FTempName.c_str(), FFileName.c_str()) == 0;
  // On failure only the temporary file goes; an earlier file under the final name is left as it
  // was.
  if (!ok) std::remove(FTempName.c_str());
  return ok;
}

void TQXWaveWriter::Abandon() {
  // After Close() FFile is null, so the destructor's call leaves a finished file alone.
  if (!FFile) return;
  std::fclose(FFile);
  FFile = nullptr;
  std::remove(FTempName.c_str());
}

}  // namespace qx
