#include "QXControls.h"

#include <algorithm>

namespace qx {

// --- TQXGraphicControl ------------------------------------------------------

TQXGraphicControl::~TQXGraphicControl() {
  if (FAnimating && FHost) FHost->StopAnimation(this);
}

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

void TQXGraphicControl::SetFocused(bool Value) {
  if (Value == FFocused) return;
  FFocused = Value;
  Invalidate();
}

void TQXGraphicControl::Invalidate() {
  if (FHost && FVisible) FHost->Invalidate(FBounds);
}

void TQXGraphicControl::StartAnimation() {
  if (FAnimating || !FHost) return;
  FAnimating = true;
  FHost->StartAnimation(this);
}

void TQXGraphicControl::StopAnimation() {
  if (!FAnimating) return;
  FAnimating = false;
  if (FHost) FHost->StopAnimation(this);
}

void TQXGraphicControl::Capture() {
  if (FHost) FHost->CaptureMouse(this);
}

void TQXGraphicControl::Release() {
  if (FHost) FHost->ReleaseMouse(this);
}

void TQXGraphicControl::DrawSprite(TQXBitmap32& Surface, const TQXBitmap32& Sheet, int X, int Y, const TRect& Src,
                                   int Master) const {
  // Cut the source so that its destination stays inside the control.
  const int64_t Left = std::max<int64_t>(0, -int64_t(X)), Top = std::max<int64_t>(0, -int64_t(Y));
  const int64_t Right = std::min<int64_t>(Src.Width(), int64_t(Width()) - X);
  const int64_t Bottom = std::min<int64_t>(Src.Height(), int64_t(Height()) - Y);
  if (Right <= Left || Bottom <= Top) return;
  const TRect Part{int(Src.Left + Left), int(Src.Top + Top), int(Src.Left + Right), int(Src.Top + Bottom)};
  Sheet.DrawTo(Surface, int(FBounds.Left + X + Left), int(FBounds.Top + Y + Top), Part,
               Master < 0 ? Sheet.Opacity() : uint32_t(Master));
}

void TQXGraphicControl::PaintFocus(TQXBitmap32& Surface) const {
  if (!FFocused || FBounds.Empty()) return;
  // A dotted frame that stays visible on light and dark faces alike: each
  // dot inverts the colour under it.
  auto Dot = [&](int X, int Y) {
    if (((X + Y) & 1) == 0) return;
    if (X < 0 || Y < 0 || X >= Surface.Width() || Y >= Surface.Height()) return;
    TColor32& P = *Surface.PixelAt(X, Y);
    P = (P ^ 0x00FFFFFF) | 0xFF000000;
  };
  for (int X = FBounds.Left; X < FBounds.Right; ++X) {
    Dot(X, FBounds.Top);
    if (FBounds.Bottom - 1 > FBounds.Top) Dot(X, FBounds.Bottom - 1);
  }
  for (int Y = FBounds.Top + 1; Y < FBounds.Bottom - 1; ++Y) {
    Dot(FBounds.Left, Y);
    if (FBounds.Right - 1 > FBounds.Left) Dot(FBounds.Right - 1, Y);
  }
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

// --- TQXGraphicControlEx ----------------------------------------------------

void TQXGraphicControlEx::MouseEnter() {
  FMouseInside = true;
  MouseEntered();
  TQXGraphicControl::MouseEnter();
}

void TQXGraphicControlEx::MouseLeave() {
  FMouseInside = false;
  MouseLeft();
  TQXGraphicControl::MouseLeave();
}

}  // namespace qx
