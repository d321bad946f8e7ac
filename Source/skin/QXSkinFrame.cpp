/*
 * Paints a sizable window's frame by copying rectangles of one sheet onto a surface, and derives
 * the window's region from the same corner rectangles. PaintFrame and FrameShape place the corners
 * with the same offsets from W and H, so a change to one must be made in the other or the cut no
 * longer matches the picture.
 */
#include "QXSkinFrame.h"

namespace qx {

namespace {

void CopyPiece(const TQXBitmap32& Sheet, const TSpriteRect& Piece, TQXBitmap32& Surface, int X, int Y) {
  if (Piece.W > 0 && Piece.H > 0) Sheet.CopyTo(Surface, X, Y, Piece.Bounds());
}

// Tiles Piece along a row from X while X <= Last; positions are 16-bit.
void TileRow(const TQXBitmap32& Sheet, const TSpriteRect& Piece, TQXBitmap32& Surface, int X, int Last, int Y) {
  if (Piece.W <= 0) return;
  for (int16_t P = int16_t(X); P <= Last; P = int16_t(P + Piece.W)) {
    CopyPiece(Sheet, Piece, Surface, P, Y);
    // The sum is formed in int here; past 32767 the cast back to 16 bits would turn it negative
    // and the loop would start over from the left.
    if (int(P) + Piece.W > INT16_MAX) break;
  }
}

}  // namespace

void PaintFrame(TQXBitmap32& Surface, const TQXBitmap32& Sheet, const TSkinFramePieces& F, int W, int H,
                TColor32 Colour) {
  Surface.SetSize(W, H);
  Surface.Clear(Colour);
  CopyPiece(Sheet, F.TL, Surface, 0, 0);
  if (F.TC.W <= 0) {
    TileRow(Sheet, F.TM, Surface, F.TL.W, W - F.TR.W, 0);
  } else {
    // Both halves round down: W 320 and a centre piece 101 wide give 160 - 50 = 110.
    const int C = W / 2 - F.TC.W / 2;
    TileRow(Sheet, F.TM, Surface, F.TL.W, C, 0);
    CopyPiece(Sheet, F.TC, Surface, C, 0);
    TileRow(Sheet, F.TM, Surface, C + F.TC.W, W - F.TR.W, 0);
  }
  CopyPiece(Sheet, F.TR, Surface, W - F.TR.W, 0);
  if (F.LM.H > 0)
    for (int16_t Y = F.TL.H; Y <= H - F.BL.H; Y = int16_t(Y + F.LM.H)) {
      CopyPiece(Sheet, F.LM, Surface, 0, Y);
      CopyPiece(Sheet, F.RM, Surface, W - F.RM.W, Y);
      if (int(Y) + F.LM.H > INT16_MAX) break;
    }
  CopyPiece(Sheet, F.BL, Surface, 0, H - F.BL.H);
  TileRow(Sheet, F.BM, Surface, F.BL.W, W - F.BR.W, H - F.BM.H);
  CopyPiece(Sheet, F.BR, Surface, W - F.BR.W, H - F.BR.H);
}

TRegion FrameShape(const TQXBitmap32& Sheet, const TSkinFramePieces& F, int W, int H) {
  TRegion Shape{TRect{0, 0, W, H}};
  Shape = RegionXor(Shape, CornerShape(Sheet, F.TL.Bounds()), 0, 0);
  Shape = RegionXor(Shape, CornerShape(Sheet, F.TR.Bounds()), W - F.TR.W, 0);
  Shape = RegionXor(Shape, CornerShape(Sheet, F.BL.Bounds()), 0, H - F.BL.H);
  Shape = RegionXor(Shape, CornerShape(Sheet, F.BR.Bounds()), W - F.BR.W, H - F.BR.H);
  return Shape;
}

}  // namespace qx
