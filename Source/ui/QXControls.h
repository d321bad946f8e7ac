#pragma once
// Windowless skinned controls: light objects that draw into the face surface
// of the window they sit on and receive that window's mouse and key events.
// A window composes its face as its background with every visible control
// painted over it in creation order; a control asks for a new paint of its
// rectangle through its host and never paints outside it.
//
// Coordinates are window pixels at scale 1: the window maps the screen's
// pixels back before it calls a control.
//
// This header holds the base, the push and two-state buttons and the slider
// family. What the skin loader sets is listed above each class under "Loader:";
// everything else has a working default.

#include <cstdint>
#include <functional>
#include <string>

#include "QXBitmap32.h"
#include "UTypes.h"

namespace qx {

class TQXGraphicControl;

enum class TQXMouseButton : uint8_t { Left, Right, Middle };

// Modifier keys held during a mouse or key event.
inline constexpr uint8_t ssShift = 1 << 0;
inline constexpr uint8_t ssCtrl = 1 << 1;
inline constexpr uint8_t ssAlt = 1 << 2;

enum class TQXCursor : uint8_t { Arrow, Hand, SizeHorizontal, SizeVertical, SizeAll };

// What a window offers the controls on it. The skinned windows implement it.
class IQXControlHost {
 public:
  virtual ~IQXControlHost() = default;
  // The window's face without any control: what a control's transparent
  // pixels show. Window pixels at scale 1.
  virtual const TQXBitmap32& Background() const = 0;
  // The rectangle is composed again and shown at the next paint.
  virtual void Invalidate(const TRect& Rect) = 0;
  // While registered, the control's Animate runs on every tick of the
  // window's one animation clock; the clock stops when nobody is registered.
  // The clock ticks every AnimationTickMs; a control counts its steps in
  // ticks, so its timing never depends on how late a tick comes.
  virtual void StartAnimation(TQXGraphicControl* Control) = 0;
  virtual void StopAnimation(TQXGraphicControl* Control) = 0;
  // Mouse events keep going to the control until the buttons are released,
  // even outside it.
  virtual void CaptureMouse(TQXGraphicControl* Control) = 0;
  virtual void ReleaseMouse(TQXGraphicControl* Control) = 0;
  // Opens the skin menu of that id at the window point (scale 1).
  virtual void PopupMenu(const std::string& MenuId, int X, int Y) = 0;
  virtual void SetCursor(TQXCursor Cursor) = 0;
};

// The period of the animation clock: one fade step.
inline constexpr int AnimationTickMs = 20;

// The common base of the windowless controls. Image is the sprite sheet (or
// bitmap font) the control cuts its pictures from.
//
// Host: the window sends MouseDown/Move/Up with window coordinates to the
// control under the mouse (or to the one that captured it), MouseEnter and
// MouseLeave when the mouse crosses the control's edge, KeyPress to the
// focused control, and calls SetFocused when the focus moves (Tab order is
// creation order over the controls whose Focusable is true).
class TQXGraphicControl {
 public:
  virtual ~TQXGraphicControl();

  void SetHost(IQXControlHost* Host) { FHost = Host; }
  IQXControlHost* Host() const { return FHost; }

  const TRect& BoundsRect() const { return FBounds; }
  virtual void SetBounds(const TRect& Bounds);
  int Width() const { return FBounds.Width(); }
  int Height() const { return FBounds.Height(); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // Whether the control takes the keyboard focus (Tab order is creation order).
  virtual bool Focusable() const { return false; }
  bool Focused() const { return FFocused; }
  // Set by the window; a focused control draws a dotted frame inside its edge.
  void SetFocused(bool Value);

  TQXBitmap32 Image;
  std::string PopupMenu;  // skin menu id; empty for none
  std::string Name;       // the skin's action or element, for logs and tests

  // Draws the control into Surface, the window's face, whose pixels under
  // the control already hold the background. Clip is the part being
  // composed (window pixels); drawing outside it is wasted, not wrong.
  virtual void Paint(TQXBitmap32& Surface, const TRect& Clip) = 0;

  // Mouse positions are window pixels at scale 1.
  virtual void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y);
  virtual void MouseMove(uint8_t Shift, int X, int Y);
  virtual void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y);
  // A press the window system counts as the second of a double click (it
  // comes after that press's own MouseDown); by default one more press.
  virtual void MouseDoubleClick(TQXMouseButton Button, uint8_t Shift, int X, int Y) { MouseDown(Button, Shift, X, Y); }
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Wheel steps: positive away from the user.
  virtual void MouseWheel(int Steps, uint8_t Shift) {}
  // A key while the control has the focus (Qt key codes); true when used.
  virtual bool KeyPress(int Key, uint8_t Shift) { return false; }
  // One tick of the animation clock; NowMs is a monotonic time.
  virtual void Animate(int64_t NowMs) {}

  // For screen readers.
  virtual std::string AccessibleName() const { return Name; }
  enum class TRole : uint8_t { Button, CheckButton, Slider, StaticText, Picture, Animation, List };
  virtual TRole AccessibleRole() const = 0;
  virtual std::string AccessibleValue() const { return {}; }
  // The checked state of a two-state control.
  virtual bool AccessibleChecked() const { return false; }

  std::function<void(TQXMouseButton, uint8_t, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(uint8_t, int, int)> OnMouseMove;
  std::function<void()> OnMouseEnter, OnMouseLeave;

 protected:
  void Invalidate();
  bool Contains(int X, int Y) const {
    return X >= FBounds.Left && X < FBounds.Right && Y >= FBounds.Top && Y < FBounds.Bottom;
  }
  // Blends Src of Sheet at (X, Y) of the control (control pixels), cut to
  // the control's rectangle, with master alpha Master (by default the
  // sheet's Opacity).
  void DrawSprite(TQXBitmap32& Surface, const TQXBitmap32& Sheet, int X, int Y, const TRect& Src,
                  int Master = -1) const;
  // Draws the focus frame when focused; controls call it last in Paint.
  void PaintFocus(TQXBitmap32& Surface) const;
  // Animation registration that remembers whether the control is registered,
  // so that a control always leaves the clock before it dies.
  void StartAnimation();
  void StopAnimation();
  bool Animating() const { return FAnimating; }
  void Capture();
  void Release();
  // A click: the left button pressed and released over the enabled
  // control (by the base's MouseDown and MouseUp), or Enter, Return or Space
  // passed to ClickByKey.
  virtual void Clicked() {}
  bool ClickByKey(int Key);
  static bool IsPressKey(int Key);

 private:
  IQXControlHost* FHost = nullptr;
  TRect FBounds;
  bool FVisible = true;
  bool FEnabled = true;
  bool FFocused = false;
  bool FAnimating = false;
  bool FClickArmed = false;
};

// A control that knows whether the mouse is over it. Its own enter and leave
// handling (MouseEntered, MouseLeft) runs before the OnMouseEnter and
// OnMouseLeave events fire.
class TQXGraphicControlEx : public TQXGraphicControl {
 public:
  void MouseEnter() final;
  void MouseLeave() final;
  bool MouseInside() const { return FMouseInside; }

 protected:
  virtual void MouseEntered() {}
  virtual void MouseLeft() {}

 private:
  bool FMouseInside = false;
};

enum TQXButtonState : uint8_t {
  bsNormal = 0,
  bsPressed = 1,
  bsHighlighted = 2,
  bsChecked = 3,
  bsFadingIn = 4,
  bsFadingOut = 5,
};

// A push button cut from a sprite sheet with a highlight that can fade in
// and out. A click runs OnClick only when the left button is pressed and
// released over the button; Enter or Space does the same with the focus.
//
// Loader: Image, bounds, the three sprite positions, SetFade(fade), Tag
// (0 = command, 1 = menu button) with PopupMenu, OnClick (the command),
// Name (the action, also the accessible name).
class TQXButton : public TQXGraphicControlEx {
 public:
  int16_t NormalX = 0, NormalY = 0, PressedX = 0, PressedY = 0, HighlightedX = 0, HighlightedY = 0;
  int Tag = 0;
  std::function<void()> OnClick;

  uint8_t Fade() const { return FFade; }
  // Fade length in animation ticks, at most 100; 0 switches fading off.
  void SetFade(int Value);
  uint8_t FadeStep() const { return FFadeStep; }
  TQXButtonState ButtonState() const { return FState; }
  bool Pressed() const { return FPressed; }

  void SetEnabled(bool Value) override;
  bool Focusable() const override { return true; }
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseMove(uint8_t Shift, int X, int Y) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  bool KeyPress(int Key, uint8_t Shift) override;
  void Animate(int64_t NowMs) override;
  TRole AccessibleRole() const override { return TRole::Button; }

 protected:
  void MouseEntered() override;
  void MouseLeft() override;
  virtual bool TwoState() const { return false; }
  virtual bool IsChecked() const { return false; }
  // The sprite of a resting checked two-state button.
  virtual void PaintChecked(TQXBitmap32& Surface) {}
  void SetState(TQXButtonState State);
  // The state a release leaves when the button is not pressed any more.
  virtual TQXButtonState ReleasedState() const;

 private:
  bool Fades() const { return FFade > 0; }
  void StartFade(TQXButtonState State);
  void Command();
  TQXButtonState FState = bsNormal;
  bool FPressed = false;
  uint8_t FFade = 0;
  uint8_t FFadeStep = 0;
};

// A button that shows its checked sprite while Checked. A click does not
// change Checked: the command it runs sets it through SetChecked, so the
// button always shows the player's real state.
//
// Loader: as TQXButton, plus CheckedX, CheckedY and the first SetChecked
// (the action's initial state).
class TQXCheckedButton : public TQXButton {
 public:
  int16_t CheckedX = 0, CheckedY = 0;
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);

  TRole AccessibleRole() const override { return TRole::CheckButton; }
  bool AccessibleChecked() const override { return FChecked; }

 protected:
  bool TwoState() const override { return true; }
  bool IsChecked() const override { return FChecked; }
  void PaintChecked(TQXBitmap32& Surface) override;
  TQXButtonState ReleasedState() const override;

 private:
  bool FChecked = false;
};

enum TQXSliderKind : uint8_t { skHorizontal = 0, skVertical = 1 };
enum TQXSliderStyle : uint8_t { ssSimple = 0, ssComplex = 1, ssMix = 2, ssRotator = 3 };
enum TQXThumbState : uint8_t { tsNormal = 0, tsPressed = 1, tsJumped = 2, tsHighlighted = 3 };

// A slider cut from a sprite sheet: the track at (0, 0) with the slider's
// size and the filled track right below it (vertical sliders: right of it),
// the thumb sprites elsewhere on the sheet. ssSimple shows only the fill,
// ssComplex the thumb, ssMix both, ssRotator one of 23 frames stacked
// vertically (value 0..100, frame Trunc(value / 100 × 22)).
//
// Value is the distance from the track's start in value steps (0..Max−Min);
// Position is the value as the user reads it: Min at the left or bottom end,
// Max at the right or top end.
//
// Loader: Image, bounds, Kind, Style, SliderW/SliderH and the thumb sprite
// positions, SetMin/SetMax (the range), CenterMiddle for the equaliser,
// OnChange (every change of the value, from the user or from SetPosition),
// OnMouseDown/OnMouseUp (press and release; a volume slider's release),
// the first SetPosition or SetPercentage.
class TQXSlider : public TQXGraphicControlEx {
 public:
  int16_t NormalX = 0, NormalY = 0, PressedX = 0, PressedY = 0, HighlightedX = 0, HighlightedY = 0;
  int16_t SliderW = 0, SliderH = 0;
  TQXSliderKind Kind = skHorizontal;
  TQXSliderStyle Style = ssComplex;
  // Within 2 pixels of the track's middle the thumb snaps to it.
  bool CenterMiddle = false;
  // An equaliser band slider's band + 1; 0 for every other slider.
  int Tag = 0;
  std::function<void()> OnChange;

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  // Store and repaint; the thumb stays where it is.
  void SetMin(int Value);
  void SetMax(int Value);
  int Position() const;
  // Ignored while an ssSimple slider is being dragged.
  void SetPosition(int Value);
  int Percentage() const;
  void SetPercentage(int Value);
  int ThumbPos() const { return FThumbPos; }
  int Value() const { return FValue; }
  TQXThumbState ThumbState() const { return FThumbState; }
  bool Dragging() const { return FDragging; }

  // A resize keeps the thumb at the same value (the tiled seek slider
  // stretches with its window).
  void SetBounds(const TRect& Bounds) override;
  bool Focusable() const override { return true; }
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseMove(uint8_t Shift, int X, int Y) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseWheel(int Steps, uint8_t Shift) override;
  // Arrows step by one hundredth of the range (at least 1), Page Up/Down by
  // a tenth, Home and End go to the ends. A step acts like a press and
  // release at the new value: OnChange, then OnMouseUp (at the control's
  // centre), so the owner's release handling (a seek) runs.
  bool KeyPress(int Key, uint8_t Shift) override;
  TRole AccessibleRole() const override { return TRole::Slider; }
  std::string AccessibleValue() const override;

 protected:
  bool Vertical() const { return Kind == skVertical; }
  int Range() const { return FMax - FMin; }
  // Along the slider's axis: the control's size, the thumb's size, and the
  // mouse (window coordinates) in control pixels.
  int AxisSize() const { return Vertical() ? Height() : Width(); }
  int ThumbSize() const { return Vertical() ? SliderH : SliderW; }
  int Along(int X, int Y) const { return Vertical() ? Y - BoundsRect().Top : X - BoundsRect().Left; }
  int PixelToValue(int Pixel) const;
  int ValueToPixel(int Value) const;
  // The pixel the thumb settles on for a wanted pixel, and the value there.
  int Snap(int Pixel, int& SnappedValue) const;
  // Moves the real thumb and value and announces the change.
  void MoveThumb(int Pixel, int Value);
  bool OnThumb(int Pixel, int ThumbPixel) const { return Pixel >= ThumbPixel && Pixel < ThumbPixel + ThumbSize(); }
  TRect ThumbSprite(TQXThumbState State) const;
  // Draws a thumb sprite at a pixel along the track.
  void DrawThumb(TQXBitmap32& Surface, const TRect& Sprite, int Pixel, int Master = -1) const;
  void DrawTrack(TQXBitmap32& Surface) const;
  virtual void PaintThumbs(TQXBitmap32& Surface) const;
  // The mouse handling of the styles with a thumb; seek sliders drag a ghost.
  virtual void PressThumb(int Pixel);
  virtual void DragThumb(int Pixel, uint8_t Shift);
  virtual void ReleaseThumb(uint8_t Shift) {}
  void SetThumbState(TQXThumbState State);
  // Sets the value from the keyboard or the wheel: a step from the position.
  void StepBy(int Steps);

  int FThumbPos = 0;
  int FValue = 0;
  TQXThumbState FThumbState = tsNormal;
  bool FDragging = false;
  int FDragAnchor = 0;

 private:
  void MouseLeft() override;
  int FMin = 0;
  int FMax = 10;
};

// The seek slider: dragging moves a half-transparent ghost thumb and leaves
// the real thumb where the playback is, until the release moves it there;
// with Shift held the real thumb follows (continuous seeking).
//
// Loader: as TQXSlider (range 0..1000); the main window reads PositionEx
// while dragging and Position after the release.
class TQXSliderBlend : public TQXSlider {
 public:
  int GhostPos() const { return FGhostPos; }
  // The position under the ghost thumb.
  int PositionEx() const;

 protected:
  void PaintThumbs(TQXBitmap32& Surface) const override;
  void PressThumb(int Pixel) override;
  void DragThumb(int Pixel, uint8_t Shift) override;
  void ReleaseThumb(uint8_t Shift) override;
  bool ShowsGhost() const { return (FThumbState == tsPressed || FThumbState == tsJumped) && FGhostPos != FThumbPos; }

  int FGhostPos = 0;
  int FGhostValue = 0;
};

// The seek slider that stretches with its window: the track is tiled from
// tile A (not yet reached) and tile B (passed), with caps of Border pixels
// at both ends. A tile whose inner part (size − 2 × Border) is empty is not
// tiled; only its caps are drawn.
//
// Loader: as TQXSliderBlend, plus TileA, TileB and Border.
class TQXSliderBlendEx : public TQXSliderBlend {
 public:
  uint8_t Border = 0;
  TRect TileA{0, 0, 25, 25};
  TRect TileB{0, 0, 25, 25};

  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;

 private:
  void PaintTiles(TQXBitmap32& Surface) const;
  void PaintTiledThumb(TQXBitmap32& Surface) const;
};

}  // namespace qx
