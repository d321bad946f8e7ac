/*
 * Puts the identifiers of media types into words and keeps the list of output pins that a graph
 * build left unconnected. AddMediaType copies the displayable fields of an offered type into a log
 * item, and MediaTypeDescription turns one such record into lines of text. Major and format types
 * are named from fixed tables alone, while a subtype missing from its table goes through CodecKey
 * and CodecName to the built-in codec table. That table is parsed on the first lookup and only
 * read afterwards, so no call has to prepare it.
 */
#include "QXGraphLog.h"

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "QXXMLReader.h"
#include "UFunctions.h"

namespace qx {

namespace {

using TNamedGUID = std::pair<TGUID, const char*>;

// Identifiers built on the standard base from a four-character code.
constexpr TGUID FourCC(char a, char b, char c, char d) {
  // The first character goes into the lowest byte, so 'a', 'u', 'd', 's' gives 0x73647561. The
  // casts to uint8_t come first because a plain char may be signed, and a negative one would
  // spread set bits over the other characters.
  return TGUID{uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24,
               0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
// Shares its tail with FourCC but puts a small number in the first field, such as 0x0001 for PCM.
// CodecKey relies on that: a first field below 0x10000 counts as an audio tag, a larger one as
// four characters.
constexpr TGUID Tag(uint32_t tag) { return TGUID{tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}; }
// The 524F family of the platform's first media identifiers.
constexpr TGUID E436(uint32_t first) { return TGUID{first, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}; }
// The MPEG-2 family.
constexpr TGUID E06D(uint32_t first) { return TGUID{first, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}; }
// The analogue video standards.
constexpr TGUID Analog(uint32_t first) { return TGUID{first, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}}; }
constexpr TGUID Format(uint32_t first) { return TGUID{first, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}}; }

const TNamedGUID kMajorTypes[] = {
    {Analog(0x0482DEE1), "MEDIATYPE_AnalogAudio"},
    {Analog(0x0482DDE1), "MEDIATYPE_Analogvideo"},
    {FourCC('a', 'u', 'd', 's'), "MEDIATYPE_Audio"},
    {TGUID{0x670AEA80, 0x3A82, 0x11D0, {0xB7, 0x9B, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}}, "MEDIATYPE_AUXLine21Data"},
    {FourCC('f', 'i', 'l', 'e'), "MEDIATYPE_File"},
    {FourCC('i', 'a', 'v', 's'), "MEDIATYPE_Interleaved"},
    {FourCC('l', 'm', 'r', 't'), "MEDIATYPE_LMRT"},
    {FourCC('m', 'i', 'd', 's'), "MEDIATYPE_Midi"},
    {E06D(0xE06D8020), "MEDIATYPE_MPEG2_PES"},
    {FourCC('s', 'c', 'm', 'd'), "MEDIATYPE_ScriptCommand"},
    {E436(0xE436EB83), "MEDIATYPE_Stream"},
    {FourCC('t', 'x', 't', 's'), "MEDIATYPE_Text"},
    {Analog(0x0482DEE3), "MEDIATYPE_Timecode"},
    {FourCC('u', 'r', 'l', 's'), "MEDIATYPE_URL_STREAM"},
    {FourCC('v', 'i', 'd', 's'), "MEDIATYPE_Video"},
};

const TNamedGUID kFormatTypes[] = {
    {Format(0x05589F80), "FORMAT_VideoInfo"},
    {TGUID{0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}}, "FORMAT_VideoInfo2"},
    {Format(0x05589F82), "FORMAT_MPEGVideo"},
    {E06D(0xE06D80E3), "FORMAT_MPEG2Video"},
    {E06D(0xE06D80E5), "FORMAT_MPEG2Audio"},
    {Format(0x05589F83), "FORMAT_MPEGStreams"},
    {Format(0x05589F81), "FORMAT_WaveFormatEx"},
    {Format(0x05589F84), "FORMAT_DvInfo"},
    {E06D(0xE06D80E4), "FORMAT_DolbyAC3"},
    {E06D(0xE06D80E6), "FORMAT_DVD_LPCMAudio"},
    {TGUID{0x6BDDFA7E, 0x9F22, 0x46A9, {0xAB, 0x5E, 0x88, 0x4E, 0xFF, 0x29, 0x4D, 0x9F}}, "FORMAT_Vorbis"},
};

constexpr TGUID Line21(uint32_t first) { return TGUID{first, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}}; }
constexpr TGUID Dss(uint32_t first) { return TGUID{first, 0xE163, 0x11D0, {0xBA, 0xD9, 0x00, 0x60, 0x97, 0x44, 0x11, 0x1A}}; }
// Ends in the same eight bytes as Dss; the second and third fields keep the two families apart.
constexpr TGUID VideoPort(uint32_t first) { return TGUID{first, 0x1A22, 0x11D1, {0xBA, 0xD9, 0x00, 0x60, 0x97, 0x44, 0x11, 0x1A}}; }

// The names lack their MEDIASUBTYPE_ prefix, which SubtypeName adds. Character case counts: DVSD
// and dvsd differ in their first field and have separate rows, the lower-case one named dvsd_.
// Unlike the two tables above, this one has a row for the null identifier, so SubtypeName needs no
// test of its own.
const TNamedGUID kSubtypes[] = {
    {FourCC('C', 'L', 'P', 'L'), "CLPL"}, {FourCC('Y', 'U', 'Y', 'V'), "YUYV"}, {FourCC('I', 'Y', 'U', 'V'), "IYUV"},
    {FourCC('Y', 'V', 'U', '9'), "YVU9"}, {FourCC('Y', '4', '1', '1'), "Y411"}, {FourCC('Y', '4', '1', 'P'), "Y41P"},
    {FourCC('Y', 'U', 'Y', '2'), "YUY2"}, {FourCC('Y', 'V', 'Y', 'U'), "YVYU"}, {FourCC('U', 'Y', 'V', 'Y'), "UYVY"},
    {FourCC('Y', '2', '1', '1'), "Y211"}, {FourCC('Y', 'V', '1', '2'), "YV12"}, {FourCC('C', 'L', 'J', 'R'), "CLJR"},
    {FourCC('I', 'F', '0', '9'), "IF09"}, {FourCC('C', 'P', 'L', 'A'), "CPLA"}, {FourCC('M', 'J', 'P', 'G'), "MJPG"},
    {FourCC('T', 'V', 'M', 'J'), "TVMJ"}, {FourCC('W', 'A', 'K', 'E'), "WAKE"}, {FourCC('C', 'F', 'C', 'C'), "CFCC"},
    {FourCC('I', 'J', 'P', 'G'), "IJPG"}, {FourCC('P', 'l', 'u', 'm'), "Plum"}, {FourCC('D', 'V', 'C', 'S'), "DVCS"},
    {FourCC('D', 'V', 'S', 'D'), "DVSD"}, {FourCC('M', 'D', 'V', 'F'), "MDVF"}, {E436(0xE436EB78), "RGB1"},
    {E436(0xE436EB79), "RGB4"}, {E436(0xE436EB7A), "RGB8"}, {E436(0xE436EB7B), "RGB565"},
    {E436(0xE436EB7C), "RGB555"}, {E436(0xE436EB7D), "RGB24"}, {E436(0xE436EB7E), "RGB32"},
    {TGUID{0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}}, "ARGB32"},
    {E436(0xE436EB7F), "Overlay"}, {E436(0xE436EB80), "MPEG1Packet"}, {E436(0xE436EB81), "MPEG1Payload"},
    {Tag(0x0050), "MPEG1AudioPayload"}, {E436(0xE436EB84), "MPEG1System"}, {E436(0xE436EB85), "MPEG1VideoCD"},
    {E436(0xE436EB86), "MPEG1Video"}, {E436(0xE436EB87), "MPEG1Audio"}, {E436(0xE436EB88), "Avi"},
    {TGUID{0x3DB80F90, 0x9412, 0x11D1, {0xAD, 0xED, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x99}}, "Asf"},
    {E436(0xE436EB89), "QTMovie"}, {FourCC('r', 'p', 'z', 'a'), "QTRpza"}, {FourCC('s', 'm', 'c', ' '), "QTSmc"},
    {FourCC('r', 'l', 'e', ' '), "QTRle"}, {FourCC('j', 'p', 'e', 'g'), "QTJpeg"},
    {E436(0xE436EB8A), "PCMAudio_Obsolete"}, {Tag(0x0001), "PCM"}, {E436(0xE436EB8B), "WAVE"},
    {E436(0xE436EB8C), "AU"}, {E436(0xE436EB8D), "AIFF"}, {FourCC('d', 'v', 's', 'd'), "dvsd_"},
    {FourCC('d', 'v', 'h', 'd'), "dvhd"}, {FourCC('d', 'v', 's', 'l'), "dvsl"}, {Line21(0x6E8D4A22), "Line21_BytePair"},
    {Line21(0x6E8D4A23), "Line21_GOPPacket"}, {Line21(0x6E8D4A24), "Line21_VBIRawData"}, {Tag(0x0009), "DRM_Audio"},
    {Tag(0x0003), "IEEE_FLOAT"}, {Tag(0x0092), "DOLBY_AC3_SPDIF"}, {Tag(0x0240), "RAW_SPORT"},
    {Tag(0x0241), "SPDIF_TAG_241h"}, {Dss(0xA0AF4F81), "DssVideo"}, {Dss(0xA0AF4F82), "DssAudio"},
    {VideoPort(0x5A9B6A40), "VPVideo"}, {VideoPort(0x5A9B6A41), "VPVBI"},
    {Analog(0x0482DDE2), "AnalogVideo_NTSC_M"}, {Analog(0x0482DDE5), "AnalogVideo_PAL_B"},
    {Analog(0x0482DDE6), "AnalogVideo_PAL_D"}, {Analog(0x0482DDE7), "AnalogVideo_PAL_G"},
    {Analog(0x0482DDE8), "AnalogVideo_PAL_H"}, {Analog(0x0482DDE9), "AnalogVideo_PAL_I"},
    {Analog(0x0482DDEA), "AnalogVideo_PAL_M"}, {Analog(0x0482DDEB), "AnalogVideo_PAL_N"},
    {Analog(0x0482DDEC), "AnalogVideo_PAL_N_COMBO"}, {Analog(0x0482DDF0), "AnalogVideo_SECAM_B"},
    {Analog(0x0482DDF1), "AnalogVideo_SECAM_D"}, {Analog(0x0482DDF2), "AnalogVideo_SECAM_G"},
    {Analog(0x0482DDF3), "AnalogVideo_SECAM_H"}, {Analog(0x0482DDF4), "AnalogVideo_SECAM_K"},
    {Analog(0x0482DDF5), "AnalogVideo_SECAM_K1"}, {Analog(0x0482DDF6), "AnalogVideo_SECAM_L"},
    {E06D(0xE06D8026), "MPEG2_VIDEO"}, {E06D(0xE06D8022), "MPEG2_PROGRAM"}, {E06D(0xE06D8023), "MPEG2_TRANSPORT"},
    {E06D(0xE06D802B), "MPEG2_AUDIO"}, {E06D(0xE06D802C), "DOLBY_AC3"}, {E06D(0xE06D802D), "DVD_SUBPICTURE"},
    {E06D(0xE06D8032), "DVD_LPCM_AUDIO"}, {E06D(0xE06D8033), "DTS"}, {E06D(0xE06D8034), "SDDS"},
    {E06D(0xE06D802F), "PCI"}, {E06D(0xE06D8030), "DSI"}, {E06D(0xE06D8031), "PROVIDER"},
    {TGUID{0xD2855FA9, 0x61A7, 0x4DB0, {0xB9, 0x79, 0x71, 0xF2, 0x97, 0xC1, 0x7A, 0x04}}, "Ogg"},
    {TGUID{0xCDDCA2D5, 0x6D75, 0x4F98, {0x84, 0x0E, 0x73, 0x7B, 0xED, 0xD5, 0xC6, 0x3B}}, "Vorbis"},
    {GUID_NULL, "Null"},
};

// Taking the array by reference lets the compiler deduce N, so rows can be added without keeping a
// count. The result points to a string literal and stays valid for the whole run; nullptr leaves
// the fallback to the caller, since each name function has a different one.
template <size_t N>
const char* FindName(const TNamedGUID (&table)[N], const TGUID& guid) {
  for (const auto& [id, name] : table)
    if (id == guid) return name;
  return nullptr;
}

std::string Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// The braces fill TQXGraphLogMediaType by position, so a change to the order of its fields must be
// repeated here.
void TQXGraphLogItem::AddMediaType(const TAMMediaType& t) {
  SubItems.push_back({t.MajorType, t.SubType, t.FixedSizeSamples, t.TemporalCompression, t.SampleSize, t.FormatType,
                      t.FormatSize()});
}

// The reference points into the vector and is good only until the next Add, which may move the
// items, or a DeleteLast that removes this one. Fill an item completely before adding another.
TQXGraphLogItem& TQXGraphLog::Add() { return FItems.emplace_back(); }

void TQXGraphLog::DeleteLast() {
  // pop_back on an empty vector is undefined, so an empty log is left as it is.
  if (!FItems.empty()) FItems.pop_back();
}

std::string MajorTypeName(const TGUID& guid) {
  // Tested before the lookup because kMajorTypes has no null row; without this line a null
  // identifier would come out as MEDIATYPE_Unknown.
  if (guid.IsNull()) return "MEDIATYPE_Null";
  const char* name = FindName(kMajorTypes, guid);
  return name ? name : "MEDIATYPE_Unknown";
}

std::string FormatTypeName(const TGUID& guid) {
  if (guid.IsNull()) return "FORMAT_Null";
  const char* name = FindName(kFormatTypes, guid);
  return name ? name : "FORMAT_Unknown";
}

// Gives an empty string instead of an Unknown name, which is how MediaTypeDescription knows to try
// the codec table.
std::string SubtypeName(const TGUID& guid) {
  const char* name = FindName(kSubtypes, guid);
  return name ? std::string("MEDIASUBTYPE_") + name : std::string();
}

// Only the first field of the identifier decides. 0x0055 gives section audio with key 0055;
// 0x34363248 gives section video with key H264.
void CodecKey(const TGUID& subtype, std::string& section, std::string& key) {
  if (subtype.Data1 < 0x10000) {
    char text[8];
    // The value is below 0x10000 here, so the text is exactly four lower-case hex digits and fits
    // the buffer with its terminator.
    std::snprintf(text, sizeof text, "%.4x", subtype.Data1);
    section = "audio";
    key = text;
    return;
  }
  section = "video";
  key.clear();
  // Undoes FourCC: the lowest byte is the first character, so the shifts run 0, 8, 16, 24.
  for (int i = 0; i < 4; ++i) key += static_cast<char>((subtype.Data1 >> (8 * i)) & 0xFF);
}

namespace {

// Section name, then key, to the name of the section's first row with that key.
using TCodecTable = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// Read once: a graph log looks up a name for every media type it describes.
const TCodecTable& CodecTable() {
  // A function-local static is initialised once even when several threads arrive together, and the
  // finished table is const, so later lookups need no lock.
  static const TCodecTable table = [] {
    TCodecTable sections;
    std::unique_ptr<TQXXMLReader> reader = TQXXMLReader::FromMemory(CodecTableDocument());
    std::string section;
    while (reader->Next()) {
      // One variable covers both levels: the root's start tag sets it, a section's start tag
      // replaces it and the section's end tag empties it, so rows between two sections are
      // skipped.
      if (reader->Kind() == TXMLTokenKind::StartTag) section = reader->Name();
      if (reader->Kind() == TXMLTokenKind::EndTag) section.clear();
      // The element name is compared without regard to case, but section names and keys are stored
      // as written and must match exactly on lookup. try_emplace leaves an existing key alone, so
      // of two rows with the same fourcc the first one counts.
      if (reader->Kind() == TXMLTokenKind::EmptyTag && !section.empty() && LowerCase(reader->Name()) == "filter")
        sections[section].try_emplace(reader->Attribute("fourcc"), reader->Attribute("name"));
    }
    return sections;
  }();
  return table;
}

}  // namespace

// The transparent std::less<> in the map type lets find take a string_view without a temporary
// string. An unknown section and an unknown key both give the key back, so a codec absent from the
// table still shows as 0055 or H264.
std::string CodecName(std::string_view section, std::string_view key) {
  const TCodecTable& table = CodecTable();
  const auto rows = table.find(section);
  if (rows == table.end()) return std::string(key);
  const auto row = rows->second.find(key);
  return row == rows->second.end() ? std::string(key) : row->second;
}

std::vector<std::string> MediaTypeDescription(const TQXGraphLogMediaType& t, size_t index) {
  // A subtype named here keeps its MEDIASUBTYPE_ prefix; one that goes through the codec table
  // appears under the plain table name or key.
  std::string subtype = SubtypeName(t.SubType);
  if (subtype.empty()) {
    std::string section, key;
    CodecKey(t.SubType, section, key);
    subtype = CodecName(section, key);
  }
  // The index is only printed, so the caller picks the numbering. The empty last string separates
  // one description from the next when several are joined.
  return {"Media Type " + std::to_string(index),
          "--------------------",
          "majortype: " + MajorTypeName(t.MajorType) + " " + GUIDToString(t.MajorType),
          "subtype: " + subtype + " " + GUIDToString(t.SubType),
          "formattype: " + FormatTypeName(t.FormatType) + " " + GUIDToString(t.FormatType),
          "bFixedSizeSamples: " + Flag(t.FixedSizeSamples),
          "bTemporalCompression: " + Flag(t.TemporalCompression),
          "lSampleSize: " + std::to_string(t.SampleSize),
          "cbFormat: " + std::to_string(t.FormatSize),
          ""};
}

}  // namespace qx
