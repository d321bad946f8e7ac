/*
 * Implements windowless controls that paint themselves from sprite sheets: buttons that can fade
 * or stay checked, and several kinds of slider. The host passes in mouse, key and animation calls,
 * and the controls ask it for repaints, timer ticks, mouse capture and popup menus. Mouse
 * positions share the coordinates of FBounds, while sprites are placed relative to the control. A
 * button is a state machine driven by enter, leave, press, release and tick. A slider keeps FValue
 * and FThumbPos in step, and the blend variants drag a ghost thumb whose value is normally taken
 * over on release.
 */
#include "QXControls.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <cmath>

namespace qx {

// --- TQXGraphicControl ------------------------------------------------------

TQXGraphicControl::~TQXGraphicControl() {
  // The host would otherwise go on ticking a destroyed control.
  if (FAnimating && FHost) FHost->StopAnimation(this);
}

void TQXGraphicControl::SetBounds(const TRect& Bounds) {
  if (Bounds == FBounds) return;
  // Invalidated before and after the change, so that both the area left behind and the new one are
  // repainted.
  Invalidate();
  FBounds = Bounds;
  Invalidate();
}

void TQXGraphicControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // Goes to the host directly: Invalidate() skips hidden controls, so the area of a control just
  // hidden would not be cleared.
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
  // Without a host the flag stays false, so a later call can still start the animation.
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

bool TQXGraphicControl::ClickByKey(int Key) {
  if (!FEnabled || !IsPressKey(Key)) return false;
  Clicked();
  return true;
}

bool TQXGraphicControl::IsPressKey(int Key) {
  return Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space;
}

void TQXGraphicControl::DrawSprite(TQXBitmap32& Surface, const TQXBitmap32& Sheet, int X, int Y, const TRect& Src,
                                   int Master) const {
  // Cut the source so that its destination stays inside the control.
  const int64_t Left = std::max<int64_t>(0, -int64_t(X)), Top = std::max<int64_t>(0, -int64_t(Y));
  const int64_t Right = std::min<int64_t>(Src.Width(), int64_t(Width()) - X);
  const int64_t Bottom = std::min<int64_t>(Src.Height(), int64_t(Height()) - Y);
  if (Right <= Left || Bottom <= Top) return;
  const TRect Part{int(Src.Left + Left), int(Src.Top + Top), int(Src.Left + Right), int(Src.Top + Bottom)};
  // A negative Master selects the sheet's own opacity.
  Sheet.DrawTo(Surface, int(FBounds.Left + X + Left), int(FBounds.Top + Y + Top), Part,
               Master < 0 ? Sheet.Opacity() : uint32_t(Master));
}

void TQXGraphicControl::PaintFocus(TQXBitmap32& Surface) const {
  if (!FFocused || FBounds.Empty()) return;
  // A dotted frame that stays visible on light and dark faces alike: each
  // dot inverts the colour under it.
  auto Dot = [&](int X, int Y) {
    // Skipping every other pixel by the parity of X + Y makes the frame dotted, and the pattern
    // runs on around the corners.
    if (((X + Y) & 1) == 0) return;
    if (X < 0 || Y < 0 || X >= Surface.Width() || Y >= Surface.Height()) return;
    TColor32& P = *Surface.PixelAt(X, Y);
    // Flips red, green and blue and forces full alpha: 0xFF102030 becomes 0xFFEFDFCF.
    P = (P ^ 0x00FFFFFF) | 0xFF000000;
  };
  for (int X = FBounds.Left; X < FBounds.Right; ++X) {
    Dot(X, FBounds.Top);
    // In a control one pixel high both edges are the same row; inverting it twice would erase the
    // dots. The side columns below have the same guard.
    if (FBounds.Bottom - 1 > FBounds.Top) Dot(X, FBounds.Bottom - 1);
  }
  // Starts one row down and ends one row early because the corners were already inverted above.
  for (int Y = FBounds.Top + 1; Y < FBounds.Bottom - 1; ++Y) {
    Dot(FBounds.Left, Y);
    if (FBounds.Right - 1 > FBounds.Left) Dot(FBounds.Right - 1, Y);
  }
}

void TQXGraphicControl::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  // Remembers whether the press found the control enabled; MouseUp needs this for a click.
  if (Button == TQXMouseButton::Left) FClickArmed = FEnabled;
  if (OnMouseDown) OnMouseDown(Button, Shift, X, Y);
}

void TQXGraphicControl::MouseMove(uint8_t Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(Shift, X, Y);
}

void TQXGraphicControl::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (Button == TQXMouseButton::Left) {
    // A click needs a left press and a left release on an enabled control, with the release inside
    // it. The flag is cleared before Clicked() runs, so one press gives one click at most.
    const bool Click = FClickArmed && FEnabled && Contains(X, Y);
    FClickArmed = false;
    if (Click) Clicked();
  }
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
  // The flag is set first so that the MouseEntered() hook and the OnMouseEnter handler already see
  // it.
  FMouseInside = true;
  MouseEntered();
  TQXGraphicControl::MouseEnter();
}

void TQXGraphicControlEx::MouseLeave() {
  FMouseInside = false;
  MouseLeft();
  TQXGraphicControl::MouseLeave();
}


// --- TQXButton --------------------------------------------------------------

namespace {

TRect SpriteAt(int X, int Y, int W, int H) { return TRect{X, Y, X + W, Y + H}; }

}  // namespace

void TQXButton::SetFade(int Value) {
  // The value is the number of animation steps in a full fade, held to 0..100; 0 turns fading off.
  FFade = uint8_t(std::clamp(Value, 0, 100));
  FFadeStep = 0;
  if (FFade == 0) StopAnimation();
}

void TQXButton::SetState(TQXButtonState State) {
  if (State == FState) return;
  FState = State;
  Invalidate();
}

void TQXButton::StartFade(TQXButtonState State) {
  // FFadeStep is left alone, so a fade that reverses halfway goes on from where it is: leaving at
  // step 4 of 10 fades out from 4.
  SetState(State);
  StartAnimation();
}

void TQXButton::SetEnabled(bool Value) {
  if (!Value) {
    // Drops a press under way, so that a release after the button is enabled again does not count.
    FPressed = false;
    StopAnimation();
    FFadeStep = 0;
    SetState(bsNormal);
  }
  TQXGraphicControlEx::SetEnabled(Value);
}

void TQXButton::Paint(TQXBitmap32& Surface, const TRect&) {
  const int W = Width(), H = Height();
  // A disabled button is drawn with its normal sprite, whatever its state.
  switch (Enabled() ? FState : bsNormal) {
    case bsNormal: DrawSprite(Surface, Image, 0, 0, SpriteAt(NormalX, NormalY, W, H)); break;
    case bsPressed: DrawSprite(Surface, Image, 0, 0, SpriteAt(PressedX, PressedY, W, H)); break;
    case bsHighlighted: DrawSprite(Surface, Image, 0, 0, SpriteAt(HighlightedX, HighlightedY, W, H)); break;
    case bsChecked: PaintChecked(Surface); break;
    case bsFadingIn:
    case bsFadingOut:
      // The highlighted sprite is laid over the normal one with an opacity that grows with the
      // step: step 4 of 10 at opacity 255 gives 102. The test for FFade guards the division.
      DrawSprite(Surface, Image, 0, 0, SpriteAt(NormalX, NormalY, W, H));
      if (FFade > 0)
        DrawSprite(Surface, Image, 0, 0, SpriteAt(HighlightedX, HighlightedY, W, H),
                   int(FFadeStep * Image.Opacity() / FFade));
      break;
  }
  PaintFocus(Surface);
}

void TQXButton::MouseEntered() {
  if (!Enabled()) return;
  // The pointer came back while the button is still held, so it looks pressed again; this goes
  // before checked and fading.
  if (FPressed) SetState(bsPressed);
  else if (TwoState() && IsChecked()) SetState(bsChecked);
  else if (Fades()) StartFade(bsFadingIn);
  else SetState(bsHighlighted);
}

void TQXButton::MouseLeft() {
  if (!Enabled()) return;
  if (FPressed && TwoState() && IsChecked()) SetState(bsChecked);
  else if (FPressed) SetState(Fades() ? bsHighlighted : bsNormal);
  else if (TwoState() && IsChecked()) SetState(bsChecked);
  else if (Fades()) StartFade(bsFadingOut);
  else SetState(bsNormal);
}

void TQXButton::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (!Enabled() || Button != TQXMouseButton::Left) return;
  FPressed = true;
  if (Fades()) {
    StopAnimation();
    // Sets the fade to full, so that the fade-out after the release starts from the highlighted
    // look.
    FFadeStep = FFade;
  }
  SetState(bsPressed);
  // With the mouse captured, moves and the release reach the button even outside its bounds.
  Capture();
  TQXGraphicControlEx::MouseDown(Button, Shift, X, Y);
}

void TQXButton::MouseMove(uint8_t Shift, int X, int Y) {
  if (!Enabled()) return;
  if (!FPressed) {
    // Enter and leave also follow the moves, so a missed crossing heals.
    const bool Inside = Contains(X, Y);
    // A checked button, or one fading out, gets here on each move; it settles on the state it
    // already has, where SetState() and StartAnimation() return early.
    if (Inside && FState != bsHighlighted && FState != bsFadingIn) MouseEntered();
    else if (!Inside && FState != bsNormal) MouseLeft();
  }
  TQXGraphicControlEx::MouseMove(Shift, X, Y);
}

TQXButtonState TQXButton::ReleasedState() const { return Fades() ? bsFadingOut : bsNormal; }

void TQXButton::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (!Enabled() || Button == TQXMouseButton::Middle) return;
  // The context menu opens on a right release and needs no press before it; with any other Tag the
  // right button opens nothing.
  const bool ContextMenu = Button == TQXMouseButton::Right && Tag == 0 && !PopupMenu.empty();
  if (!FPressed && !ContextMenu) return;
  // State and press are settled before any command runs, so a handler that checks the button is
  // not overwritten afterwards.
  const TQXButtonState State = ReleasedState();
  if (State == bsFadingOut) StartFade(State);
  else SetState(State);
  FPressed = false;
  Release();
  Invalidate();
  if (!Contains(X, Y)) return;
  if (ContextMenu) {
    if (Host()) Host()->PopupMenu(PopupMenu, X, Y);
  } else if (Button == TQXMouseButton::Left) {
    // OnMouseUp gets the release just when Command() would have nothing to do.
    if ((Tag == 0 && OnClick) || (Tag == 1 && !PopupMenu.empty())) Command();
    else if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
  }
}

void TQXButton::Command() {
  // Tag 0 runs the click handler; Tag 1 opens the menu at the button's lower left corner.
  if (Tag == 0 && OnClick) OnClick();
  else if (Tag == 1 && !PopupMenu.empty() && Host()) Host()->PopupMenu(PopupMenu, BoundsRect().Left, BoundsRect().Bottom);
}

bool TQXButton::KeyPress(int Key, uint8_t) {
  if (!Enabled() || !IsPressKey(Key)) return false;
  Command();
  return true;
}

void TQXButton::Animate(int64_t) {
  // Called once per tick; progress counts ticks, not time. With FFade 10 a fade from step 0 takes
  // ten ticks to reach full and an eleventh to settle as highlighted. States are assigned directly
  // because the repaint follows in any case.
  if (FState != bsFadingIn && FState != bsFadingOut) {
    // A command checked the button, or it was pressed, while it faded: the
    // new state stands and the fade is over.
    StopAnimation();
    FFadeStep = 0;
  } else if (FState == bsFadingIn) {
    if (FFadeStep >= FFade) {
      StopAnimation();
      FState = bsHighlighted;
    } else {
      ++FFadeStep;
    }
  } else if (FFadeStep > 0) {
    --FFadeStep;
  } else {
    StopAnimation();
    FState = bsNormal;
  }
  Invalidate();
}

// --- TQXCheckedButton -------------------------------------------------------

void TQXCheckedButton::SetChecked(bool Value) {
  FChecked = Value;
  // Unchecking under the pointer gives the highlighted look at once, without waiting for the next
  // move.
  if (Value) SetState(bsChecked);
  else SetState(MouseInside() ? bsHighlighted : bsNormal);
  Invalidate();
}

void TQXCheckedButton::PaintChecked(TQXBitmap32& Surface) {
  if (Enabled()) DrawSprite(Surface, Image, 0, 0, SpriteAt(CheckedX, CheckedY, Width(), Height()));
}

TQXButtonState TQXCheckedButton::ReleasedState() const {
  // Highlighted at release means that the pointer left while the button was held, so the fade-out
  // that MouseLeft() put off starts now.
  if (Fade() > 0 && ButtonState() == bsHighlighted) return bsFadingOut;
  return FChecked ? bsChecked : bsNormal;
}

// --- TQXSlider --------------------------------------------------------------

namespace {

// Rounding to the nearest integer, ties to even, held to the int range.
int RoundEven(double V) { return int(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0)); }

// The rotator's image stacks this many frames from top to bottom, so frame indexes run from 0 to
// 22.
constexpr int RotatorFrames = 23;

}  // namespace

void TQXSlider::SetMin(int Value) {
  // Changes just the limit. FValue counts steps from one end of the range, not a position, so
  // Position() of a horizontal slider shifts with FMin.
  FMin = Value;
  Invalidate();
}

void TQXSlider::SetMax(int Value) {
  FMax = Value;
  Invalidate();
}

void TQXSlider::SetBounds(const TRect& Bounds) {
  TQXGraphicControlEx::SetBounds(Bounds);
  // The thumb position is in pixels and depends on the size, so it is worked out anew from the
  // unchanged value.
  FThumbPos = ValueToPixel(FValue);
}

int TQXSlider::PixelToValue(int Pixel) const {
  // The simple style paints no thumb and uses the whole axis; otherwise the thumb's start can
  // travel the axis less the thumb. With range 200, axis 110 and thumb 10, pixel 25 gives 50. A
  // track of zero or less would break the division.
  const int Track = Style == ssSimple ? AxisSize() : AxisSize() - ThumbSize();
  if (Track <= 0) return 0;
  return RoundEven(double(Range()) * Pixel / Track);
}

int TQXSlider::ValueToPixel(int Value) const {
  // For a rotator the result is the top of a frame in the sheet: value 50 gives int(0.5 * 22) =
  // 11, which at height 24 is row 264.
  if (Style == ssRotator) return int(std::clamp(Value, 0, 100) / 100.0 * (RotatorFrames - 1)) * Height();
  if (Range() == 0) return 0;
  return RoundEven(double(AxisSize() - ThumbSize()) / Range() * Value);
}

// Turns a wanted pixel into a thumb position and a value that agree with each other. For a rotator
// the argument is already a value from 0 to 100.
int TQXSlider::Snap(int Pixel, int& SnappedValue) const {
  if (Style == ssRotator) {
    SnappedValue = std::clamp(Pixel, 0, 100);
    return ValueToPixel(SnappedValue);
  }
  const int Track = std::max(Style == ssSimple ? AxisSize() : AxisSize() - ThumbSize(), 0);
  // With CenterMiddle the middle attracts: on a track of 100, pixels 48 to 52 become 50.
  if (CenterMiddle && std::abs(Pixel - Track / 2) <= 2) Pixel = Track / 2;
  Pixel = std::clamp(Pixel, 0, Track);
  // Going to a value and back makes the thumb rest where a whole value lies. With range 4 on a
  // track of 100, pixel 30 rounds to value 1 and the thumb goes to 25.
  const int P = ValueToPixel(PixelToValue(Pixel));
  SnappedValue = PixelToValue(P);
  return P;
}

void TQXSlider::MoveThumb(int Pixel, int Value) {
  const bool Changed = Value != FValue;
  FThumbPos = Pixel;
  FValue = Value;
  Invalidate();
  // Runs after both fields are set, so the handler reads the new position; a move that leaves the
  // value as it was is not reported.
  if (Changed && OnChange) OnChange();
}

int TQXSlider::Position() const {
  // A rotator stores a percentage, so 30 in a range of 50 starting at 0 is position 15. A vertical
  // slider counts from the maximum at its top: with FMax 100, a value of 30 is position 70.
  if (Style == ssRotator) return FMin + RoundEven(double(FValue) * Range() / 100);
  return Vertical() ? FMax - FValue : FMin + FValue;
}

void TQXSlider::SetPosition(int Value) {
  // During a drag of a simple slider the mouse owns the value, and positions set from code are
  // ignored.
  if (FDragging && Style == ssSimple) return;
  // The inner max keeps the bounds in order for std::clamp when FMax is below FMin.
  const int A = std::clamp(Value, FMin, std::max(FMin, FMax));
  int V = Vertical() ? FMax - A : A - FMin;
  if (Style == ssRotator) V = Range() > 0 ? RoundEven((A - FMin) * 100.0 / Range()) : 0;
  FThumbPos = ValueToPixel(V);
  FValue = V;
  Invalidate();
  // Unlike MoveThumb(), this reports even an unchanged value, so a handler that calls
  // SetPosition() unconditionally would recurse.
  if (OnChange) OnChange();
}

int TQXSlider::Percentage() const {
  if (Style == ssRotator) return FValue;
  if (Range() <= 0) return 0;
  const int FromStart = RoundEven(FValue * 100.0 / Range());
  // Measured from the minimum in both directions: with range 200 and FValue 50, a horizontal
  // slider gives 25 and a vertical one 75.
  return Vertical() ? 100 - FromStart : FromStart;
}

void TQXSlider::SetPercentage(int Value) {
  int P = std::clamp(Value, 0, 100);
  if (Style == ssRotator) {
    FValue = P;
  } else {
    // The inverse of Percentage(): a vertical value counts from the maximum, so the share is
    // turned round first.
    if (Vertical()) P = 100 - P;
    FValue = RoundEven(double(Range()) * P / 100);
  }
  FThumbPos = ValueToPixel(FValue);
  Invalidate();
  if (OnChange) OnChange();
}

void TQXSlider::SetThumbState(TQXThumbState State) {
  if (State == FThumbState) return;
  FThumbState = State;
  Invalidate();
}

TRect TQXSlider::ThumbSprite(TQXThumbState State) const {
  switch (State) {
    case tsPressed:
    case tsJumped: return SpriteAt(PressedX, PressedY, SliderW, SliderH);
    case tsHighlighted: return SpriteAt(HighlightedX, HighlightedY, SliderW, SliderH);
    default: return SpriteAt(NormalX, NormalY, SliderW, SliderH);
  }
}

void TQXSlider::DrawThumb(TQXBitmap32& Surface, const TRect& Sprite, int Pixel, int Master) const {
  DrawSprite(Surface, Image, Vertical() ? 0 : Pixel, Vertical() ? Pixel : 0, Sprite, Master);
}

void TQXSlider::DrawTrack(TQXBitmap32& Surface) const {
  const int W = Width(), H = Height(), T = FThumbPos;
  if (Style == ssSimple && Vertical()) {
    // The sheet holds two tracks side by side. The right one is drawn in full, then the left one
    // covers the T rows above the value.
    DrawSprite(Surface, Image, 0, 0, TRect{W, 0, 2 * W, H});
    DrawSprite(Surface, Image, 0, 0, TRect{0, 0, W, T});
    return;
  }
  DrawSprite(Surface, Image, 0, 0, TRect{0, 0, W, H});
  if (Style == ssComplex) return;
  // The second track marks the side towards the minimum: from the thumb down when vertical, up to
  // the thumb when horizontal. The horizontal sheet keeps it below the first.
  if (Vertical()) DrawSprite(Surface, Image, 0, T, TRect{W, T, 2 * W, H});
  else DrawSprite(Surface, Image, 0, 0, TRect{0, H, T, 2 * H});
}

void TQXSlider::PaintThumbs(TQXBitmap32& Surface) const { DrawThumb(Surface, ThumbSprite(FThumbState), FThumbPos); }

void TQXSlider::Paint(TQXBitmap32& Surface, const TRect&) {
  // Every style from ssRotator on is drawn as a single frame, with FThumbPos as its top row, so
  // the order of the style values matters.
  if (Style >= ssRotator) {
    DrawSprite(Surface, Image, 0, 0, TRect{0, FThumbPos, Width(), FThumbPos + Height()});
  } else {
    DrawTrack(Surface);
    if (Style != ssSimple) PaintThumbs(Surface);
  }
  PaintFocus(Surface);
}

void TQXSlider::PressThumb(int Pixel) {
  if (OnThumb(Pixel, FThumbPos)) {
    // Keeps the distance from the thumb's start to the pointer, so the thumb does not jump when
    // grabbed: a thumb at 40 pressed at 46 gives 6, and a drag to 56 puts it at 50 before
    // snapping.
    FDragAnchor = Pixel - FThumbPos;
    SetThumbState(tsPressed);
    return;
  }
  // A press beside the thumb centres it on the pointer. The state tsJumped makes later drags keep
  // it centred.
  int V = 0;
  const int P = Snap(Pixel - ThumbSize() / 2, V);
  MoveThumb(P, V);
  SetThumbState(tsJumped);
}

void TQXSlider::DragThumb(int Pixel, uint8_t) {
  int V = 0;
  const int P = Snap(Pixel - (FThumbState == tsPressed ? FDragAnchor : ThumbSize() / 2), V);
  MoveThumb(P, V);
}

void TQXSlider::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (!Enabled() || Button != TQXMouseButton::Left) return;
  FDragging = true;
  Capture();
  const int Pixel = Along(X, Y);
  int V = 0;
  if (Style == ssSimple) {
    const int P = Snap(Pixel, V);
    MoveThumb(P, V);
  } else if (Style == ssRotator) {
    FDragAnchor = Y - BoundsRect().Top;
  } else {
    PressThumb(Pixel);
  }
  Invalidate();
  TQXGraphicControlEx::MouseDown(Button, Shift, X, Y);
}

void TQXSlider::MouseMove(uint8_t Shift, int X, int Y) {
  const int Pixel = Along(X, Y);
  if (!FDragging) {
    if (Style == ssComplex || Style == ssMix)
      SetThumbState(Enabled() && Contains(X, Y) && OnThumb(Pixel, FThumbPos) ? tsHighlighted : tsNormal);
    return;
  }
  int V = 0;
  if (Style == ssSimple) {
    const int P = Snap(Pixel, V);
    MoveThumb(P, V);
  } else if (Style == ssRotator) {
    const int MouseY = Y - BoundsRect().Top;
    // Moving up raises the value by one per pixel: value 40 with the anchor at 12 and the mouse at
    // 9 gives 43. The anchor then follows the mouse, so each move adds only its own distance.
    const int P = Snap(FValue + FDragAnchor - MouseY, V);
    FDragAnchor = MouseY;
    MoveThumb(P, V);
  } else {
    DragThumb(Pixel, Shift);
  }
  TQXGraphicControlEx::MouseMove(Shift, X, Y);
}

void TQXSlider::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  const bool WithThumb = Style == ssComplex || Style == ssMix;
  if (FDragging) {
    // Other buttons cannot end a drag; it lasts until the left release.
    if (Button != TQXMouseButton::Left) return;
    if (WithThumb) {
      // Must come before the hover test, because a blend slider moves its thumb here and the test
      // compares the mouse with FThumbPos.
      ReleaseThumb(Shift);
      // The thumb shows what the mouse does now: highlighted when over it.
      SetThumbState(Contains(X, Y) && OnThumb(Along(X, Y), FThumbPos) ? tsHighlighted : tsNormal);
    }
    // Cleared before OnMouseUp, so that the handler can set the position of a simple slider, which
    // SetPosition() refuses during a drag.
    FDragging = false;
    Release();
    Invalidate();
    if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
    return;
  }
  if (Button != TQXMouseButton::Right) return;
  if (WithThumb) SetThumbState(tsNormal);
  if (!PopupMenu.empty() && Host()) Host()->PopupMenu(PopupMenu, X, Y);
}

void TQXSlider::MouseLeft() {
  // A drag keeps its state outside the control, since DragThumb() picks its offset by tsPressed.
  if (!FDragging && (Style == ssComplex || Style == ssMix)) SetThumbState(tsNormal);
}

void TQXSlider::StepBy(int Steps) {
  const int Old = Position();
  SetPosition(Old + Steps);
  // The owner acts on a release (a seek, the volume's release handler).
  if (Position() != Old && OnMouseUp) {
    const TRect& B = BoundsRect();
    OnMouseUp(TQXMouseButton::Left, 0, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
  }
}

void TQXSlider::MouseWheel(int Steps, uint8_t) {
  // One notch is a hundredth of the range but at least 1: range 250 moves by 2, range 30 by 1.
  if (Enabled() && !FDragging) StepBy(Steps * std::max(1, Range() / 100));
}

bool TQXSlider::KeyPress(int Key, uint8_t) {
  if (!Enabled() || FDragging) return false;
  const int Small = std::max(1, Range() / 100), Large = std::max(1, Range() / 10);
  // Steps are in positions, not pixels, so Right and Up raise the value in both orientations. A
  // handled key returns true even when the slider is already at its end.
  switch (Key) {
    case Qt::Key_Right:
    case Qt::Key_Up: StepBy(Small); return true;
    case Qt::Key_Left:
    case Qt::Key_Down: StepBy(-Small); return true;
    case Qt::Key_PageUp: StepBy(Large); return true;
    case Qt::Key_PageDown: StepBy(-Large); return true;
    case Qt::Key_Home: StepBy(FMin - Position()); return true;
    case Qt::Key_End: StepBy(FMax - Position()); return true;
    default: return false;
  }
}

std::string TQXSlider::AccessibleValue() const { return std::to_string(Position()); }

// --- TQXSliderBlend ---------------------------------------------------------

int TQXSliderBlend::PositionEx() const {
  // During a drag this is the value under the ghost, while Position() still gives the last one
  // taken over: dragging from 20 to 70 reads 70 here and 20 there.
  if (!FDragging || Style == ssSimple || Style == ssRotator) return Position();
  return Vertical() ? Max() - FGhostValue : Min() + FGhostValue;
}

void TQXSliderBlend::PressThumb(int Pixel) {
  // The ghost starts on the thumb, and a press beside the thumb moves just the ghost. FValue is
  // untouched, so OnChange does not run yet.
  FGhostPos = FThumbPos;
  FGhostValue = FValue;
  if (OnThumb(Pixel, FGhostPos)) {
    FDragAnchor = Pixel - FGhostPos;
    SetThumbState(tsPressed);
    return;
  }
  FGhostPos = Snap(Pixel - ThumbSize() / 2, FGhostValue);
  SetThumbState(tsJumped);
  Invalidate();
}

void TQXSliderBlend::DragThumb(int Pixel, uint8_t Shift) {
  FGhostPos = Snap(Pixel - (FThumbState == tsPressed ? FDragAnchor : ThumbSize() / 2), FGhostValue);
  Invalidate();
  // Holding Shift makes the real thumb follow, with OnChange on each new value.
  if (Shift & ssShift) MoveThumb(FGhostPos, FGhostValue);
}

void TQXSliderBlend::ReleaseThumb(uint8_t Shift) {
  // Without Shift the ghost's place is taken over here. With Shift the thumb stays where the drag
  // moves put it.
  if (!(Shift & ssShift)) MoveThumb(FGhostPos, FGhostValue);
}

void TQXSliderBlend::PaintThumbs(TQXBitmap32& Surface) const {
  if (FThumbState != tsPressed && FThumbState != tsJumped) {
    TQXSlider::PaintThumbs(Surface);
    return;
  }
  // The real thumb stays visible at its old place, and the ghost is drawn over it at about half
  // opacity.
  DrawThumb(Surface, ThumbSprite(tsNormal), FThumbPos);
  if (FGhostPos != FThumbPos) DrawThumb(Surface, ThumbSprite(tsPressed), FGhostPos, 127);
}

// --- TQXSliderBlendEx -------------------------------------------------------

void TQXSliderBlendEx::Paint(TQXBitmap32& Surface, const TRect& Clip) {
  if (Style >= ssRotator) {
    TQXSliderBlend::Paint(Surface, Clip);
    return;
  }
  PaintTiles(Surface);
  PaintTiledThumb(Surface);
  PaintFocus(Surface);
}

void TQXSliderBlendEx::PaintTiles(TQXBitmap32& S) const {
  // Along the track, "Ends" gives both caps and the track from the thumb on,
  // "Passed" the track before the thumb. Horizontally those are tile A and
  // B; vertically (the thumb's start is the maximum's side) B and A.
  const TRect& Ends = Vertical() ? TileB : TileA;
  const TRect& Passed = Vertical() ? TileA : TileB;
  const int Bd = Border, Size = AxisSize(), T = FThumbPos;
  const bool Complex = Style == ssComplex;
  // Draws Length pixels of Tile from From (along, inside the tile) at At.
  auto Piece = [&](const TRect& Tile, int From, int Length, int At) {
    if (Vertical()) DrawSprite(S, Image, 0, At, SpriteAt(Tile.Left, Tile.Top + From, Tile.Width(), Length));
    else DrawSprite(S, Image, At, 0, SpriteAt(Tile.Left + From, Tile.Top, Length, Tile.Height()));
  };
  auto Along = [this](const TRect& Tile) { return Vertical() ? Tile.Height() : Tile.Width(); };
  if (Bd > 0) {
    // The caps are Bd long. Passed may be drawn past its cap here, as the tiles that follow cover
    // the rest.
    Piece(Ends, 0, Bd, 0);
    if (!Complex) Piece(Passed, 0, T, 0);
  }
  // The repeating part of a tile lies between its caps. The step is taken from Ends, so a shorter
  // Passed tile would leave gaps.
  const int Step = Along(Ends) - 2 * Bd;
  bool Jumped = Complex;
  // The test for Step keeps a tile without a middle from looping forever.
  for (int At = Bd; Step > 0 && At < Size; At += Step) {
    if (At >= T || Complex) {
      if (!Jumped) {
        Jumped = true;
        // The first tile at or past the thumb is pulled back to start exactly there. With border
        // 4, step 16 and T = 30, Passed goes to 4 and 20, and the tile due at 36 is drawn from
        // Ends at 30, hiding the overrun.
        if (T > Bd) At = T;
      }
      Piece(Ends, Bd, Step, At);
    } else {
      Piece(Passed, Bd, Along(Passed) - 2 * Bd, At);
    }
  }
  // Needed when the thumb lies beyond the last tile start, so that the loop ended before switching
  // to Ends.
  if (!Complex && Step > 0) Piece(Ends, Bd, Step, std::max(Bd, T));
  if (Bd > 0) {
    Piece(Ends, Along(Ends) - Bd, Bd, Size - Bd);
    // The thumb reaches into the end cap, whose first pixels then belong to Passed: size 100,
    // border 4 and T = 98 give 2 pixels.
    if (!Complex && T > Size - Bd) Piece(Passed, Along(Passed) - Bd, T + Bd - Size, Size - Bd);
  }
}

void TQXSliderBlendEx::PaintTiledThumb(TQXBitmap32& Surface) const {
  if (FThumbState == tsPressed || FThumbState == tsJumped) {
    // Unlike PaintThumbs(), the thumb left behind uses the pressed sprite during a drag.
    DrawThumb(Surface, ThumbSprite(tsPressed), FThumbPos);
    if (FGhostPos != FThumbPos) DrawThumb(Surface, ThumbSprite(tsPressed), FGhostPos, 127);
    return;
  }
  DrawThumb(Surface, ThumbSprite(FThumbState), FThumbPos);
}

}  // namespace qx
