#pragma once
// Windowless skinned controls: light objects that draw into the face surface
// of the window they sit on and receive that window's mouse and key events.
// A window composes its face as its background with every visible control
// painted over it in creation order; a control asks for a new paint of its
// rectangle through its host and never paints outside it.
//
// Coordinates are window pixels at scale 1: the window maps the screen's
// pixels back before it calls a control.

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

// The common base of the windowless controls. Image is the sprite sheet (or
// bitmap font) the control cuts its pictures from.
class TQXGraphicControl {
 public:
  virtual ~TQXGraphicControl() = default;

  void SetHost(IQXControlHost* Host) { FHost = Host; }
  IQXControlHost* Host() const { return FHost; }

  const TRect& BoundsRect() const { return FBounds; }
  virtual void SetBounds(const TRect& Bounds);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // Whether the control takes the keyboard focus (Tab order is creation order).
  virtual bool Focusable() const { return false; }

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

  std::function<void(TQXMouseButton, uint8_t, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(uint8_t, int, int)> OnMouseMove;
  std::function<void()> OnMouseEnter, OnMouseLeave;

 protected:
  void Invalidate();
  bool Contains(int X, int Y) const {
    return X >= FBounds.Left && X < FBounds.Right && Y >= FBounds.Top && Y < FBounds.Bottom;
  }

 private:
  IQXControlHost* FHost = nullptr;
  TRect FBounds;
  bool FVisible = true;
  bool FEnabled = true;
};

}  // namespace qx
