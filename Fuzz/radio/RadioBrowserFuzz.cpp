// Any bytes as a Radio Browser answer: either a list of stations, bounded, or
// a refusal with a reason and no rows.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "QXStationList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<qx::TStation> stations;
  std::string error;
  const bool read =
      qx::ParseRadioBrowserStations(std::string_view(reinterpret_cast<const char*>(data), size), stations, error);
  if (!read && (error.empty() || !stations.empty())) abort();
  if (stations.size() > qx::MaxStations) abort();
  return 0;
}
