/*
 * Translates GStreamer caps into media types made of a major type, a subtype identifier and a
 * binary format block. MediaTypesFromCaps hands each structure to MediaTypeFromStructure, which
 * sorts it by name into container, text, MIDI, audio or video. The audio and video branches read
 * the fields, choose a tag or four-character code and serialise a header in little-endian order.
 * WaveFormatOf goes the other way and reads the wave fields back from such a block. The functions
 * keep no state between calls.
 */
#include "QXMediaType.h"

#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qx {

namespace {

using namespace guids;

constexpr TGUID MEDIASUBTYPE_MPEG1Payload{0xE436EB81, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_MPEG1System{0xE436EB84, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_Avi{0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_QTMovie{0xE436EB89, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_WAVE{0xE436EB8B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_RGB565{0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_RGB555{0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_RGB24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_RGB32{0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr TGUID MEDIASUBTYPE_ARGB32{0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}};
constexpr TGUID MEDIASUBTYPE_Asf{0x3DB80F90, 0x9412, 0x11D1, {0xAD, 0xED, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x99}};
constexpr TGUID MEDIASUBTYPE_MPEG2_VIDEO{0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr TGUID MEDIASUBTYPE_MPEG2_TRANSPORT{0xE06D8023, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr TGUID MEDIASUBTYPE_Ogg{0xD2855FA9, 0x61A7, 0x4DB0, {0xB9, 0x79, 0x71, 0xF2, 0x97, 0xC1, 0x7A, 0x04}};

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12. These helpers do not check the
// range, so the caller must size the block beforehand.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  Put32(b, at, static_cast<uint32_t>(v));
  Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
// Reads past the end are not caught here; WaveFormatOf checks the block size before it calls
// these.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// The first three fields are written low byte first, whereas Data4 is a plain byte sequence and is
// copied unchanged. The whole takes 16 bytes.
void PutGUID(std::vector<uint8_t>& b, size_t at, const TGUID& g) {
  Put32(b, at, g.Data1);
  Put16(b, at + 4, g.Data2);
  Put16(b, at + 6, g.Data3);
  std::memcpy(&b[at + 8], g.Data4, 8);
}
TGUID GetGUID(const std::vector<uint8_t>& b, size_t at) {
  TGUID g;
  g.Data1 = Get32(b, at);
  g.Data2 = static_cast<uint16_t>(Get16(b, at + 4));
  g.Data3 = static_cast<uint16_t>(Get16(b, at + 6));
  std::memcpy(g.Data4, &b[at + 8], 8);
  return g;
}

// The fallback also applies when the field is not a plain integer, as in caps not yet negotiated,
// where a rate can be a range or a list.
int IntField(const GstStructure* s, const char* name, int fallback = 0) {
  int value = fallback;
  return gst_structure_get_int(s, name, &value) ? value : fallback;
}

// The view points into the structure, so it must not be kept longer than the structure. A missing
// field and an empty one look the same.
std::string_view StringField(const GstStructure* s, const char* name) {
  const char* value = gst_structure_get_string(s, name);
  return value ? value : "";
}

// The wave-format tag of a compressed audio structure; 0 when it has none.
uint16_t CompressedAudioTag(std::string_view name, const GstStructure* s) {
  if (name == "audio/mpeg") {
    const int version = IntField(s, "mpegversion", 1);
    // A missing version counts as 1 and a missing layer as 3, so bare "audio/mpeg" is taken for
    // MP3. Layers 1 and 2 share the tag 0x0050.
    if (version == 1) return IntField(s, "layer", 3) == 3 ? 0x0055 : 0x0050;
    return 0x00FF;  // AAC
  }
  if (name == "audio/x-ac3" || name == "audio/ac3") return WAVE_FORMAT_DOLBY_AC3;
  if (name == "audio/x-dts") return WAVE_FORMAT_DTS;
  if (name == "audio/x-iec958") return WAVE_FORMAT_DOLBY_AC3_SPDIF;
  if (name == "audio/x-vorbis") return 0x674F;
  if (name == "audio/x-flac") return 0xF1AC;
  if (name == "audio/x-opus") return 0x704F;
  if (name == "audio/x-speex") return 0xA109;
  if (name == "audio/x-alaw") return 0x0006;
  if (name == "audio/x-mulaw") return 0x0007;
  // Versions 1, 2 and 3 give 0x0160, 0x0161 and 0x0162; a missing version counts as 2.
  if (name == "audio/x-wma") return static_cast<uint16_t>(0x015F + IntField(s, "wmaversion", 2));
  // A layout other than "microsoft", or none at all, gets the IMA tag.
  if (name == "audio/x-adpcm") return StringField(s, "layout") == "microsoft" ? 0x0002 : 0x0011;
  return 0;
}

bool IsCompressedPassThrough(uint16_t tag) {
  return tag == WAVE_FORMAT_DOLBY_AC3 || tag == WAVE_FORMAT_DTS || tag == WAVE_FORMAT_DOLBY_AC3_SPDIF;
}

std::vector<uint8_t> CodecData(const GstStructure* s) {
  const GValue* value = gst_structure_get_value(s, "codec_data");
  if (!value || !GST_VALUE_HOLDS_BUFFER(value)) return {};
  GstBuffer* buffer = gst_value_get_buffer(value);
  // Capped at 65,513 bytes so that the length fits the 16-bit size field which WaveFormatBlock
  // writes. Longer data is cut off, not refused.
  std::vector<uint8_t> data(std::min<gsize>(gst_buffer_get_size(buffer), 0xFFFF - 22));
  gst_buffer_extract(buffer, 0, data.data(), data.size());
  return data;
}

TAMMediaType AudioType(std::string_view name, const GstStructure* s) {
  TAMMediaType type;
  type.MajorType = MEDIATYPE_Audio;
  type.FormatType = FORMAT_WaveFormatEx;
  TWaveFormatEx wave;
  wave.Channels = static_cast<uint16_t>(IntField(s, "channels"));
  wave.SamplesPerSec = static_cast<uint32_t>(IntField(s, "rate"));
  if (name == "audio/x-raw") {
    // The lookup needs a terminated C string, which a string_view does not promise, hence the
    // temporary std::string. An unknown format ends up as PCM with 0 bits.
    const GstAudioFormatInfo* info = gst_audio_format_get_info(gst_audio_format_from_string(
        std::string(StringField(s, "format")).c_str()));
    const bool isFloat = info && GST_AUDIO_FORMAT_INFO_IS_FLOAT(info);
    wave.Tag = isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    // The width is the storage size, not the number of significant bits: 24-bit samples kept in
    // 32-bit words count as 32, which the block size below needs.
    wave.BitsPerSample = static_cast<uint16_t>(info ? GST_AUDIO_FORMAT_INFO_WIDTH(info) : 0);
    type.SubType = isFloat ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
    type.FixedSizeSamples = true;
  } else {
    wave.Tag = CompressedAudioTag(name, s);
    // Compressed streams carried for pass-through travel in 16-bit words.
    wave.BitsPerSample = IsCompressedPassThrough(wave.Tag) ? 16 : 0;
    // Without a known tag the subtype stays null, so that tag 0 does not turn into a subtype that
    // looks valid.
    type.SubType = wave.Tag ? WaveFormatSubtype(wave.Tag) : GUID_NULL;
  }
  // Stereo with 16 bits gives 2 * 16 / 8 = 4 bytes, and at 44100 Hz 176,400 bytes per second.
  // Other compressed formats have 0 bits here, so both values become 0.
  wave.BlockAlign = static_cast<uint16_t>(wave.Channels * wave.BitsPerSample / 8);
  wave.AvgBytesPerSec = wave.SamplesPerSec * wave.BlockAlign;
  // A block size of 0 is raised to 1, so the sample size is never zero.
  type.SampleSize = std::max<uint32_t>(wave.BlockAlign, 1);
  type.Format = WaveFormatBlock(wave, CodecData(s));
  return type;
}

// Returns an empty string for a format without a code, which VideoType uses to try its MPEG-1 and
// MPEG-2 subtypes.
std::string VideoFourCC(std::string_view name, const GstStructure* s) {
  struct TVersioned {
    std::string_view Name;
    const char* Field;
    int Version;
    const char* FourCC;
  };
  static constexpr TVersioned kVersioned[] = {
      {"video/x-divx", "divxversion", 3, "DIV3"},    {"video/x-divx", "divxversion", 4, "DIVX"},
      {"video/x-divx", "divxversion", 5, "DX50"},    {"video/x-msmpeg", "msmpegversion", 41, "MPG4"},
      {"video/x-msmpeg", "msmpegversion", 42, "MP42"}, {"video/x-msmpeg", "msmpegversion", 43, "MP43"},
      {"video/x-wmv", "wmvversion", 1, "WMV1"},      {"video/x-wmv", "wmvversion", 2, "WMV2"},
      {"video/x-wmv", "wmvversion", 3, "WMV3"},      {"video/x-svq", "svqversion", 1, "SVQ1"},
      {"video/x-svq", "svqversion", 3, "SVQ3"},      {"video/x-indeo", "indeoversion", 3, "IV32"},
      {"video/x-indeo", "indeoversion", 4, "IV41"},  {"video/x-indeo", "indeoversion", 5, "IV50"},
      {"video/mpeg", "mpegversion", 4, "MP4V"},
  };
  // Name and version must both match. A missing version reads as 0, which no row has, so
  // "video/x-wmv" without one gets no code from this table.
  for (const TVersioned& row : kVersioned)
    if (row.Name == name && IntField(s, row.Field) == row.Version) return row.FourCC;
  static constexpr std::pair<std::string_view, const char*> kPlain[] = {
      {"video/x-h264", "H264"},   {"video/x-h265", "HEVC"},  {"video/x-xvid", "XVID"}, {"video/x-h263", "H263"},
      {"image/jpeg", "MJPG"},     {"video/x-vp8", "VP80"},   {"video/x-vp9", "VP90"},  {"video/x-theora", "THEO"},
      {"video/x-cinepak", "CVID"}, {"video/x-huffyuv", "HFYU"}, {"video/x-dv", "dvsd"}, {"video/x-av1", "AV01"},
      {"video/x-flash-video", "FLV1"},
  };
  for (const auto& [caps, fourcc] : kPlain)
    if (caps == name) return fourcc;
  return {};
}

TGUID RawVideoSubtype(const GstStructure* s) {
  const GstVideoFormat format = gst_video_format_from_string(std::string(StringField(s, "format")).c_str());
  // These RGB layouts have subtypes outside the four-character-code base, so they are settled
  // before the code lookup.
  switch (format) {
    case GST_VIDEO_FORMAT_BGR: return MEDIASUBTYPE_RGB24;
    case GST_VIDEO_FORMAT_BGRx: return MEDIASUBTYPE_RGB32;
    case GST_VIDEO_FORMAT_BGRA: return MEDIASUBTYPE_ARGB32;
    case GST_VIDEO_FORMAT_RGB16: return MEDIASUBTYPE_RGB565;
    case GST_VIDEO_FORMAT_RGB15: return MEDIASUBTYPE_RGB555;
    // A raw picture without a known layout (no format field, or one this
    // GStreamer does not know) has no FourCC; GStreamer refuses the question.
    case GST_VIDEO_FORMAT_UNKNOWN: return GUID_NULL;
    default: break;
  }
  const uint32_t fourcc = gst_video_format_to_fourcc(format);
  // Formats for which GStreamer has no code give 0; a subtype built on that would pass
  // IsBaseSubtype, so null is returned instead.
  return fourcc ? BaseSubtype(fourcc) : GUID_NULL;
}

// Bytes of one picture; caps can carry any int, so the product is taken wide
// and kept to 32 bits.
uint32_t ImageSize(int width, int height, int bitCount) {
  // 640 x 480 at 24 bits gives 921,600 bytes. Negative values count as 0, and a larger result
  // stops at the 32-bit maximum instead of wrapping to a small number.
  const int64_t bytes = int64_t{std::max(width, 0)} * std::max(height, 0) * std::max(bitCount, 0) / 8;
  return static_cast<uint32_t>(std::min<int64_t>(bytes, UINT32_MAX));
}

// VIDEOINFOHEADER: two rectangles, bit rate, error rate, frame time, then a
// BITMAPINFOHEADER.
std::vector<uint8_t> VideoInfoBlock(const GstStructure* s, uint32_t compression, int bitCount) {
  // The rectangles take 32 bytes, the two rates 4 each and the frame time 8, so the bitmap header
  // starts at 48 and its 40 bytes end at 88. Fields not written below stay 0.
  std::vector<uint8_t> block(88, 0);
  const int width = IntField(s, "width"), height = IntField(s, "height");
  int num = 0, den = 1;
  // The frame time is in 100-nanosecond units, rounded: 25/1 gives 400,000 and 30000/1001 gives
  // 333,667. A rate that is missing or 0/1, as for variable frame rates, leaves it at 0.
  if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
    Put64(block, 40, static_cast<uint64_t>(10000000.0 * den / num + 0.5));
  // The bitmap header begins with its own size.
  Put32(block, 48, 40);
  Put32(block, 52, static_cast<uint32_t>(width));
  Put32(block, 56, static_cast<uint32_t>(height));
  // The number of planes, which this header requires to be 1.
  Put16(block, 60, 1);
  Put16(block, 62, static_cast<uint32_t>(bitCount));
  Put32(block, 64, compression);
  Put32(block, 68, ImageSize(width, height, bitCount));
  return block;
}

TAMMediaType VideoType(std::string_view name, const GstStructure* s) {
  TAMMediaType type;
  type.MajorType = MEDIATYPE_Video;
  type.FormatType = FORMAT_VideoInfo;
  // Stays at 24 for compressed video and for raw video of an unknown layout.
  int bitCount = 24;
  if (name == "video/x-raw") {
    type.SubType = RawVideoSubtype(s);
    type.FixedSizeSamples = true;
    const GstVideoFormatInfo* info =
        gst_video_format_get_info(gst_video_format_from_string(std::string(StringField(s, "format")).c_str()));
    if (info && info->format != GST_VIDEO_FORMAT_UNKNOWN) {
      bitCount = 0;
      for (guint c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(info); ++c)
        bitCount += GST_VIDEO_FORMAT_INFO_DEPTH(info, c) / (c > 0 && GST_VIDEO_FORMAT_INFO_IS_YUV(info) ? 2 : 1);
    }
    type.SampleSize = ImageSize(IntField(s, "width"), IntField(s, "height"), bitCount);
  } else {
    // MPEG-4 is found by the table as "MP4V", so the "video/mpeg" case after it deals with the
    // older versions, and a missing version counts as 1.
    const std::string fourcc = VideoFourCC(name, s);
    if (!fourcc.empty()) type.SubType = FourCCSubtype(fourcc);
    else if (name == "video/mpeg") type.SubType = IntField(s, "mpegversion", 1) == 1 ? MEDIASUBTYPE_MPEG1Payload
                                                                                        : MEDIASUBTYPE_MPEG2_VIDEO;
    type.TemporalCompression = true;
    type.SampleSize = 1;
  }
  // On the standard base Data1 is the four-character code itself and can serve as the compression
  // field. Subtypes off that base, such as the RGB ones, get 0, the value for uncompressed RGB.
  const uint32_t compression = IsBaseSubtype(type.SubType) ? type.SubType.Data1 : 0;
  type.Format = VideoInfoBlock(s, compression, bitCount);
  return type;
}

TGUID ContainerSubtype(std::string_view name, const GstStructure* s) {
  if (name == "video/x-msvideo") return MEDIASUBTYPE_Avi;
  if (name == "application/ogg" || name == "audio/ogg" || name == "video/ogg") return MEDIASUBTYPE_Ogg;
  if (name == "video/quicktime") return MEDIASUBTYPE_QTMovie;
  if (name == "audio/x-wav") return MEDIASUBTYPE_WAVE;
  if (name == "video/x-ms-asf") return MEDIASUBTYPE_Asf;
  if (name == "video/mpegts") return MEDIASUBTYPE_MPEG2_TRANSPORT;
  // The version is not looked at: "video/mpeg" arrives here only when IsContainer has found it to
  // be a system stream.
  if (name == "video/mpeg") return MEDIASUBTYPE_MPEG1System;
  // Containers without a subtype in this list, such as Matroska, WebM and FLV, are still reported
  // as streams, with a null subtype.
  return GUID_NULL;
}

bool IsContainer(std::string_view name, const GstStructure* s) {
  gboolean system = FALSE;
  // The same name stands for a multiplexed system stream and for bare video; the flag decides, and
  // without it the structure is treated as video.
  if (name == "video/mpeg") return gst_structure_get_boolean(s, "systemstream", &system) && system;
  return name.starts_with("application/") || name == "video/x-msvideo" || name == "video/quicktime" ||
         name == "audio/x-wav" || name == "video/x-ms-asf" || name == "video/mpegts" || name == "video/x-matroska" ||
         name == "audio/x-matroska" || name == "video/webm" || name == "audio/webm" || name == "video/ogg" ||
         name == "audio/ogg" || name == "video/x-flv" || name == "audio/x-aiff";
}

bool IsText(std::string_view name) {
  return name.starts_with("text/") || name.starts_with("subpicture/") || name == "application/x-ssa" ||
         name == "application/x-ass" || name == "application/x-subtitle" || name == "application/x-subtitle-vtt";
}

}  // namespace

// The fixed part is 18 bytes. The extensible tag always adds 22 bytes built from the fields, for
// 40 in all, and ignores extra; other tags append extra as it is. It must not exceed 65,535 bytes,
// since its length is stored in 16 bits.
std::vector<uint8_t> WaveFormatBlock(const TWaveFormatEx& w, const std::vector<uint8_t>& extra) {
  const bool extensible = w.Tag == WAVE_FORMAT_EXTENSIBLE;
  const size_t extraSize = extensible ? 22 : extra.size();
  std::vector<uint8_t> block(18 + extraSize, 0);
  Put16(block, 0, w.Tag);
  Put16(block, 2, w.Channels);
  Put32(block, 4, w.SamplesPerSec);
  Put32(block, 8, w.AvgBytesPerSec);
  Put16(block, 12, w.BlockAlign);
  Put16(block, 14, w.BitsPerSample);
  Put16(block, 16, static_cast<uint32_t>(extraSize));
  if (extensible) {
    // Here the valid bits equal the container size. The channel mask at offset 20 stays 0, which
    // names no speaker positions.
    Put16(block, 18, w.BitsPerSample);
    PutGUID(block, 24, w.SubFormat);
  } else if (!extra.empty()) {
    std::memcpy(&block[18], extra.data(), extra.size());
  }
  return block;
}

std::optional<TWaveFormatEx> WaveFormatOf(const TAMMediaType& type) {
  const std::vector<uint8_t>& b = type.Format;
  // The 16 bytes up to the bits per sample are enough, so the short PCM form without the size
  // field is accepted too.
  if (b.size() < 16) return std::nullopt;
  TWaveFormatEx w;
  w.Tag = static_cast<uint16_t>(Get16(b, 0));
  w.Channels = static_cast<uint16_t>(Get16(b, 2));
  w.SamplesPerSec = Get32(b, 4);
  w.AvgBytesPerSec = Get32(b, 8);
  w.BlockAlign = static_cast<uint16_t>(Get16(b, 12));
  w.BitsPerSample = static_cast<uint16_t>(Get16(b, 14));
  // The subformat occupies bytes 24 to 39. In a shorter block it keeps its default value, while
  // the other fields are still returned.
  if (w.Tag == WAVE_FORMAT_EXTENSIBLE && b.size() >= 40) w.SubFormat = GetGUID(b, 24);
  return w;
}

TAMMediaType MediaTypeFromStructure(const GstStructure* s) {
  const std::string_view name = gst_structure_get_name(s);
  // The order matters: "audio/x-wav" and "video/quicktime" would otherwise match the audio and
  // video prefixes further down, and so would the MIDI names without their own test before
  // "audio/".
  if (IsContainer(name, s)) return {MEDIATYPE_Stream, ContainerSubtype(name, s), false, false, 1, GUID_NULL, {}};
  if (IsText(name)) return {MEDIATYPE_Text, GUID_NULL, false, false, 1, GUID_NULL, {}};
  if (name == "audio/midi" || name == "audio/x-midi-event") return {MEDIATYPE_Midi, GUID_NULL, false, false, 1, GUID_NULL, {}};
  if (name.starts_with("audio/")) return AudioType(name, s);
  if (name.starts_with("video/") || name.starts_with("image/")) return VideoType(name, s);
  return {};
}

std::vector<TAMMediaType> MediaTypesFromCaps(const GstCaps* caps) {
  std::vector<TAMMediaType> types;
  // ANY caps hold no structures to translate, so they give an empty list, as null does.
  if (!caps || gst_caps_is_any(caps)) return types;
  // One entry per structure in the order of the caps, unknown names included, so an index in the
  // result matches the index in the caps.
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) types.push_back(MediaTypeFromStructure(gst_caps_get_structure(caps, i)));
  return types;
}

}  // namespace qx
