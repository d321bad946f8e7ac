#pragma once
// The media-type record the player reasons with (major type, subtype, format
// type and format block), and its derivation from GStreamer caps: compressed
// audio gets the subtype of its wave-format tag, compressed video that of its
// four-character code, so that the graph log, the audio filter's type checks
// and the codec table work on real streams. Also the interface through which
// a filter offers a choice between alternative streams.

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QXGuid.h"
#include "QXResult.h"

namespace qx {

struct TAMMediaType {
  TGUID MajorType;
  TGUID SubType;
  bool FixedSizeSamples = false;
  bool TemporalCompression = false;
  uint32_t SampleSize = 0;
  TGUID FormatType;
  std::vector<uint8_t> Format;  // WAVEFORMATEX or VIDEOINFOHEADER layout, little-endian

  uint32_t FormatSize() const { return static_cast<uint32_t>(Format.size()); }
  bool operator==(const TAMMediaType&) const = default;
};

// The fields of a WAVEFORMATEX(TENSIBLE) block.
struct TWaveFormatEx {
  uint16_t Tag = 0;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  TGUID SubFormat;  // only for WAVE_FORMAT_EXTENSIBLE
};

inline constexpr uint16_t WAVE_FORMAT_PCM = 0x0001;
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 0x0003;
inline constexpr uint16_t WAVE_FORMAT_DTS_MS = 0x0008;
inline constexpr uint16_t WAVE_FORMAT_DOLBY_AC3_SPDIF = 0x0092;
inline constexpr uint16_t WAVE_FORMAT_DOLBY_AC3 = 0x2000;
inline constexpr uint16_t WAVE_FORMAT_DTS = 0x2001;
inline constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

namespace guids {
inline constexpr TGUID MEDIATYPE_Video{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIATYPE_Audio{0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIATYPE_Text{0x73747874, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIATYPE_Midi{0x7364696D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIATYPE_Stream{0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr TGUID FORMAT_WaveFormatEx{0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr TGUID FORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr TGUID MEDIASUBTYPE_PCM{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIASUBTYPE_IEEE_FLOAT{0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID MEDIASUBTYPE_DOLBY_AC3_SPDIF{0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr TGUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = MEDIASUBTYPE_IEEE_FLOAT;
}  // namespace guids

// One media type per structure of Caps, in order; structures that are not
// fixed get the fields they do fix.
std::vector<TAMMediaType> MediaTypesFromCaps(const GstCaps* Caps);
TAMMediaType MediaTypeFromStructure(const GstStructure* Structure);

// The wave format of an audio type's block; nothing when the block is too short.
std::optional<TWaveFormatEx> WaveFormatOf(const TAMMediaType& Type);
// A WAVEFORMATEX block (18 bytes + Extra), or WAVEFORMATEXTENSIBLE when the
// format has a sub-format.
std::vector<uint8_t> WaveFormatBlock(const TWaveFormatEx& Format, const std::vector<uint8_t>& Extra = {});

// The choice between alternative streams of one kind (the audio tracks of a
// film), offered by the filter that receives them.
inline constexpr int32_t AMSTREAMSELECTINFO_ENABLED = 1;
inline constexpr int32_t AMSTREAMSELECTINFO_EXCLUSIVE = 2;
inline constexpr int32_t AMSTREAMSELECTENABLE_ENABLE = 1;
inline constexpr int32_t AMSTREAMSELECTENABLE_ENABLEALL = 2;

class IAMStreamSelect {
 public:
  virtual ~IAMStreamSelect() = default;
  virtual HRESULT Count(int32_t* Streams) = 0;
  // Every out argument may be null. MediaType stays empty for a stream
  // without a connection.
  virtual HRESULT Info(int32_t Index, std::optional<TAMMediaType>* MediaType, int32_t* Flags, int32_t* LanguageId,
                       int32_t* Group, std::string* Name) = 0;
  virtual HRESULT Enable(int32_t Index, int32_t Flags) = 0;
};

}  // namespace qx
