#pragma once
// The nine-piece frame of a sizable skinned window: painting it at any size
// and the window shape its corner pieces cut.

#include "QXBitmap32.h"
#include "QXRegion.h"
#include "QXSkinFormat.h"

namespace qx {

// Sets Surface to W × H, fills it with Colour and copies the pieces of Sheet
// (pixels replaced, alpha included): corners, top edge with the optional
// centre piece, sides, bottom edge. The last tile of a run may reach under
// the next corner, which is drawn after it.
void PaintFrame(TQXBitmap32& Surface, const TQXBitmap32& Sheet, const TSkinFramePieces& Pieces, int W, int H,
                TColor32 Colour = 0xFF000000);

// The window (0, 0, W, H) with the transparent pixels of the four corner
// pieces cut out (exclusive or: a pixel cut by two overlapping corners is
// part of the window again).
TRegion FrameShape(const TQXBitmap32& Sheet, const TSkinFramePieces& Pieces, int W, int H);

}  // namespace qx
