// PNG decoding must fail cleanly on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXBitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  qx::TQXBitmap32 B;
  if (B.LoadPNGFromMemory(std::string_view(reinterpret_cast<const char*>(Data), Size)) && !B.Empty())
    (void)B.Pixel(B.Width() - 1, B.Height() - 1);
  return 0;
}
