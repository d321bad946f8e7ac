/*
 * Makes the media the tag tests read and takes rewritten files apart to judge them. MadeFile runs
 * a GStreamer pipeline and remembers the result, and CopyTo gives a test its own copy to edit. The
 * byte builders return strings that callers join into tags and frames. MPEGPayload and ReadOggFile
 * work the other way, from a file to the parts a tag write should leave alone, and the Ogg
 * checksum is computed here so that it doesn't lean on the code under test.
 */
#include "TagFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "MediaFixtures.h"
#include "TestSupport.h"

namespace qxtest {

// 86 buffers of 1024 samples are 88064 samples, about 1.997 seconds at 44100 Hz.
const char* const kSine =
    "audiotestsrc num-buffers=86 samplesperbuffer=1024 freq=440 ! audio/x-raw,rate=44100,channels=2 ! audioconvert";

// The name alone is the key: a second call with the same name returns the first file, whatever its
// pipeline. Callers must therefore use one name per pipeline and not edit the result.
std::string MadeFile(const std::string& name, const std::string& pipeline) {
  static TTempDir folder;
  static std::map<std::string, std::string> made;
  if (const auto it = made.find(name); it != made.end()) return it->second;
  const std::string path = folder.File(name);
  std::string line = pipeline;
  // The pipeline must contain "%s"; without it find gives npos and replace throws.
  line.replace(line.find("%s"), 2, ShellQuote(path));
  if (!MakeWithGStreamer(line, path)) {
    // A failure is not stored, so the next call with this name tries again.
    ADD_FAILURE() << "GStreamer could not make " << name << " with: " << line;
    return {};
  }
  return made[name] = path;
}

std::string CopyTo(const std::string& path, const std::string& folder, const std::string& name) {
  const std::string target = folder + "/" + name;
  std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing);
  return target;
}

std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// Seven bits go into each byte, so the top bit stays clear: 255 becomes 00 00 01 7F. Bits above
// the 28th are dropped.
std::string SyncSafe(uint32_t v) { return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)}; }

// The size in the header covers frames and padding but not the 10 header bytes.
std::string ID3v2Tag(int version, const std::string& frames, int flags, size_t padding) {
  return std::string("ID3") + char(version) + '\0' + char(flags) + SyncSafe(uint32_t(frames.size() + padding)) +
         frames + std::string(padding, '\0');
}

std::string ID3v2Frame(int version, const std::string& id, const std::string& data, int flags2) {
  // Version 2.2 has a three-byte size and no flag bytes, so flags2 has no effect here.
  if (version == 2) {
    const auto n = uint32_t(data.size());
    return id + char(n >> 16) + char(n >> 8) + char(n) + data;
  }
  const std::string size = version == 4 ? SyncSafe(uint32_t(data.size())) : Be32(uint32_t(data.size()));
  return id + size + '\0' + char(flags2) + data;
}

std::string MPEGFrames(int count) {
  // 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without padding.
  std::string frame(417, '\0');
  frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x90), frame[3] = char(0x00);
  std::string out;
  for (int i = 0; i < count; ++i) out += frame;
  return out;
}

std::string MPEGPayload(const std::string& path) {
  std::string data = ReadFile(path);
  if (data.size() >= 10 && data.compare(0, 3, "ID3") == 0) {
    const auto* h = reinterpret_cast<const unsigned char*>(data.data());
    const size_t size = ((h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F)) + 10;
    // The clamp covers a header that claims more than the file holds; the result is then empty.
    data.erase(0, std::min(size, data.size()));
  }
  if (data.size() >= 128 && data.compare(data.size() - 128, 3, "TAG") == 0) data.resize(data.size() - 128);
  return data;
}

namespace {

// The checksum computed bit by bit, independently of the table in the reader.
uint32_t SlowOggCrc(const std::string& bytes) {
  // Starts at zero and has no final inversion, as Ogg defines it, unlike the common zlib CRC-32.
  uint32_t crc = 0;
  for (unsigned char c : bytes) {
    crc ^= uint32_t(c) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  // Copied because a field's offset in the page need not be aligned for a uint32_t.
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

}  // namespace

TOggFile ReadOggFile(const std::string& path) {
  TOggFile out;
  const std::string data = ReadFile(path);
  size_t at = data.find("OggS");
  // Lives outside the page loop, so a packet can continue on the next page.
  std::string packet;
  while (at != std::string::npos && at + 27 <= data.size() && data.compare(at, 4, "OggS") == 0) {
    const size_t segments = static_cast<unsigned char>(data[at + 26]);
    // Both early returns leave Parsed false, with the pages read so far.
    if (at + 27 + segments > data.size()) return out;
    size_t length = 0;
    for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(data[at + 27 + i]);
    const size_t pageSize = 27 + segments + length;
    if (at + pageSize > data.size()) return out;
    std::string page = data.substr(at, pageSize);
    TOggPageInfo info;
    info.Serial = U32(page, 14);
    info.Sequence = U32(page, 18);
    std::memcpy(&info.Granule, page.data() + 6, 8);
    const uint32_t stored = U32(page, 22);
    // The checksum is defined over the page with its own field zeroed, so the stored value has to
    // be read first.
    page.replace(22, 4, std::string(4, '\0'));
    info.ChecksumValid = SlowOggCrc(page) == stored;
    if (out.Pages.empty() || info.Serial == out.Pages.front().Serial) {
      size_t offset = 27 + segments;
      for (size_t i = 0; i < segments; ++i) {
        const size_t lace = static_cast<unsigned char>(page[27 + i]);
        packet += page.substr(offset, lace);
        offset += lace;
        // A segment shorter than 255 ends the packet: 600 bytes are laced as 255, 255, 90, and
        // exactly 255 bytes as 255, 0.
        if (lace < 255) out.Packets.push_back(std::move(packet)), packet.clear();
      }
    }
    out.Pages.push_back(info);
    at += pageSize;
  }
  out.Parsed = at == data.size();
  return out;
}

}  // namespace qxtest
