#pragma once
// Files for the tag tests: media made by GStreamer's encoders, taggers and
// muxers, byte-level builders for hand-made structures, and the oracles that
// judge a rewrite (TagLib, the bytes outside the tag regions, the Ogg pages).

#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

// The file made by Pipeline ("%s" stands for the output), once per test
// program, in a folder that lives as long as the program.
std::string MadeFile(const std::string& Name, const std::string& Pipeline);
// A private copy of Path in a fresh file of Folder.
std::string CopyTo(const std::string& Path, const std::string& Folder, const std::string& Name);

// Two seconds of a 440 Hz sine, 44.1 kHz stereo, as GStreamer raw audio.
extern const char* const kSine;

// Byte builders.
std::string Le32(uint32_t Value);
std::string Le16(uint16_t Value);
std::string Be32(uint32_t Value);
std::string SyncSafe(uint32_t Value);
// An ID3v2 tag of Version holding Frames (already rendered), Flags in its header.
std::string ID3v2Tag(int Version, const std::string& Frames, int Flags = 0, size_t Padding = 0);
// One 2.3 (plain size) or 2.4 (7-bit size) frame, or a 2.2 frame for 3-letter ids.
std::string ID3v2Frame(int Version, const std::string& ID, const std::string& Data, int Flags2 = 0);
// CBR MPEG-1 Layer III frames at 128 kbit/s, 44100 Hz, without padding: Count
// frames of 417 bytes.
std::string MPEGFrames(int Count);

// The bytes of an MP3 outside its ID3v2 tag and ID3v1 trailer.
std::string MPEGPayload(const std::string& Path);

// The Ogg pages of a file (after any ID3v2 tag), checked on the way.
struct TOggPageInfo {
  uint32_t Serial = 0;
  uint32_t Sequence = 0;
  uint64_t Granule = 0;
  bool ChecksumValid = false;
};
struct TOggFile {
  std::vector<TOggPageInfo> Pages;
  std::vector<std::string> Packets;  // of the first stream
  bool Parsed = false;               // every byte belongs to a page
};
TOggFile ReadOggFile(const std::string& Path);

}  // namespace qxtest
