// Any bytes as a station directory's answer: the first byte picks whether they
// are inflated first (as the directory sends them) or read as the XML itself.
// Rows exist only when the document replaces the table, and never beyond the
// bound.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "QXStationList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string xml(bytes);
  if (data[0] & 1) {
    std::string error;
    if (!qx::InflateZlib(bytes, xml, error, 1024 * 1024)) {
      if (error.empty()) abort();
      return 0;
    }
  }
  const qx::TStationListDocument document = qx::ParseStationList(xml);
  if (!document.Replace && !document.Stations.empty()) abort();
  if (document.Stations.size() > qx::MaxStations) abort();
  return 0;
}
