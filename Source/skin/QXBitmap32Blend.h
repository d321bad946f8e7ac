#pragma once
// Row blending of straight-alpha pixels, and the clipping of rectangle draws.
//
// Each channel (alpha included) of a blended pixel becomes
//   ((Cs - Cd) * w + 256 * Cd + 128) >> 8
// with w the source alpha (BlendLine) or (M * (As + 1)) >> 8 for a master
// alpha M (BlendLineEx). BlendLine copies a source pixel of alpha 255 and
// leaves the destination under alpha 0; BlendLineEx leaves it whenever
// M * (As + 1) <= 255. The intermediate is never negative and below 65536, so
// a 16-bit-lane SIMD path computes the same bytes as the scalar one.

#include <cstddef>

#include "QXBitmap32.h"

namespace qx {

void BlendLine(const TColor32* Src, TColor32* Dst, size_t Count);
void BlendLineEx(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master);
// The plain per-pixel formulas, for checking the vector paths.
void BlendLineScalar(const TColor32* Src, TColor32* Dst, size_t Count);
void BlendLineExScalar(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master);
// Each vector kernel on its own, for checking: Master 255 blends as BlendLine,
// below as BlendLineEx. They return how many leading pixels they did; the AVX2
// one does none on a processor without AVX2.
size_t BlendVectorBaseline(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master);
size_t BlendVectorAvx2(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master);

// Where a draw of SrcRect (source coordinates) placed at (DstX, DstY) lands:
// the source rectangle is clipped to the source, moved into the destination,
// clipped to the destination and moved back. Returns false when nothing is
// left; otherwise Src is the source part and (OutX, OutY) its destination.
bool ClipDraw(int SrcWidth, int SrcHeight, int DstWidth, int DstHeight, int DstX, int DstY,
              const TRect& SrcRect, TRect& Src, int& OutX, int& OutY);

}  // namespace qx
