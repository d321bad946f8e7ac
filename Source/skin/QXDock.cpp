/*
 * Computes where a dragged window lands and how a resized one changes, using rectangles alone. A
 * drag runs through BeginMove, then Move for each pointer proposal, then EndMove. BeginMove marks
 * the windows that hang together with the leader, Move snaps the proposal and shifts the marked
 * windows by the same offset, and EndMove clears the marks. The marks live in each window's Tag,
 * so they persist between the calls. Resizing keeps no state: HitResizeZone names the zone under a
 * point and ResizeRect applies the pointer's total offset to the starting rectangle.
 */
#include "QXDock.h"

#include <algorithm>

namespace qx {

namespace {

// Both ends count: with S = 10 and an edge at 0, values from -10 to 10 are near.
bool Near(int Value, int Edge, int S) { return Edge - S <= Value && Value <= Edge + S; }
// The comparisons are inclusive, so rectangles that share only a corner still meet.
bool RowsMeet(const TRect& A, const TRect& B) { return A.Bottom >= B.Top && A.Top <= B.Bottom; }
bool ColumnsMeet(const TRect& A, const TRect& B) { return A.Right >= B.Left && A.Left <= B.Right; }

void MoveTo(TRect& R, int X, int Y) {
  R = TRect{X, Y, X + R.Width(), Y + R.Height()};
}

}  // namespace

bool WindowsTouch(const TRect& A, const TRect& B) {
  const bool Beside = (A.Left == B.Right || A.Right == B.Left) && RowsMeet(A, B);
  const bool AboveBelow = (A.Top == B.Bottom || A.Bottom == B.Top) && ColumnsMeet(A, B);
  return Beside || AboveBelow;
}

void TQXDock::BeginMove(size_t Index) {
  // Any window other than the leader leaves here unmarked and later moves alone.
  if (Index >= Windows.size() || Windows[Index].Tag != DockLeader) return;
  FGroupMoving = true;
  const TRect& Leader = Windows[Index].Bounds;
  for (size_t I = 0; I < Windows.size(); ++I)
    if (I != Index && Windows[I].Visible && WindowsTouch(Leader, Windows[I].Bounds)) Windows[I].Tag = DockCarried;
  // One pass in creation order: a window marked here is examined itself only
  // when it comes later than the window that marked it.
  for (size_t G = 0; G < Windows.size(); ++G) {
    if (Windows[G].Tag != DockCarried) continue;
    for (size_t I = 0; I < Windows.size(); ++I) {
      TDockWindow& F = Windows[I];
      if (I == G || I == Index || !F.Visible || F.Tag == DockLeader || F.Tag == DockCarried) continue;
      if (WindowsTouch(Windows[G].Bounds, F.Bounds)) F.Tag = DockCarried;
    }
  }
}

void TQXDock::ReleaseGroup(size_t Leader) {
  FGroupMoving = false;
  // A window that is not the leader only clears the flag. The index is not checked here, so
  // callers must have done it.
  if (Windows[Leader].Tag != DockLeader) return;
  for (size_t I = 0; I < Windows.size(); ++I)
    if (I != Leader && Windows[I].Visible && Windows[I].Tag == DockCarried) Windows[I].Tag = DockFree;
}

void TQXDock::EndMove(size_t Index) {
  if (Index < Windows.size()) ReleaseGroup(Index);
}

// Each axis has its own pass, which stops at the first work area that catches an edge; left is
// tried before right and top before bottom. The vertical pass sees P after its horizontal snap.
void TQXDock::SnapToWorkArea(TRect& P) const {
  const int S = SnapBuffer;
  for (const TRect& A : WorkAreas) {
    if (!RowsMeet(P, A)) continue;
    if (Near(P.Left, A.Left, S)) {
      MoveTo(P, A.Left, P.Top);
      break;
    }
    if (Near(P.Right, A.Right, S)) {
      MoveTo(P, A.Right - P.Width(), P.Top);
      break;
    }
  }
  for (const TRect& A : WorkAreas) {
    if (!ColumnsMeet(P, A)) continue;
    if (Near(P.Top, A.Top, S)) {
      MoveTo(P, P.Left, A.Top);
      break;
    }
    if (Near(P.Bottom, A.Bottom, S)) {
      MoveTo(P, P.Left, A.Bottom - P.Height());
      break;
    }
  }
}

void TQXDock::SnapToWindow(TRect& P, const TRect& F) const {
  const int S = SnapBuffer;
  // Side by side.
  if (Near(P.Right, F.Left, S) && RowsMeet(P, F)) MoveTo(P, F.Left - P.Width(), P.Top);
  else if (Near(P.Left, F.Right, S) && RowsMeet(P, F)) MoveTo(P, F.Right, P.Top);
  // Above or below.
  if (Near(P.Bottom, F.Top, S) && ColumnsMeet(P, F)) MoveTo(P, P.Left, F.Top - P.Height());
  else if (Near(P.Top, F.Bottom, S) && ColumnsMeet(P, F)) MoveTo(P, P.Left, F.Bottom);
  // Docked above or below: line the edges up.
  if (F.Top == P.Bottom || F.Bottom == P.Top) {
    if (Near(P.Left, F.Left, S)) MoveTo(P, F.Left, P.Top);
    else if (Near(P.Right, F.Right, S)) MoveTo(P, F.Right - P.Width(), P.Top);
  }
  // Docked beside.
  if (F.Left == P.Right || F.Right == P.Left) {
    if (Near(P.Top, F.Top, S)) MoveTo(P, P.Left, F.Top);
    else if (Near(P.Bottom, F.Bottom, S)) MoveTo(P, P.Left, F.Bottom - P.Height());
  }
}

TRect TQXDock::Move(size_t Index, TRect P, bool Shift) {
  if (Index >= Windows.size()) return P;
  TDockWindow& W = Windows[Index];
  // A carried window takes the proposal unsnapped, because snapping it by itself would break its
  // alignment with the leader.
  if (W.Tag == DockCarried) return W.Bounds = P;
  if (Shift) {
    if (FGroupMoving) ReleaseGroup(Index);
    return W.Bounds = P;
  }
  SnapToWorkArea(P);
  for (size_t I = 0; I < Windows.size(); ++I) {
    const TDockWindow& F = Windows[I];
    if (I == Index || !F.Visible || !F.Borderless) continue;
    // Carried windows still stand at their old places here, so snapping to them would hold the
    // leader back.
    if (W.Tag == DockLeader && F.Tag == DockCarried) continue;
    SnapToWindow(P, F.Bounds);
  }
  // The offset comes from the snapped position and must be taken before W.Bounds is overwritten. A
  // leader at 100 that is proposed 107 and snapped to 110 shifts its group by 10, not 7.
  const int Dx = P.Left - W.Bounds.Left, Dy = P.Top - W.Bounds.Top;
  if (W.Tag == DockLeader)
    for (size_t I = 0; I < Windows.size(); ++I) {
      TDockWindow& F = Windows[I];
      if (I != Index && F.Tag == DockCarried && F.Visible && F.Borderless)
        MoveTo(F.Bounds, F.Bounds.Left + Dx, F.Bounds.Top + Dy);
    }
  return W.Bounds = P;
}

}  // namespace qx

namespace qx {

TResizeZone HitResizeZone(int W, int H, int X, int Y, int B) {
  const int Half = B / 2;
  // Corners are tested before edges because they reach further in. With B = 8 the point (6, 7) is
  // TopLeft, while (6, 50) in a large window is already past the 4-pixel left edge.
  if (X <= B && Y <= B) return TResizeZone::TopLeft;
  if (X <= B && Y >= H - B) return TResizeZone::BottomLeft;
  if (X >= W - B && Y >= H - B) return TResizeZone::BottomRight;
  if (X >= W - B && Y < B) return TResizeZone::TopRight;
  if (X <= Half) return TResizeZone::Left;
  if (X >= W - Half) return TResizeZone::Right;
  if (Y >= H - Half) return TResizeZone::Bottom;
  if (Y <= Half) return TResizeZone::Top;
  return TResizeZone::None;
}

namespace {

// One axis of a resize: the moving edge follows the pointer, the size stays in Min..Max.
void ResizeAxis(int& Near, int& Far, bool MovesNear, bool MovesFar, int Delta, int Min, int Max) {
  const int Size = Far - Near;
  // Dragging the near edge outward is a negative Delta that must grow the size: 100..300 with
  // Delta -20 wants 220, so Near becomes 80 and Far stays.
  int Wanted = Size + (MovesFar ? Delta : MovesNear ? -Delta : 0);
  Wanted = std::max(Wanted, std::max(Min, 1));
  // The maximum is applied last, so it wins when it is smaller than the minimum.
  if (Max > 0) Wanted = std::min(Wanted, Max);
  if (MovesNear) Near = Far - Wanted;
  else Far = Near + Wanted;
}

}  // namespace

TRect ResizeRect(const TRect& Start, TResizeZone Zone, int Dx, int Dy, int MinW, int MinH, int MaxW, int MaxH) {
  using Z = TResizeZone;
  TRect R = Start;
  const bool Left = Zone == Z::TopLeft || Zone == Z::BottomLeft || Zone == Z::Left;
  const bool Right = Zone == Z::TopRight || Zone == Z::BottomRight || Zone == Z::Right;
  const bool Top = Zone == Z::TopLeft || Zone == Z::TopRight || Zone == Z::Top;
  const bool Bottom = Zone == Z::BottomLeft || Zone == Z::BottomRight || Zone == Z::Bottom;
  ResizeAxis(R.Left, R.Right, Left, Right, Dx, MinW, MaxW);
  ResizeAxis(R.Top, R.Bottom, Top, Bottom, Dy, MinH, MaxH);
  return R;
}

}  // namespace qx
