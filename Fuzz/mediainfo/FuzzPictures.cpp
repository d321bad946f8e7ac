// Embedded pictures: ID3v2 APIC and PIC frames, FLAC picture blocks, and the
// base64 text Vorbis comments carry them in. The first byte picks the record.
#include <cstdint>
#include <string_view>

#include "QXTagEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);
  qx::TEmbeddedPicture picture;
  switch (data[0] % 4) {
    case 0: qx::ParseID3v2Picture(record, 3, picture); break;
    case 1: qx::ParseID3v2Picture(record, 2, picture); break;
    case 2: qx::ParseFlacPicture(record, picture); break;
    default:
      if (const auto block = qx::DecodeBase64(record)) qx::ParseFlacPicture(*block, picture);
  }
  return 0;
}
