/*
 * Builds lists of one-row rectangles from pixel opacity, and tests and combines such lists.
 * RegionFromAlpha and CornerShape share one run scanner and differ in the test they hand it.
 * RegionXor works on edges instead, so its inputs may be rectangles of any height.
 */
#include "QXRegion.h"

#include <algorithm>
#include <map>

namespace qx {

namespace {

// X is checked before Inside is called, so Inside never sees Width. A row that tests yes, yes, no,
// yes gives the runs 0..2 and 3..4.
template <typename TInside>
void AddRuns(TRegion& Region, int Width, int Y, TInside Inside) {
  int X = 0;
  while (X < Width) {
    while (X < Width && !Inside(X)) ++X;
    const int Start = X;
    while (X < Width && Inside(X)) ++X;
    if (X > Start) Region.push_back(TRect{Start, Y, X, Y + 1});
  }
}

}  // namespace

TRegion RegionFromAlpha(const TQXBitmap32& Surface) {
  TRegion Region;
  for (int Y = 0; Y < Surface.Height(); ++Y) {
    const TColor32* Row = Surface.Scanline(Y);
    AddRuns(Region, Surface.Width(), Y, [&](int X) { return (Row[X] >> 24) == 255; });
  }
  return Region;
}

TRegion CornerShape(const TQXBitmap32& Sheet, const TRect& Piece) {
  TRegion Region;
  for (int Y = 0; Y < Piece.Height(); ++Y) {
    if (Piece.Top + Y < 0 || Piece.Top + Y >= Sheet.Height()) {  // a row outside the sheet is one run
      if (Piece.Width() > 0) Region.push_back(TRect{0, Y, Piece.Width(), Y + 1});
      continue;
    }
    AddRuns(Region, Piece.Width(), Y,
            [&](int X) { return (Sheet.Pixel(Piece.Left + X, Piece.Top + Y) >> 24) != 255; });
  }
  return Region;
}

// Right and bottom edges are outside, matching the half-open runs built above.
bool RegionContains(const TRegion& Region, int X, int Y) {
  return std::any_of(Region.begin(), Region.end(), [&](const TRect& R) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
  });
}

TRegion RegionXor(const TRegion& A, const TRegion& B, int Dx, int Dy) {
  // Per row, the edges of both regions toggle membership; pairs of toggles at
  // the same x cancel, which gives the exclusive-or.
  std::map<int, std::map<int, int>> Edges;
  auto Add = [&](const TRect& R, int Ox, int Oy) {
    for (int Y = R.Top + Oy; Y < R.Bottom + Oy; ++Y) {
      Edges[Y][R.Left + Ox] ^= 1;
      Edges[Y][R.Right + Ox] ^= 1;
    }
  };
  for (const TRect& R : A) Add(R, 0, 0);
  for (const TRect& R : B) Add(R, Dx, Dy);
  TRegion Out;
  for (const auto& [Y, Row] : Edges) {
    // Walks the toggles from left to right, since the map is sorted. With A at 0..10 and B at
    // 5..15 they are 0, 5, 10 and 15, which gives 0..5 and 10..15. Runs that abut lose their
    // shared edge and come out as one.
    bool Inside = false;
    int Start = 0;
    for (const auto& [X, Toggle] : Row) {
      if (!Toggle) continue;
      if (!Inside) Start = X;
      else if (X > Start) Out.push_back(TRect{Start, Y, X, Y + 1});
      Inside = !Inside;
    }
  }
  return Out;
}

}  // namespace qx
