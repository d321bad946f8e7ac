// Snapping and group moves of the skinned windows, as rectangles.

#include <gtest/gtest.h>

#include "QXDock.h"

using qx::TDockWindow;
using qx::TQXDock;
using qx::TRect;

namespace {

TRect At(int X, int Y, int W, int H) { return TRect{X, Y, X + W, Y + H}; }

// Main (the leader) at 300,200 with the equaliser docked below it and the
// playlist docked below the equaliser; a lone window far away.
TQXDock Desktop() {
  TQXDock D;
  D.WorkAreas = {At(0, 0, 1280, 1000)};
  D.Windows = {
      {At(300, 200, 275, 116), true, true, qx::DockLeader},  // 0 main
      {At(300, 316, 275, 116), true, true, qx::DockFree},    // 1 equaliser, below main
      {At(300, 432, 275, 116), true, true, qx::DockFree},    // 2 playlist, below the equaliser
      {At(900, 600, 100, 100), true, true, qx::DockFree},    // 3 lone window
  };
  return D;
}

struct TCase {
  const char* What;
  size_t Moving;
  TRect Proposal;
  bool Shift;
  TRect Expected;
};

}  // namespace

// Where one free window lands when dropped at a proposal.
TEST(Dock, SnapTable) {
  const TCase Cases[] = {
      {"7 px from the work area's left edge snaps", 3, At(7, 600, 100, 100), false, At(0, 600, 100, 100)},
      {"11 px from the left edge stays", 3, At(11, 600, 100, 100), false, At(11, 600, 100, 100)},
      {"7 px inside the right edge snaps", 3, At(1173, 600, 100, 100), false, At(1180, 600, 100, 100)},
      {"near the bottom edge snaps", 3, At(900, 895, 100, 100), false, At(900, 900, 100, 100)},
      {"Shift drops it where it is", 3, At(7, 600, 100, 100), true, At(7, 600, 100, 100)},
      {"top near another's bottom docks below, left aligned", 3, At(306, 555, 100, 100), false,
       At(300, 548, 100, 100)},
      {"below but left edge 11 px off: docks, not aligned", 3, At(311, 555, 100, 100), false,
       At(311, 548, 100, 100)},
      {"right edge near another's left docks beside, top aligned", 3, At(195, 205, 100, 100), false,
       At(200, 200, 100, 100)},
      {"near an edge but not overlapping it: no dock", 3, At(700, 555, 100, 100), false, At(700, 555, 100, 100)},
  };
  for (const TCase& C : Cases) {
    TQXDock D = Desktop();
    D.BeginMove(C.Moving);
    EXPECT_EQ(D.Move(C.Moving, C.Proposal, C.Shift), C.Expected) << C.What;
    D.EndMove(C.Moving);
  }
}

// Moving the leader carries the window docked to it and the one docked to
// that one by exactly the leader's offset, snapping included.
TEST(Dock, LeaderCarriesItsGroup) {
  TQXDock D = Desktop();
  D.BeginMove(0);
  EXPECT_TRUE(D.GroupMoving());
  EXPECT_EQ(D.Windows[1].Tag, qx::DockCarried);
  EXPECT_EQ(D.Windows[2].Tag, qx::DockCarried);
  EXPECT_EQ(D.Windows[3].Tag, qx::DockFree);
  // 5 px from the left edge: the leader snaps to 0, the group follows.
  EXPECT_EQ(D.Move(0, At(5, 150, 275, 116), false), At(0, 150, 275, 116));
  EXPECT_EQ(D.Windows[1].Bounds, At(0, 266, 275, 116));
  EXPECT_EQ(D.Windows[2].Bounds, At(0, 382, 275, 116));
  EXPECT_EQ(D.Windows[3].Bounds, At(900, 600, 100, 100));
  D.EndMove(0);
  EXPECT_EQ(D.Windows[1].Tag, qx::DockFree);
  EXPECT_FALSE(D.GroupMoving());
}

// Shift during the leader's move releases the group for the rest of it.
TEST(Dock, ShiftReleasesTheGroup) {
  TQXDock D = Desktop();
  D.BeginMove(0);
  D.Move(0, At(400, 200, 275, 116), false);
  EXPECT_EQ(D.Windows[1].Bounds, At(400, 316, 275, 116));
  D.Move(0, At(450, 200, 275, 116), true);
  EXPECT_FALSE(D.GroupMoving());
  D.Move(0, At(600, 100, 275, 116), false);
  EXPECT_EQ(D.Windows[1].Bounds, At(400, 316, 275, 116));
  EXPECT_EQ(D.Windows[2].Bounds, At(400, 432, 275, 116));
}

// A free window's move carries nothing, and hidden windows are neither
// carried nor snapped to; windows with a border are never snapped to.
TEST(Dock, OnlyTheLeaderCarriesAndOnlyVisibleBorderlessWindowsCount) {
  TQXDock D = Desktop();
  D.BeginMove(1);
  D.Move(1, At(700, 700, 275, 116), false);
  EXPECT_EQ(D.Windows[2].Bounds, At(300, 432, 275, 116));
  D.EndMove(1);

  D = Desktop();
  D.Windows[1].Visible = false;
  D.BeginMove(0);
  EXPECT_EQ(D.Windows[1].Tag, qx::DockFree);
  EXPECT_EQ(D.Windows[2].Tag, qx::DockFree);  // touched only the hidden one

  D = Desktop();
  D.Windows[0].Borderless = false;
  EXPECT_EQ(D.Move(3, At(195, 150, 100, 100), false), At(195, 150, 100, 100));
}

// The resize border of a 275 × 116 window with a 6 px border, and what a
// drag in a zone does to the rectangle.
TEST(Dock, ResizeZonesAndResizing) {
  using Z = qx::TResizeZone;
  const struct {
    int X, Y;
    Z Zone;
  } Points[] = {{271, 112, Z::BottomRight}, {140, 114, Z::Bottom}, {140, 112, Z::None}, {0, 0, Z::TopLeft},
                {3, 110, Z::BottomLeft},    {270, 5, Z::TopRight}, {270, 6, Z::None},   {272, 50, Z::Right}, {2, 50, Z::Left},
                {4, 50, Z::None},           {140, 3, Z::Top}};
  for (const auto& P : Points) EXPECT_EQ(qx::HitResizeZone(275, 116, P.X, P.Y, 6), P.Zone) << P.X << "," << P.Y;

  const TRect Start = At(100, 100, 275, 116);
  EXPECT_EQ(qx::ResizeRect(Start, Z::BottomRight, 25, 34, 275, 116, 0, 0), At(100, 100, 300, 150));
  EXPECT_EQ(qx::ResizeRect(Start, Z::TopLeft, -10, 20, 275, 116, 0, 0), At(90, 100, 285, 116));  // height at its minimum
  EXPECT_EQ(qx::ResizeRect(Start, Z::Right, 500, 0, 275, 116, 400, 0), At(100, 100, 400, 116));
}
