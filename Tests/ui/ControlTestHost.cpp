/*
 * Gives the control tests a Qt application, a stepped clock and off-screen painting. Tick advances
 * NowMs and passes it to the controls registered in Animating, while Render paints a control onto
 * a copy of the face. A control has to go through Place first to get its host and bounds.
 */
#include "ControlTestHost.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qx::test {

namespace {

// Text needs a Qt application; no window is shown, so the offscreen
// platform serves on any machine.
class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to the argument count and array, so they must outlive SetUp.
    static int Argc = 1;
    static char Name[] = "ui_controls_tests";
    static char* Argv[] = {Name, nullptr};
    FApp = new QApplication(Argc, Argv);
  }
  void TearDown() override { delete FApp; }

 private:
  QApplication* FApp = nullptr;
};

const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

TRecordingHost::TRecordingHost(int Width, int Height, TColor32 Face) : FFace(Width, Height) { FFace.Clear(Face); }

void TRecordingHost::Tick(int Count) {
  for (int I = 0; I < Count; ++I) {
    NowMs += AnimationTickMs;
    // Erasing from the set while looping over it would invalidate the iterator, so the loop runs
    // over a copy.
    const auto Now = Animating;  // a control may leave the clock during its tick
    for (TQXGraphicControl* Control : Now) Control->Animate(NowMs);
  }
}

TQXBitmap32 TRecordingHost::Render(TQXGraphicControl& Control) const {
  TQXBitmap32 Surface = FFace;
  Control.Paint(Surface, Control.BoundsRect());
  return Surface;
}

void TRecordingHost::Place(TQXGraphicControl& Control, const TRect& Bounds) {
  Control.SetHost(this);
  Control.SetBounds(Bounds);
}

TQXBitmap32 SolidSheet(int Width, int Height, const std::vector<TBlock>& Blocks) {
  TQXBitmap32 Sheet(Width, Height);
  for (const TBlock& B : Blocks) Sheet.FillRect(B.Rect.Left, B.Rect.Top, B.Rect.Right, B.Rect.Bottom, B.Colour);
  return Sheet;
}

}  // namespace qx::test
