/*
 * Blends rows of pixels in two stages and clips rectangle draws. A vector kernel, chosen by what
 * the processor supports, does some leading pixels and returns their number; the scalar loop
 * finishes the row from there. Both stages must give the same bytes, or a seam would show where
 * they meet.
 */
#include "QXBitmap32Blend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The vector kernel, once for the baseline instruction set and once for AVX2.
namespace qx::baseline {
#include "QXBitmap32BlendKernel.h"
}
#if defined(QX_BLEND_AVX2)
namespace qx::avx2 {
size_t Blend(const uint32_t* Src, uint32_t* Dst, size_t Count, int Kind, uint32_t Master);
}
#endif

namespace qx {

namespace {

// Signed arithmetic is needed because S may be below D; for W up to 255 the sum itself is never
// negative. S 200 over D 100 at W 128 gives (12800 + 25600 + 128) >> 8 = 150.
inline uint32_t BlendChannel(uint32_t S, uint32_t D, uint32_t W) {
  return ((int32_t(S) - int32_t(D)) * int32_t(W) + 256 * int32_t(D) + 128) >> 8;
}

inline TColor32 BlendPixel(TColor32 S, TColor32 D, uint32_t W) {
  TColor32 Result = 0;
  for (int Shift = 0; Shift < 32; Shift += 8)
    Result |= BlendChannel((S >> Shift) & 0xFF, (D >> Shift) & 0xFF, W) << Shift;
  return Result;
}

#if defined(QX_BLEND_AVX2)
// Set during start-up; drawing from an earlier static initialiser would read false and use the
// baseline kernel.
const bool HasAvx2 = __builtin_cpu_supports("avx2");
#else
const bool HasAvx2 = false;
#endif

// The vector kernel for this processor; it returns how many pixels it did.
size_t VectorBlend(const TColor32* Src, TColor32* Dst, size_t Count, int Kind, uint32_t Master) {
#if defined(QX_BLEND_AVX2)
  if (HasAvx2) return avx2::Blend(Src, Dst, Count, Kind, Master);
#endif
  return baseline::BlendKernel(Src, Dst, Count, Kind, Master);
}

}  // namespace

void BlendLineScalar(const TColor32* Src, TColor32* Dst, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t A = Src[I] >> 24;
    if (A == 0) continue;
    // Alpha 255 needs the copy: as a weight it would turn 255 over 0 into 254.
    Dst[I] = A == 255 ? Src[I] : BlendPixel(Src[I], Dst[I], A);
  }
}

// Expects Master in 0..255; BlendLineEx clamps it beforehand.
void BlendLineExScalar(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t Product = Master * ((Src[I] >> 24) + 1);
    // Such a product would give weight 0, which leaves the pixel as it is. Master 128 on an opaque
    // pixel gives 32768, weight 128.
    if (Product <= 255) continue;
    Dst[I] = BlendPixel(Src[I], Dst[I], Product >> 8);
  }
}

size_t BlendVectorBaseline(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
  return baseline::BlendKernel(Src, Dst, Count, Master >= 255 ? 0 : 1, Master);
}

size_t BlendVectorAvx2(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
#if defined(QX_BLEND_AVX2)
  if (HasAvx2) return avx2::Blend(Src, Dst, Count, Master >= 255 ? 0 : 1, Master);
#endif
  (void)Src, (void)Dst, (void)Count, (void)Master;
  // Zero pixels done means the whole row is left to the caller.
  return 0;
}

void BlendLine(const TColor32* Src, TColor32* Dst, size_t Count) {
  const size_t I = VectorBlend(Src, Dst, Count, 0, 255);
  BlendLineScalar(Src + I, Dst + I, Count - I);
}

void BlendLineEx(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
  if (Master == 0) return;
  Master = std::min<uint32_t>(Master, 255);
  // M * (As + 1) is at most 255 * 256 and fits an unsigned 16-bit lane.
  const size_t I = VectorBlend(Src, Dst, Count, 1, Master);
  BlendLineExScalar(Src + I, Dst + I, Count - I, Master);
}

// Drawing a source 10 wide at DstX -3 gives Dx -3 and a destination span of 0..7, so Src covers
// columns 3..10 and OutX is 0. The offset comes from the unclipped SrcRect, so cutting its left
// edge also moves the landing point. On false the outputs are not written.
bool ClipDraw(int SrcWidth, int SrcHeight, int DstWidth, int DstHeight, int DstX, int DstY,
              const TRect& SrcRect, TRect& Src, int& OutX, int& OutY) {
  const TRect Clip{std::max(DstX, 0), std::max(DstY, 0), DstWidth, DstHeight};
  TRect R{std::max(SrcRect.Left, 0), std::max(SrcRect.Top, 0), std::min(SrcRect.Right, SrcWidth),
            std::min(SrcRect.Bottom, SrcHeight)};
  // 64-bit offsets: skin values may be anywhere in the 32-bit range.
  const int64_t Dx = int64_t(DstX) - SrcRect.Left;
  const int64_t Dy = int64_t(DstY) - SrcRect.Top;
  const int64_t L = std::max<int64_t>(R.Left + Dx, Clip.Left);
  const int64_t T = std::max<int64_t>(R.Top + Dy, Clip.Top);
  const int64_t Rt = std::min<int64_t>(R.Right + Dx, Clip.Right);
  const int64_t B = std::min<int64_t>(R.Bottom + Dy, Clip.Bottom);
  if (Rt <= L || B <= T) return false;
  Src = TRect{int(L - Dx), int(T - Dy), int(Rt - Dx), int(B - Dy)};
  OutX = int(L);
  OutY = int(T);
  return true;
}

}  // namespace qx
