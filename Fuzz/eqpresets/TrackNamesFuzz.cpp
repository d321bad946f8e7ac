// Any bytes as a side file and as the start of an AVI file: the track names
// must come back as valid UTF-8 of bounded length, and the stream-header scan
// must find at most one record per "strh" (which cannot overlap itself).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QXAudioTrackNames.h"
#include "QXTextEncoding.h"

namespace {

void Check(const qx::TTrackName& record) {
  // 1023 characters of at most four bytes each.
  if (!qx::IsValidUTF8(record.Name) || record.Name.size() > 4 * 1023) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qx::TTrackNames names;
  qx::ParseSideFileNames(bytes, 0x0407, names);
  for (const qx::TTrackName& record : names.Records) Check(record);
  const std::vector<qx::TTrackName> headers = qx::StreamHeaderNames(bytes);
  if (headers.size() > size / 4) std::abort();
  for (const qx::TTrackName& record : headers) Check(record);
  return 0;
}
