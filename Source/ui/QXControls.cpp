#include "QXControls.h"

namespace qx {

void TQXGraphicControl::SetBounds(const TRect& Bounds) {
  if (Bounds == FBounds) return;
  Invalidate();
  FBounds = Bounds;
  Invalidate();
}

void TQXGraphicControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FHost) FHost->Invalidate(FBounds);
}

void TQXGraphicControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Invalidate();
}

void TQXGraphicControl::Invalidate() {
  if (FHost && FVisible) FHost->Invalidate(FBounds);
}

void TQXGraphicControl::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(Button, Shift, X, Y);
}

void TQXGraphicControl::MouseMove(uint8_t Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(Shift, X, Y);
}

void TQXGraphicControl::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
  if (Button == TQXMouseButton::Right && !PopupMenu.empty() && FHost && Contains(X, Y))
    FHost->PopupMenu(PopupMenu, X, Y);
}

void TQXGraphicControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter();
}

void TQXGraphicControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}

}  // namespace qx
