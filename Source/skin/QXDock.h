#pragma once
// Snapping and group moves of the skinned windows as plain arithmetic on
// screen rectangles: the windows, in their creation order, go in; the snapped
// position of the moving window and the new places of the windows it carries
// come out. The user interface moves the real windows to what this returns.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "UTypes.h"

namespace qx {

// Group roles of a docked window.
inline constexpr int DockFree = 0;
inline constexpr int DockLeader = 1;   // the main window: carries its group
inline constexpr int DockCarried = 2;  // moves with the leader during the current move

struct TDockWindow {
  TRect Bounds;  // screen pixels
  bool Visible = true;
  // Windows with a border of the window system (the video window, dialogs)
  // are neither snapped to nor carried.
  bool Borderless = true;
  int Tag = DockFree;
};

// The resize border of a sizable borderless window of client size W × H at
// point X, Y (client pixels): corners within Border, edges within Border / 2.
enum class TResizeZone : uint8_t { None, TopLeft, BottomLeft, BottomRight, TopRight, Left, Right, Bottom, Top };
TResizeZone HitResizeZone(int W, int H, int X, int Y, int Border);
// The window's new rectangle when the pointer dragging Zone has moved by Dx,
// Dy from where the resize started; sizes clamped to MinW..MaxW and
// MinH..MaxH (a maximum of 0 is unlimited) with the opposite edges fixed.
TRect ResizeRect(const TRect& Start, TResizeZone Zone, int Dx, int Dy, int MinW, int MinH, int MaxW, int MaxH);

// Whether A and B share an edge exactly and overlap (or meet) along it.
bool WindowsTouch(const TRect& A, const TRect& B);

class TQXDock {
 public:
  std::vector<TDockWindow> Windows;  // creation order
  std::vector<TRect> WorkAreas;      // every screen's, in screen pixels
  int SnapBuffer = 10;

  // The press that starts moving window Index. The leader marks every visible
  // window touching it, and the windows touching those, as carried.
  void BeginMove(size_t Index);
  // Where window Index goes when the pointer proposes Proposal. Snaps to the
  // work areas and the other borderless windows unless Shift is down; Shift
  // also releases the group for the rest of the move. Carried windows are
  // moved in Windows by the leader's final offset, so the group never drifts
  // apart. Windows[Index].Bounds becomes the result.
  TRect Move(size_t Index, TRect Proposal, bool Shift);
  void EndMove(size_t Index);
  bool GroupMoving() const { return FGroupMoving; }

 private:
  void SnapToWorkArea(TRect& P) const;
  void SnapToWindow(TRect& P, const TRect& F) const;
  void ReleaseGroup(size_t Leader);
  bool FGroupMoving = false;
};

}  // namespace qx
