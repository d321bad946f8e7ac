#pragma once
// The skinned text and time displays: the title label, the information label,
// static labels, and the playback time, duration and playlist-length
// displays. Each draws with a system font (QPainter on a view of the window's
// surface) or with a bitmap font cut from a skin image.
//
// Bitmap fonts: a text image is a grid of 30 × 3 equal cells (letters,
// digits and signs; text is upper-cased as Windows-1252 and accented capitals
// without a cell of their own use their base letter); a digit image is one
// row of 13 cells ("0".."9", ":", "-", blank).

#include <QFont>
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

#include "QXControls.h"

namespace qx {

// A system font as the skin gives it. An unknown face falls back to the
// platform's substitute for it.
struct TQXFont {
  std::string Face = "Tahoma";
  int Size = 8;  // points
  bool Bold = false, Italic = false, Underline = false;
  TColor32 Color = Color32(255, 255, 255);
};

enum TQXAlign : uint8_t { laLeft = 0, laCenter = 1, laRight = 2 };

// The cell of a Windows-1252 character in a text image: row * 30 + column.
int BitmapFontCell(uint8_t Char);
// UTF-8 to upper-cased Windows-1252; characters it cannot hold become '?'.
std::string UpperWindows1252(std::string_view Utf8);

// A QImage over the surface's pixels (no copy) for QPainter; valid while the
// surface keeps its size.
QImage SurfaceImage(TQXBitmap32& Surface);
QFont ToQFont(const TQXFont& Font);

// Loader: Image (the bitmap font, when the skin gives one and it could be
// read) with BitmapFont true, else Font; BackColor. Set these before the
// first SetText: the text is rendered when it is set.
class TQXCustomFontControl : public TQXGraphicControl {
 public:
  bool BitmapFont() const { return FBitmapFont; }
  void SetBitmapFont(bool Value);
  // The colour behind a system-font text strip.
  TColor32 BackColor = Color32(0, 0, 0);
  TQXFont Font;

 private:
  bool FBitmapFont = false;
};

// A one-line text rendered once into a strip that moves sideways inside the
// control: the text is dragged with the left button when it is wider than
// the control. Titles longer than MaxStripChars characters are cut there.
class TQXTextStrip : public TQXCustomFontControl {
 public:
  static constexpr size_t MaxStripChars = 1024;
  const std::string& Text() const { return FText; }
  virtual void SetText(const std::string& Text);
  int Offset() const { return FOffset; }
  const TQXBitmap32& Strip() const { return FStrip; }

  void SetBounds(const TRect& Bounds) override;
  void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseMove(uint8_t Shift, int X, int Y) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  std::string AccessibleName() const override { return FText; }
  TRole AccessibleRole() const override { return TRole::StaticText; }
  std::string AccessibleValue() const override { return FText; }

 protected:
  // Renders the strip again (after a change of text, font or image).
  void RenderStrip();
  bool Overflows() const { return FStrip.Width() > Width(); }
  // Offset limited to the range that keeps the strip over the control.
  void MoveStrip(int Offset);
  void PaintStrip(TQXBitmap32& Surface, const TRect& Clip, int FadeWidth) const;
  virtual int InitialOffset() const { return 0; }
  bool FDragging = false;

 private:
  std::string FText = "Quavix3";
  TQXBitmap32 FStrip;
  int FOffset = 0;
  int FDragAnchor = 0;
};

// The title label: a short text is centred, a long one starts showing its
// middle, with its edges fading out over 6 pixels. With AutoScroll a long
// title also travels slowly from end to end and back while nobody drags it.
//
// Loader: as TQXCustomFontControl; SetText (the title). Owner: SetAutoScroll
// while playing if wanted, off again when playback pauses or stops, so an
// idle player paints nothing.
class TQXText : public TQXTextStrip {
 public:
  static constexpr int EdgeFade = 6;
  // Ticks per pixel of automatic scrolling, and ticks of rest at each end.
  static constexpr int ScrollTicksPerPixel = 2;
  static constexpr int ScrollPauseTicks = 50;

  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  void SetText(const std::string& Text) override;
  void SetBounds(const TRect& Bounds) override;
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void Animate(int64_t NowMs) override;

 protected:
  int InitialOffset() const override { return (Width() - Strip().Width()) / 2; }

 private:
  void UpdateScrolling();
  bool FAutoScroll = false;
  int FScrollDirection = -1;
  int FScrollTicks = 0;
};

// The information label: left-aligned, draggable like the title, no fade.
//
// Loader: as TQXCustomFontControl; SetText.
class TQXLabelEx : public TQXTextStrip {
 public:
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
};

// A static text on one line, vertically centred, cut with an ellipsis.
//
// Loader: Text, Align, Font. Disabled by default (clicks go to the window).
class TQXLabel : public TQXGraphicControlEx {
 public:
  TQXLabel() { SetEnabled(false); }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  TQXAlign Align = laLeft;
  TQXFont Font;

  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  std::string AccessibleName() const override { return FText; }
  TRole AccessibleRole() const override { return TRole::StaticText; }

 private:
  std::string FText;
};

// A time shown with a digit image or a system font.
//
// Loader: TimeFormat (the skin's format), Align (timealign), Image (digit
// image) with BitmapFont true, else Font; SetTime.
class TQXCustomTimeControl : public TQXCustomFontControl {
 public:
  const std::string& TimeFormat() const { return FTimeFormat; }
  // An empty format means "hh:mm:ss".
  void SetTimeFormat(const std::string& Value);
  uint32_t Time() const { return FTime; }
  void SetTime(uint32_t Ms);
  TQXAlign Align = laLeft;

  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  TRole AccessibleRole() const override { return TRole::StaticText; }
  std::string AccessibleValue() const override { return Sign() + DisplayText(); }

 protected:
  virtual std::string DisplayText() const;
  virtual std::string Sign() const { return {}; }
  // Whether the first digit cell is kept for the sign.
  virtual bool ReservesSignCell(int CellWidth) const { return false; }

 private:
  void PaintDigits(TQXBitmap32& Surface) const;
  std::string FTimeFormat = "hh:mm:ss";
  uint32_t FTime = 0;
};

enum TQXTimeMode : uint8_t { tmTime = 0, tmFrames = 1 };

// The playback time: elapsed, or remaining with a minus sign. A click (or
// Enter/Space with the focus) toggles between the two and shows the other
// time at once.
//
// Loader: as TQXCustomTimeControl; SetTimes(elapsed, remaining) on every
// update; OnToggle to store the choice if wanted.
class TQXTime : public TQXCustomTimeControl {
 public:
  bool Negative() const { return FNegative; }
  void SetNegative(bool Value);
  TQXTimeMode Mode() const { return FMode; }
  void SetMode(TQXTimeMode Value);
  // Both times; the display shows the one its mode asks for.
  void SetTimes(uint32_t ElapsedMs, uint32_t RemainingMs);
  std::function<void()> OnToggle;

  bool Focusable() const override { return true; }
  bool KeyPress(int Key, uint8_t Shift) override { return ClickByKey(Key); }

 protected:
  void Clicked() override;
  std::string DisplayText() const override;
  std::string Sign() const override { return FNegative ? "-" : ""; }
  bool ReservesSignCell(int CellWidth) const override { return Width() > 8 * CellWidth; }

 private:
  bool FNegative = false;
  TQXTimeMode FMode = tmTime;
  bool FHasTimes = false;
  uint32_t FElapsed = 0, FRemaining = 0;
};

// Loader: as TQXCustomTimeControl; disabled.
class TQXDuration : public TQXCustomTimeControl {
 public:
  TQXDuration() { SetEnabled(false); }
};

// Loader: as TQXCustomTimeControl; disabled.
class TQXPlaylistLength : public TQXCustomTimeControl {
 public:
  TQXPlaylistLength() { SetEnabled(false); }
};

}  // namespace qx
