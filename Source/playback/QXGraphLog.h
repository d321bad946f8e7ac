#pragma once
// The graph log: every output pin that found no partner while a graph was
// built, with the media types it offered, and the words that describe those
// types to a user (the platform's names of the type identifiers, and codec
// names from the built-in codec table).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QXGuid.h"
#include "QXMediaType.h"

namespace qx {

// The fields of a media type kept for display; the format block is not kept.
struct TQXGraphLogMediaType {
  TGUID MajorType;
  TGUID SubType;
  bool FixedSizeSamples = false;
  bool TemporalCompression = false;
  uint32_t SampleSize = 0;
  TGUID FormatType;
  uint32_t FormatSize = 0;
};

struct TQXGraphLogItem {
  std::string Name;  // filter name + "::" + pin name
  std::vector<TQXGraphLogMediaType> SubItems;

  void AddMediaType(const TAMMediaType& Type);
};

class TQXGraphLog {
 public:
  TQXGraphLogItem& Add();
  const TQXGraphLogItem& Item(size_t Index) const { return FItems.at(Index); }
  size_t Count() const { return FItems.size(); }
  void DeleteLast();

 private:
  std::vector<TQXGraphLogItem> FItems;
};

// "MEDIATYPE_Audio", ... ; "MEDIATYPE_Null" for the null identifier,
// "MEDIATYPE_Unknown" for anything else.
std::string MajorTypeName(const TGUID& Guid);
// "FORMAT_WaveFormatEx", ... ; "FORMAT_Null" / "FORMAT_Unknown".
std::string FormatTypeName(const TGUID& Guid);
// "MEDIASUBTYPE_PCM", ... ; empty when the subtype has no name.
std::string SubtypeName(const TGUID& Guid);

// The codec table's section ("audio" or "video") and key for a subtype.
void CodecKey(const TGUID& SubType, std::string& Section, std::string& Key);
// The codec table's name for Key in Section, or Key itself.
std::string CodecName(std::string_view Section, std::string_view Key);
// The built-in codec table (XML, root "Quavix3.CodecBase").
std::string_view CodecTableDocument();

// The lines that describe the media type numbered Index, as the warning shows
// them: "Media Type N", a rule, majortype, subtype, formattype, the sample
// flags and sizes, and an empty line.
std::vector<std::string> MediaTypeDescription(const TQXGraphLogMediaType& Type, size_t Index);

}  // namespace qx
