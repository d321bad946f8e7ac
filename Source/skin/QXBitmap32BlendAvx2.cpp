// The row-blending kernel compiled for AVX2 (this file is built with -mavx2;
// QXBitmap32Blend.cpp calls it only on processors that have it).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qx::avx2 {
#include "QXBitmap32BlendKernel.h"

size_t Blend(const uint32_t* Src, uint32_t* Dst, size_t Count, int Kind, uint32_t Master) {
  return BlendKernel(Src, Dst, Count, Kind, Master);
}
}  // namespace qx::avx2
