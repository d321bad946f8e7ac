#pragma once
// Stream information of MPEG audio files (MPEG-1, MPEG-2 and MPEG-2.5, Layers
// I to III): the first frame's header, a Xing or VBRI header of a variable bit
// rate stream, and the frame count, bit rate and duration derived from them.

#include <array>
#include <cstdint>
#include <string>

#include "QXID3Tag.h"

namespace qx {

// A frame count header in the first frame: "Xing" or "VBRI" for variable bit
// rates, "Info" (the Xing layout) in constant bit rate files.
struct TMPEGVBRData {
  bool Found = false;
  std::string ID;
  int32_t Frames = 0;
  int32_t Bytes = 0;
  uint8_t Scale = 0;
  std::string VendorID;
};

// The first frame found, decoded.
struct TMPEGFrameData {
  bool Found = false;
  int32_t Position = 0;  // offset of the header inside the searched block
  uint16_t Size = 0;     // frame length in bytes
  std::array<uint8_t, 4> Data{};
  uint8_t VersionID = 1;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
  uint8_t LayerID = 0;    // 1 Layer III, 2 Layer II, 3 Layer I
  bool ProtectionBit = false;  // true when the header's protection bit is 0
  uint16_t BitRateID = 0;
  uint16_t SampleRateID = 3;
  bool PaddingBit = false;
  bool PrivateBit = false;
  uint8_t ModeID = 4;  // 3 = mono, 4 = unknown
  uint8_t ModeExtensionID = 4;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  uint8_t EmphasisID = 2;
};

class TQXMPEGAudioTag {
 public:
  // Reads the ID3 tags (for their sizes), then the stream information.
  explicit TQXMPEGAudioTag(std::string FileName);

  // True when two consecutive valid frame headers were found.
  bool Read();

  std::string FileName;
  int64_t FileLength = 0;
  TMPEGVBRData VBR;
  TMPEGFrameData Frame;
  TQXID3v1Tag ID3v1;
  TQXID3v2Tag ID3v2;
  std::string Version;      // "MPEG 1", "MPEG 2", "MPEG 2.5"
  std::string Layer;        // "Layer I" .. "Layer III"
  uint16_t BitRate = 0;     // kbit/s
  uint16_t SampleRate = 0;  // Hz
  std::string ChannelMode;  // "Stereo", "Joint Stereo", "Dual Channel", "Mono"
  std::string Emphasis;
  int32_t Frames = 0;
  int32_t Duration = 0;  // ms

 private:
  void Reset();
  void FillFromFrame(int64_t ID3v2Size);
};

}  // namespace qx
