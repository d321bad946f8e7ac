/*
 * Draws one-line texts and times, either with QPainter on a QImage laid over the 32-bit surface or
 * by copying cells out of a skin image. A scrolling text is rendered into FStrip when it is set;
 * dragging, resizing and automatic scrolling then only change FOffset, and painting blends the
 * part of the strip that shows. Times keep no such strip: they are formatted and drawn on every
 * paint. The bitmap path turns UTF-8 into upper-cased Windows-1252 first, so that one byte stands
 * for one cell.
 */
#include "QXTextControls.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "QXBitmap32Blend.h"
#include "QXTextEncoding.h"
#include "QXTimeUtils.h"

namespace qx {

namespace {

constexpr int FontColumns = 30;
constexpr int FontRows = 3;
constexpr int BlankCell = 28;  // row 0, column 28
constexpr int DigitCells = 13;
constexpr int DigitColon = 10, DigitMinus = 11, DigitBlank = 12;

// Accented capitals drawn with their base letter's cell.
char BaseLetter(uint8_t C) {
  // 0xC2 and 0xC4 are left out, as 0xD6 is from the O range below, because BitmapFontCell gives
  // them cells of their own in the third row.
  if (C == 0xC0 || C == 0xC1 || C == 0xC3 || C == 0xC5) return 'A';
  if (C >= 0xC8 && C <= 0xCB) return 'E';
  if (C >= 0xCC && C <= 0xCF) return 'I';
  if (C == 0xD1) return 'N';
  if (C >= 0xD2 && C <= 0xD5) return 'O';
  if (C >= 0xD9 && C <= 0xDC) return 'U';
  if (C == 0xDD) return 'Y';
  return 0;
}

// The Windows-1252 byte of a code point, or '?' when it has none.
uint8_t ToWindows1252(uint32_t CodePoint) {
  // Windows-1252 agrees with Unicode in these two ranges, so only the 32 bytes between them need
  // the search. The euro sign U+20AC, for example, is found as byte 0x80.
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) return uint8_t(CodePoint);
  for (int B = 0x80; B < 0xA0; ++B)
    if (Windows1252ToUnicode(uint8_t(B)) == CodePoint) return uint8_t(B);
  return '?';
}

uint8_t UpperOf(uint8_t C) {
  if (C >= 'a' && C <= 'z') return C - 32;
  // Lower and upper case lie 32 apart here, so 0xE9 becomes 0xC9. 0xF7 is the division sign and
  // has no capital.
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return C - 32;
  if (C == 0x9A || C == 0x9C || C == 0x9E) return C - 16;  // š œ ž
  if (C == 0xFF) return 0x9F;                                // ÿ
  return C;
}

Qt::Alignment HorizontalFlag(TQXAlign Align) {
  return Align == laCenter ? Qt::AlignHCenter : Align == laRight ? Qt::AlignRight : Qt::AlignLeft;
}

// A painter over the control's part of the surface, clipped to it.
struct TControlPainter {
  TControlPainter(TQXBitmap32& Surface, const TRect& Bounds, const TRect& Clip) : View(SurfaceImage(Surface)) {
    Painter.begin(&View);
    // Bounds and Clip may not meet at all; the negative extents are then raised to 0, which makes
    // an empty clip.
    const TRect R{std::max(Bounds.Left, Clip.Left), std::max(Bounds.Top, Clip.Top),
                  std::min(Bounds.Right, Clip.Right), std::min(Bounds.Bottom, Clip.Bottom)};
    Painter.setClipRect(QRect(R.Left, R.Top, std::max(R.Width(), 0), std::max(R.Height(), 0)));
  }
  // Declared before Painter so that it is destroyed after it: a QPainter must end before the image
  // it paints on goes away.
  QImage View;
  QPainter Painter;
};

}  // namespace

// Expects upper-cased input: a lower-case letter matches no case and gives the blank cell. The
// base letter is looked up first, so 0xC9 becomes 'E' and gives cell 4.
int BitmapFontCell(uint8_t Char) {
  static constexpr std::string_view Row1 = "0123456789.:()-'!_+\\/[]^&%,=$#";
  if (const char Base = BaseLetter(Char)) Char = uint8_t(Base);
  if (Char >= 'A' && Char <= 'Z') return Char - 'A';
  if (Char == '"') return 26;
  if (Char == '@') return 27;
  // Both accents share the apostrophe's cell, column 15 of the second row.
  if (Char == '`' || Char == 0xB4) return FontColumns + 15;
  // The position in Row1 is the column: '7' stands at index 7 and gives cell 30 + 7 = 37.
  if (const size_t At = Row1.find(char(Char)); At != std::string_view::npos && Char != 0)
    return FontColumns + int(At);
  switch (Char) {
    case 0xC2: return 2 * FontColumns + 0;
    case 0xD6: return 2 * FontColumns + 1;
    case 0xC4: return 2 * FontColumns + 2;
    case '?': return 2 * FontColumns + 3;
    case '*': return 2 * FontColumns + 4;
    default: return BlankCell;
  }
}

std::string UpperWindows1252(std::string_view Utf8) {
  std::string Out;
  Out.reserve(Utf8.size());
  // NextCodePoint moves Pos forward, and the loop depends on that to end. Each pass adds exactly
  // one byte, also for a sequence it rejects, which lets RenderStrip take the strip's width from
  // the length.
  for (size_t Pos = 0; Pos < Utf8.size();) {
    uint32_t CodePoint = 0;
    Out += char(NextCodePoint(Utf8, Pos, CodePoint) ? UpperOf(ToWindows1252(CodePoint)) : '?');
  }
  return Out;
}

QImage SurfaceImage(TQXBitmap32& Surface) {
  // A QPainter cannot begin on a null image, which is why the Paint methods test for an empty
  // surface before they use one.
  if (Surface.Empty()) return QImage();
  return QImage(reinterpret_cast<uchar*>(Surface.Bits()), Surface.Width(), Surface.Height(), Surface.Width() * 4,
                QImage::Format_ARGB32);
}

QFont ToQFont(const TQXFont& Font) {
  QFont F(QString::fromStdString(Font.Face));
  // QFont does not accept a point size of 0 or less.
  F.setPointSize(std::max(Font.Size, 1));
  F.setBold(Font.Bold);
  F.setItalic(Font.Italic);
  F.setUnderline(Font.Underline);
  return F;
}

// --- TQXCustomFontControl ---------------------------------------------------

void TQXCustomFontControl::SetBitmapFont(bool Value) {
  FBitmapFont = Value;
  Invalidate();
}

// --- TQXTextStrip -----------------------------------------------------------

void TQXTextStrip::SetText(const std::string& Text) {
  // Cut at a character boundary so the strip's size stays bounded.
  size_t End = 0, Count = 0;
  for (uint32_t CodePoint = 0; End < Text.size() && Count < MaxStripChars; ++Count) NextCodePoint(Text, End, CodePoint);
  FText = Text.substr(0, End);
  // Must come before InitialOffset, which TQXText works out from the width of the new strip.
  RenderStrip();
  FOffset = InitialOffset();
  Invalidate();
}

void TQXTextStrip::RenderStrip() {
  // Deleting first means that the early returns below leave an empty strip, which PaintStrip
  // skips.
  FStrip.Delete();
  if (BitmapFont()) {
    // An image of 150 × 18 pixels gives cells of 5 × 6. An image too small for the grid gives a
    // size of 0, and nothing is rendered.
    const int CellW = Image.Width() / FontColumns, CellH = Image.Height() / FontRows;
    const std::string Chars = UpperWindows1252(FText);
    if (CellW <= 0 || CellH <= 0 || Chars.empty()) return;
    FStrip.SetSize(CellW * int(Chars.size()), CellH);
    for (size_t K = 0; K < Chars.size(); ++K) {
      const int Cell = BitmapFontCell(uint8_t(Chars[K]));
      // With cells of 5 × 6, cell 37 is column 7 of row 1 and is cut from X = 35, Y = 6.
      const int X = Cell % FontColumns * CellW, Y = Cell / FontColumns * CellH;
      Image.DrawTo(FStrip, int(K) * CellW, 0, TRect{X, Y, X + CellW, Y + CellH});
    }
    return;
  }
  if (FText.empty()) return;
  const QString Text = QString::fromStdString(FText);
  const QFont QtFont = ToQFont(Font);
  const QFontMetrics Metrics(QtFont);
  // SetText limits the characters but not the pixels, so the width has its own limit; text beyond
  // it is not drawn.
  FStrip.SetSize(std::min(Metrics.horizontalAdvance(Text), 32767), Metrics.height());
  // Alpha is forced to 255 whatever BackColor holds, so the strip hides what lies behind it and
  // the edge fade starts from full opacity.
  FStrip.Clear(SetAlphaOf(BackColor, 255));
  QImage View = SurfaceImage(FStrip);
  QPainter Painter(&View);
  Painter.setFont(QtFont);
  Painter.setPen(QColor::fromRgb(Font.Color | 0xFF000000));
  Painter.drawText(QRect(0, 0, FStrip.Width(), FStrip.Height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   Text);
}

void TQXTextStrip::MoveStrip(int Offset) {
  // A strip of 160 pixels in a control of 100 may have offsets from -60 to 0. For a strip that
  // fits, only 0 is left, so a short text that should be centred has to get its offset from
  // InitialOffset instead.
  const int Lowest = std::min(Width() - FStrip.Width(), 0);
  Offset = std::clamp(Offset, Lowest, 0);
  if (Offset == FOffset) return;
  FOffset = Offset;
  Invalidate();
}

void TQXTextStrip::SetBounds(const TRect& Bounds) {
  // Has to be read before the base call changes the width. A text that still overflows keeps its
  // dragged position, limited to the new range.
  const bool Placed = Width() > 0;
  TQXCustomFontControl::SetBounds(Bounds);
  // A text set before the control had its place starts where a new text would.
  if (Overflows() && Placed) MoveStrip(FOffset);
  else FOffset = InitialOffset();
}

void TQXTextStrip::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (Enabled() && Button == TQXMouseButton::Left && Overflows()) {
    FDragging = true;
    // The anchor is the point of the strip under the pointer. With Left 100 and offset -20, a
    // press at X = 150 gives 70; moving to 140 then gives 140 - 100 - 70 = -30.
    FDragAnchor = X - BoundsRect().Left - FOffset;
    Capture();
  }
  TQXCustomFontControl::MouseDown(Button, Shift, X, Y);
}

void TQXTextStrip::MouseMove(uint8_t Shift, int X, int Y) {
  // The anchor stays the same while MoveStrip limits the offset, so a pointer that went past an
  // end has to come back before the text moves again.
  if (FDragging) MoveStrip(X - BoundsRect().Left - FDragAnchor);
  TQXCustomFontControl::MouseMove(Shift, X, Y);
}

void TQXTextStrip::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  // Ending the drag also lets TQXText::Animate move the strip again.
  if (FDragging && Button == TQXMouseButton::Left) {
    FDragging = false;
    Release();
  }
  TQXCustomFontControl::MouseUp(Button, Shift, X, Y);
}

void TQXTextStrip::PaintStrip(TQXBitmap32& Surface, const TRect& Clip, int FadeWidth) const {
  if (FStrip.Empty()) return;
  if (!Overflows() || FadeWidth <= 0) {
    DrawSprite(Surface, FStrip, FOffset, 0, TRect{0, 0, FStrip.Width(), FStrip.Height()}, 255);
    return;
  }
  // The strip covers the whole width; fade its visible edges, then blend.
  const TRect& B = BoundsRect();
  const int W = Width(), Rows = std::min(Height(), FStrip.Height());
  const int Fade = std::min(FadeWidth, W / 2);
  std::vector<TColor32> Row(static_cast<size_t>(W));
  for (int Y = 0; Y < Rows; ++Y) {
    const int SurfaceY = B.Top + Y;
    if (SurfaceY < std::max(Clip.Top, 0) || SurfaceY >= std::min(Clip.Bottom, Surface.Height())) continue;
    // FOffset is 0 or negative here, so subtracting it moves the pointer right. The reads stay
    // inside the strip only because FOffset keeps to MoveStrip's range: 100 columns at offset -60
    // of a 160-pixel strip are columns 60 to 159.
    const TColor32* Src = FStrip.Scanline(Y) - FOffset;
    for (int X = 0; X < W; ++X) {
      const int Inward = std::min(X, W - 1 - X);
      const TColor32 P = Src[X];
      // With a fade of 6 and alpha 255, the outermost column gets 255 / 6 = 42.5, rounded to the
      // even 42, and the sixth column has its full alpha again.
      Row[size_t(X)] =
          Inward < Fade ? SetAlphaOf(P, int(std::nearbyint(AlphaComponent(P) * (Inward + 1) / double(FadeWidth)))) : P;
    }
    // Only the part of the row inside the surface is blended.
    const int First = std::max(0, -B.Left), Last = std::min(W, Surface.Width() - B.Left);
    if (Last > First) BlendLine(Row.data() + First, Surface.PixelAt(B.Left + First, SurfaceY), size_t(Last - First));
  }
}

// --- TQXText ----------------------------------------------------------------

void TQXText::SetAutoScroll(bool Value) {
  FAutoScroll = Value;
  UpdateScrolling();
}

void TQXText::SetText(const std::string& Text) {
  TQXTextStrip::SetText(Text);
  // -1 moves the strip left, so a new title shows the rest of its end first.
  FScrollDirection = -1;
  FScrollTicks = 0;
  UpdateScrolling();
}

void TQXText::SetBounds(const TRect& Bounds) {
  TQXTextStrip::SetBounds(Bounds);
  UpdateScrolling();
}

void TQXText::UpdateScrolling() {
  // Called after a change of text, bounds or setting, since each of them can decide whether there
  // is anything to scroll.
  if (FAutoScroll && Overflows() && Visible()) StartAnimation();
  else StopAnimation();
}

void TQXText::Paint(TQXBitmap32& Surface, const TRect& Clip) { PaintStrip(Surface, Clip, EdgeFade); }

void TQXText::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  TQXTextStrip::MouseUp(Button, Shift, X, Y);
  // Scrolling resumes from where the user left the text, after a rest.
  FScrollTicks = -ScrollPauseTicks;
}

void TQXText::Animate(int64_t) {
  if (FDragging) return;
  // A rest is a negative count: from -50 it takes 52 calls to reach 2, while an ordinary pixel
  // takes 2.
  if (++FScrollTicks < ScrollTicksPerPixel) return;
  FScrollTicks = 0;
  const int Lowest = Width() - Strip().Width();
  const int Next = Offset() + FScrollDirection;
  // Tested before moving: at offset -60 with Lowest -60, Next is -61, so only the direction turns
  // and the text stays where it is.
  if (Next < Lowest || Next > 0) {
    // At an end: rest, then travel back.
    FScrollDirection = -FScrollDirection;
    FScrollTicks = -ScrollPauseTicks;
    return;
  }
  MoveStrip(Next);
}

// --- TQXLabelEx -------------------------------------------------------------

void TQXLabelEx::Paint(TQXBitmap32& Surface, const TRect& Clip) { PaintStrip(Surface, Clip, 0); }

// --- TQXLabel ---------------------------------------------------------------

void TQXLabel::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Invalidate();
}

void TQXLabel::Paint(TQXBitmap32& Surface, const TRect& Clip) {
  if (FText.empty() || Surface.Empty()) return;
  TControlPainter P(Surface, BoundsRect(), Clip);
  const QFont QtFont = ToQFont(Font);
  const TRect& B = BoundsRect();
  // Shortened anew on each paint, so a change of bounds or font needs no stored text to be brought
  // up to date.
  const QString Text = QFontMetrics(QtFont).elidedText(QString::fromStdString(FText), Qt::ElideRight, B.Width());
  P.Painter.setFont(QtFont);
  P.Painter.setPen(QColor::fromRgb(Font.Color | 0xFF000000));
  P.Painter.drawText(QRect(B.Left, B.Top, B.Width(), B.Height()),
                     HorizontalFlag(Align) | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

// --- TQXCustomTimeControl ---------------------------------------------------

void TQXCustomTimeControl::SetTimeFormat(const std::string& Value) {
  // Replaced before the comparison, so an empty format causes no repaint when the default is
  // already in use.
  const std::string Format = Value.empty() ? "hh:mm:ss" : Value;
  if (Format == FTimeFormat) return;
  FTimeFormat = Format;
  Invalidate();
}

void TQXCustomTimeControl::SetTime(uint32_t Ms) {
  if (Ms == FTime) return;
  FTime = Ms;
  Invalidate();
}

std::string TQXCustomTimeControl::DisplayText() const { return FormatTime(FTime, FTimeFormat); }

void TQXCustomTimeControl::PaintDigits(TQXBitmap32& Surface) const {
  const int CellW = Image.Width() / DigitCells, H = Height();
  if (CellW <= 0) return;
  // Cuts cell Index out of the digit row, as high as the control. X counts from the control's left
  // edge, where the digits start whatever Align says.
  auto Cell = [&](int Index, int X) { DrawSprite(Surface, Image, X, 0, TRect{Index * CellW, 0, (Index + 1) * CellW, H}); };
  int X = 0;
  // A reserved cell stays empty when there is no sign, so the digits do not jump when the sign
  // comes or goes. Without a reserved cell the sign is not drawn at all.
  if (ReservesSignCell(CellW)) {
    if (!Sign().empty()) Cell(DigitMinus, 0);
    X = CellW;
  }
  for (const char C : DisplayText()) {
    // Characters other than digits and the colon take a blank cell, so they still use up their
    // width.
    Cell(C >= '0' && C <= '9' ? C - '0' : C == ':' ? DigitColon : DigitBlank, X);
    X += CellW;
  }
}

void TQXCustomTimeControl::Paint(TQXBitmap32& Surface, const TRect& Clip) {
  if (BitmapFont()) {
    PaintDigits(Surface);
  } else if (!Surface.Empty()) {
    TControlPainter P(Surface, BoundsRect(), Clip);
    const TRect& B = BoundsRect();
    P.Painter.setFont(ToQFont(Font));
    P.Painter.setPen(QColor::fromRgb(Font.Color | 0xFF000000));
    P.Painter.drawText(QRect(B.Left, B.Top, B.Width(), B.Height()),
                       HorizontalFlag(Align) | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(Sign() + DisplayText()));
  }
  PaintFocus(Surface);
}

// --- TQXTime ----------------------------------------------------------------

void TQXTime::SetNegative(bool Value) {
  if (Value == FNegative) return;
  FNegative = Value;
  // Until SetTimes has been called, both stored times are 0 and must not replace a time given
  // through SetTime.
  if (FHasTimes) SetTime(FNegative ? FRemaining : FElapsed);
  // SetTime does not repaint when both times are equal, but the sign has changed all the same.
  Invalidate();
}

void TQXTime::SetMode(TQXTimeMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Invalidate();
}

void TQXTime::SetTimes(uint32_t ElapsedMs, uint32_t RemainingMs) {
  FHasTimes = true;
  FElapsed = ElapsedMs;
  FRemaining = RemainingMs;
  SetTime(FNegative ? RemainingMs : ElapsedMs);
}

std::string TQXTime::DisplayText() const {
  // In tmFrames the value is shown as a plain number and the time format is not used.
  return FMode == tmFrames ? std::to_string(Time()) : TQXCustomTimeControl::DisplayText();
}

void TQXTime::Clicked() {
  // Toggled before the callback, so OnToggle reads the new state from Negative().
  SetNegative(!FNegative);
  if (OnToggle) OnToggle();
}

}  // namespace qx
