#pragma once
// Window shapes as lists of rectangles, built from a surface's alpha channel.
// The user interface turns a list into a window mask.

#include <vector>

#include "QXBitmap32.h"

namespace qx {

using TRegion = std::vector<TRect>;

// The maximal runs of fully opaque pixels, row by row, one rectangle
// (x0, y, x1, y + 1) per run.
TRegion RegionFromAlpha(const TQXBitmap32& Surface);
// The runs of pixels that are not fully opaque inside Piece of Sheet, relative
// to the piece's top-left corner. Parts of the piece outside the sheet count
// as transparent.
TRegion CornerShape(const TQXBitmap32& Sheet, const TRect& Piece);

// Point membership and exclusive-or combination, for building and checking
// shapes made of several parts.
bool RegionContains(const TRegion& Region, int X, int Y);
// The pixels in exactly one of A and B (B moved by Dx, Dy), as row runs.
TRegion RegionXor(const TRegion& A, const TRegion& B, int Dx, int Dy);

}  // namespace qx
