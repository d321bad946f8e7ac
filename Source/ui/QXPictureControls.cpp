/*
 * Draws pictures that report state: a plain image, one picture picked from a vertical stack, and
 * an equaliser curve. The stack control takes its size from the image and the number of pictures,
 * so the image has to be set before the total. The curve is drawn through a scratch copy of the
 * pixels under the control, which goes back to the surface when the canvas leaves scope.
 */
#include "QXPictureControls.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

int RoundEven(double V) { return int(std::nearbyint(V)); }

}  // namespace

// --- TQXLineCanvas ----------------------------------------------------------

TQXLineCanvas::TQXLineCanvas(TQXBitmap32& Surface, const TRect& Bounds)
    : FSurface(Surface), FBounds(Bounds), FScratch(Bounds.Width(), Bounds.Height()) {
  // The scratch starts as a copy of what lies beneath, so pixels no line touches go back
  // unchanged.
  Surface.CopyTo(FScratch, 0, 0, Bounds);
}

TQXLineCanvas::~TQXLineCanvas() {
  // Only the pixels that were under the control go back.
  const TRect Inside{std::max(FBounds.Left, 0), std::max(FBounds.Top, 0), std::min(FBounds.Right, FSurface.Width()),
                     std::min(FBounds.Bottom, FSurface.Height())};
  if (Inside.Empty()) return;
  const TRect Src{Inside.Left - FBounds.Left, Inside.Top - FBounds.Top, Inside.Right - FBounds.Left,
                  Inside.Bottom - FBounds.Top};
  FScratch.CopyTo(FSurface, Inside.Left, Inside.Top, Src);
}

// --- TQXBitmap --------------------------------------------------------------

void TQXBitmap::FitToImage() {
  const TRect& B = BoundsRect();
  SetBounds(TRect{B.Left, B.Top, B.Left + Image.Width(), B.Top + Image.Height()});
}

void TQXBitmap::Paint(TQXBitmap32& Surface, const TRect&) {
  DrawSprite(Surface, Image, 0, 0, TRect{0, 0, Image.Width(), Image.Height()});
}

// --- TQXBitmapChanger -------------------------------------------------------

void TQXBitmapChanger::SetTotal(int Value) {
  // The lower limit keeps PictureHeight from dividing by zero, the upper one fits the byte.
  FTotal = uint8_t(std::clamp(Value, 1, 255));
  if (FNumber >= FTotal) FNumber = 0;
  FitToPicture();
}

void TQXBitmapChanger::SetNumber(int Value) {
  if (Value < 0 || Value >= FTotal) return;
  FNumber = uint8_t(Value);
  FitToPicture();
  Invalidate();
}

void TQXBitmapChanger::FitToPicture() { SetBounds(BoundsRect()); }

void TQXBitmapChanger::SetBounds(const TRect& Bounds) {
  TQXGraphicControl::SetBounds(
      TRect{Bounds.Left, Bounds.Top, Bounds.Left + Image.Width(), Bounds.Top + PictureHeight()});
}

int TQXBitmapChanger::VolumeNumber(int Percent, int Total) {
  // The division rounds down, so the last picture needs the full 100: of 4 pictures, 50 gives 50 ×
  // 3 / 100 = 1 and 99 gives 2.
  return std::clamp(Percent, 0, 100) * (std::max(Total, 1) - 1) / 100;
}

void TQXBitmapChanger::Paint(TQXBitmap32& Surface, const TRect&) {
  const int H = PictureHeight();
  DrawSprite(Surface, Image, 0, 0, TRect{0, FNumber * H, Image.Width(), (FNumber + 1) * H});
}

// --- TQXGraphicEqualizer ----------------------------------------------------

void TQXGraphicEqualizer::Recompute() { Invalidate(); }

void TQXGraphicEqualizer::Paint(TQXBitmap32& Surface, const TRect&) {
  if (BoundsRect().Empty()) return;
  TQXLineCanvas Canvas(Surface, BoundsRect());
  TQXBitmap32& C = Canvas.Bitmap();
  const int W = Width();
  const double S = (Height() - 1) / 200.0;
  // Values above 200 count as 200, which lands on the bottom row: at height 101 the scale is 0.5,
  // so 100 gives row 50 and 200 gives row 100.
  auto Y = [&](uint8_t Value) { return RoundEven(S * std::min<int>(Value, 200)); };
  C.MoveTo(0, Y(PreAmp));
  C.LineTo(W, Y(PreAmp), PreAMPColor);
  C.MoveTo(0, Y(Bands[0]));
  for (int K = 1; K <= 9; ++K) C.LineTo(K * (W / 9), Y(Bands[size_t(K)]), BandsColor);
}

}  // namespace qx
