/*
 * Shows a playlist as rows of text with a scroll bar, and turns mouse and keys into selection,
 * scrolling, reordering and drags to other programs. The list holds the entries, the top index,
 * the focused index and the drop marker's row; the view changes them and then calls Refresh, which
 * lays out the scroll bar and marks the cached row picture stale. Painting redraws that picture
 * when needed and copies it out. The scroll bar reports user movement through OnChange, while the
 * view sets it silently, so the two don't call each other in circles.
 */
#include "QXPlaylistView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "QXConfig.h"
#include "UFunctions.h"

namespace qx {

namespace {

QColor TextColour(TColor32 C) { return QColor(RedComponent(C), GreenComponent(C), BlueComponent(C)); }

// Prefix has to be in lower case already, because the start of Text is the one side that gets
// converted.
bool StartsWithNoCase(const std::string& Text, const std::string& Prefix) {
  return Text.size() >= Prefix.size() && LowerCase(Text.substr(0, Prefix.size())) == Prefix;
}

}  // namespace

// --- TQXScrollBar -----------------------------------------------------------

void TQXScrollBar::SetBounds(const TRect& Bounds) {
  TQXGraphicControlEx::SetBounds(Bounds);
  // The position is kept and the thumb moved to fit, since the track length may have changed.
  FThumbPos = PositionToPixel(FPosition);
}

// Scales a thumb offset to the nearest position: on a track of 200 with FMax 50, pixel 101 gives
// 25.25 and so 25. An empty range or track gives 0 instead of a division by zero.
int TQXScrollBar::PixelToPosition(int Pixel) const {
  if (FMax == 0 || Track() == 0) return 0;
  return int(std::lround(double(Pixel) / Track() * FMax));
}

int TQXScrollBar::PositionToPixel(int Position) const {
  if (FMax == 0) return 0;
  return int(std::lround(double(Track()) / FMax * Position));
}

void TQXScrollBar::SetPosition(int Value) {
  const int Clamped = std::clamp(Value, 0, FMax);
  // Stopping on an unchanged value also spares the owner an OnChange when the bar is already at
  // its end.
  if (Clamped == FPosition) return;
  FPosition = Clamped;
  FThumbPos = PositionToPixel(FPosition);
  if (OnChange) OnChange();
  Invalidate();
}

void TQXScrollBar::SetMax(int Value) {
  FMax = std::max(Value, 0);
  // Here the thumb's pixel is kept and the position derived from it: a thumb at 100 on a track of
  // 200 stands for 25 when FMax is 50 and for 50 when it becomes 100. OnChange isn't called.
  FPosition = PixelToPosition(FThumbPos);
  Invalidate();
}

int TQXScrollBar::Percentage() const {
  if (FMax == 0) return 0;
  return std::abs(int(std::lround(100 - double(FPosition) / FMax * 100)));
}

void TQXScrollBar::SetPercentage(int Value) {
  FPosition = int(std::lround(std::clamp(Value, 0, 100) * double(FMax) / 100));
  FThumbPos = PositionToPixel(FPosition);
  if (OnChange) OnChange();
  Invalidate();
}

// The silent way to set the bar. The view calls it from Layout, and an OnChange here would lead
// through Refresh straight back into Layout.
void TQXScrollBar::SetRange(int Max, int Position) {
  Max = std::max(Max, 0);
  Position = std::clamp(Position, 0, Max);
  // The thumb is compared too, because a drag can leave it between the exact pixels of two
  // positions.
  if (Max == FMax && Position == FPosition && FThumbPos == PositionToPixel(Position)) return;
  FMax = Max;
  FPosition = Position;
  FThumbPos = PositionToPixel(Position);
  Invalidate();
}

void TQXScrollBar::Paint(TQXBitmap32& Surface, const TRect&) {
  const int W = Tile.Width();
  if (Border > 0) DrawSprite(Surface, Image, 0, 0, TRect{Tile.Left, Tile.Top, Tile.Left + W, Tile.Top + Border});
  const int Step = Tile.Height() - 4 * Border;
  // A step of zero or less would keep the loop from ever reaching the bottom.
  if (Step > 0)
    for (int Y = Border; Y < Height(); Y += Step)
      DrawSprite(Surface, Image, 0, Y, TRect{Tile.Left, Tile.Top + Border, Tile.Left + W, Tile.Top + Border + Step});
  // The bottom edge comes after the middle because the last middle piece can run over it: with
  // height 100, border 4 and step 24, the pieces start at 4, 28, 52 and 76, and the last one
  // covers rows up to 99.
  if (Border > 0)
    DrawSprite(Surface, Image, 0, Height() - Border,
               TRect{Tile.Left, Tile.Bottom - Border, Tile.Left + W, Tile.Bottom});
  // A disabled bar shows the normal thumb whatever its state; tsPressed and tsJumped share the
  // pressed picture.
  if (FThumbState == tsNormal || !Enabled())
    DrawSprite(Surface, Image, 0, FThumbPos, Sprite(NormalX, NormalY));
  else if (FThumbState == tsHighlighted)
    DrawSprite(Surface, Image, 0, FThumbPos, Sprite(HighlightedX, HighlightedY));
  else
    DrawSprite(Surface, Image, 0, FThumbPos, Sprite(PressedX, PressedY), 190);
}

void TQXScrollBar::SetThumbState(TQXThumbState State) {
  if (State == FThumbState) return;
  FThumbState = State;
  Invalidate();
}

// The thumb follows the pointer by pixels while the position moves in whole steps, so OnChange
// comes just when a new position is reached. On a track of 200 with FMax 10, a move from pixel 100
// to 109 stays at position 5, and pixel 110 gives 6.
void TQXScrollBar::MoveThumbTo(int Pixel) {
  FThumbPos = std::clamp(Pixel, 0, Track());
  const int Position = PixelToPosition(FThumbPos);
  if (Position != FPosition) {
    FPosition = Position;
    if (OnChange) OnChange();
  }
  Invalidate();
}

void TQXScrollBar::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (!Enabled() || Button != TQXMouseButton::Left) return;
  FDragging = true;
  Capture();
  const int Along = Y - BoundsRect().Top;
  if (OnThumb(Along)) {
    // Remembers where on the thumb the press landed, so that the thumb doesn't jump when the drag
    // begins.
    FDragAnchor = Along - FThumbPos;
    SetThumbState(tsPressed);
  } else {
    // A press beside the thumb centres it on the pointer: with SliderH 20, a press at 80 puts the
    // thumb's top at 70.
    MoveThumbTo(Along - SliderH / 2);
    SetThumbState(tsJumped);
  }
  TQXGraphicControlEx::MouseDown(Button, Shift, X, Y);
}

void TQXScrollBar::MouseMove(uint8_t Shift, int X, int Y) {
  const int Along = Y - BoundsRect().Top;
  if (!FDragging) {
    SetThumbState(Enabled() && Contains(X, Y) && OnThumb(Along) ? tsHighlighted : tsNormal);
    return;
  }
  // The state set by the press selects the offset for the whole drag: the grab point for
  // tsPressed, half the thumb for tsJumped.
  MoveThumbTo(Along - (FThumbState == tsPressed ? FDragAnchor : SliderH / 2));
  TQXGraphicControlEx::MouseMove(Shift, X, Y);
}

void TQXScrollBar::MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  if (!FDragging || Button != TQXMouseButton::Left) return;
  FDragging = false;
  Release();
  SetThumbState(Contains(X, Y) && OnThumb(Y - BoundsRect().Top) ? tsHighlighted : tsNormal);
  TQXGraphicControlEx::MouseUp(Button, Shift, X, Y);
}

void TQXScrollBar::MouseLeft() {
  // During a drag the state has to survive the pointer leaving, because MouseMove takes its offset
  // from it.
  if (!FDragging) SetThumbState(tsNormal);
}

// --- TQXPlaylistView --------------------------------------------------------

TQXPlaylistView::TQXPlaylistView(TQXPlaylist& List) : FList(List) {
  FList.Hooks().OnChange = [this] { ListChanged(); };
  ScrollBar.OnChange = [this] {
    // The inner maximum keeps the clamp's upper limit at 0 for an empty list, where Count() - 1
    // would be below the lower one.
    FList.SetTopIndex(std::clamp(ScrollBar.Position(), 0, std::max(FList.Count() - 1, 0)));
    Refresh();
  };
}

// The hook captures this view, so it must not stay in a list that lives longer.
TQXPlaylistView::~TQXPlaylistView() { FList.Hooks().OnChange = nullptr; }

void TQXPlaylistView::SetShowNumbers(bool Value) {
  if (Value == FShowNumbers) return;
  FShowNumbers = Value;
  Refresh();
}

void TQXPlaylistView::SetShowLength(bool Value) {
  if (Value == FShowLength) return;
  FShowLength = Value;
  Refresh();
}

void TQXPlaylistView::LookChanged() { Refresh(); }

void TQXPlaylistView::ListChanged() {
  // A change in the list can move or drop the remembered entry, so the next ClearSelection has to
  // go through the whole list.
  FSoleSelected = Unknown;
  Refresh();
}

void TQXPlaylistView::SetBounds(const TRect& Bounds) {
  TQXGraphicControl::SetBounds(Bounds);
  Refresh();
}

bool TQXPlaylistView::ScrollBarShown() const {
  return !AutoHideScrollBar || FList.Count() * RowHeight > Height();
}

int TQXPlaylistView::TextWidth() const {
  return std::max(0, Width() - (ScrollBarShown() ? ScrollBarWidth : 0));
}

// The rectangle is relative to the view. A row cut off by the lower edge still counts: with
// RowHeight 16, height 100 and top index 10, entry 16 starts at 96 and is returned, while entry 17
// would start at 112 and gives an empty rectangle. The entry just above the top gets a rectangle
// with a negative Y.
TRect TQXPlaylistView::RowRect(int Index) const {
  const int Top = FList.TopIndex();
  if (Index < Top - 1 || (Index - Top) * RowHeight >= Height()) return {};
  const int Y = (Index - Top) * RowHeight;
  return TRect{0, Y, TextWidth(), Y + RowHeight};
}

// Gives -1 above the view, past the last entry and below the rows that VisibleRows counts.
int TQXPlaylistView::RowAtPoint(int, int Y) const {
  if (Y < 0) return -1;
  const int Top = FList.TopIndex();
  const int Index = Y / RowHeight + Top;
  if (Index > FList.Count() - 1 || Index > Top + VisibleRows() - 1) return -1;
  return Index;
}

// Unlike RowAtPoint, a point below the entries is valid and means "after the last": with 5
// entries, RowHeight 16 and top index 0, Y 200 gives min(12, 5) = 5.
int TQXPlaylistView::DropIndexAt(int, int Y) const {
  if (Y < 0) return -1;
  return std::min(Y / RowHeight + FList.TopIndex(), FList.Count());
}

// Scrolls by the least amount that shows the entry: with 10 rows from top index 0 and a list of
// 50, entry 12 gives 12 - 10 + 1 = 3, so it becomes the bottom row.
void TQXPlaylistView::ScrollIntoView(int Index) {
  const int Rows = std::max(VisibleRows(), 1);
  if (Index < FList.TopIndex())
    FList.SetTopIndex(Index);
  else if (Index > FList.TopIndex() + Rows - 1)
    FList.SetTopIndex(std::clamp(Index - Rows + 1, 0, std::max(0, FList.Count() - Rows)));
}

// The scroll bar follows the list without telling the view back.
void TQXPlaylistView::Layout() {
  ScrollBar.SetHost(Host());
  const int Rows = VisibleRows();
  FList.SetVisibleRows(Rows);
  const TRect& B = BoundsRect();
  // The bounds are set before the range because SetRange places the thumb by the track length. The
  // maximum keeps the bar from getting a negative height when the margins exceed the view.
  ScrollBar.SetBounds(TRect{B.Right - ScrollBarWidth, B.Top + ScrollBarTopMargin, B.Right,
                            std::max(B.Top + ScrollBarTopMargin, B.Bottom - ScrollBarBottomMargin)});
  const int Count = FList.Count();
  // The highest position is the top index that shows the last page: 100 entries in 20 rows give
  // 80.
  ScrollBar.SetRange(Count >= Rows ? Count - Rows : 0, FList.TopIndex());
  ScrollBar.SetVisible(ScrollBarShown() && ScrollBarWidth > 0);
}

void TQXPlaylistView::Refresh() {
  Layout();
  // Rows are drawn at the next Paint, so several refreshes in a row cost one drawing.
  FRowsStale = true;
  Invalidate();
}

void TQXPlaylistView::Paint(TQXBitmap32& Surface, const TRect& Clip) {
  if (Width() <= 0 || Height() <= 0) return;
  // The sizes are checked as well, since a scroll bar that appears or goes changes the text width.
  if (FRowsStale || FRows.Width() != TextWidth() || FRows.Height() != Height()) DrawRows();
  const TRect& B = BoundsRect();
  FRows.CopyTo(Surface, B.Left, B.Top, TRect{0, 0, FRows.Width(), FRows.Height()});
  // The bar is painted on the surface and not into FRows, so a change of its thumb leaves the
  // cached rows valid.
  if (ScrollBar.Visible() && ScrollBarWidth > 0) ScrollBar.Paint(Surface, Clip);
  PaintFocus(Surface);
}

void TQXPlaylistView::DrawRows() {
  FRowsStale = false;
  ++FRowPaints;
  FRows.SetSize(TextWidth(), Height());
  FRows.Clear(BackColor | 0xFF000000);
  // Without any pixels there is nothing for a painter to work on.
  if (FRows.Empty()) return;
  // View gives Qt access to the pixels of FRows, so the text lands in the cached picture without a
  // copy back.
  QImage View = SurfaceImage(FRows);
  QPainter Painter(&View);
  const QFont QtFont = ToQFont(Font);
  Painter.setFont(QtFont);
  const QFontMetrics Metrics(QtFont);
  // Column widths come from the entry count and the time format, never from
  // the entries, so they cost the same for any length of list.
  const int NumberWidth = FShowNumbers ? Metrics.horizontalAdvance(QString::number(FList.Count()) + ".  ") : 0;
  const int LengthWidth =
      FShowLength ? Metrics.horizontalAdvance("M" + QString::fromStdString(FList.TimeFormat())) : 0;
  const int Last = std::min(FList.TopIndex() + VisibleRows(), FList.Count());
  for (int Index = FList.TopIndex(); Index < Last; ++Index) DrawRow(Painter, Index, NumberWidth, LengthWidth);
  Painter.end();
  if (FList.Rebuilding() && FList.DropRow() >= 0) DrawDropMarker();
}

void TQXPlaylistView::DrawRow(QPainter& Painter, int Index, int NumberWidth, int LengthWidth) {
  const TQXPlaylistItem& Item = FList.Items()[Index];
  TRect R = RowRect(Index);
  TColor32 Colour = TextColor;
  if (Item.Selected) {
    FRows.FillRect(R.Left, R.Top, R.Right, R.Bottom, SelectionColor | 0xFF000000);
    Colour = TextSelectedColor;
  }
  // The current entry's colour wins over the selected colour; its selection background stays.
  if (Index == FList.CurrentItem() && !FList.CurrentLost()) Colour = TextCurrentColor;
  Painter.setPen(TextColour(Colour));
  // Plain flags: no mnemonic handling, so an ampersand is drawn as itself.
  constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  if (FShowNumbers) {
    Painter.drawText(QRect(R.Left + 3, R.Top, NumberWidth, RowHeight), Flags, QString::number(Index + 1) + ".");
    R.Left += NumberWidth;
  }
  // Reserves the length column and a margin of 3: in a row 300 wide with LengthWidth 40, the
  // caption ends at 257 and the length fills 257 to 297.
  if (FShowNumbers || FShowLength) R.Right -= LengthWidth + 3;
  const QString Caption = Painter.fontMetrics().elidedText(QString::fromStdString(Item.Caption), Qt::ElideRight,
                                                           std::max(0, R.Width()));
  Painter.drawText(QRect(R.Left, R.Top, std::max(0, R.Width()), RowHeight), Flags, Caption);
  if (FShowLength)
    Painter.drawText(QRect(R.Right, R.Top, LengthWidth, RowHeight), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(Item.StrLength));
}

void TQXPlaylistView::DrawDropMarker() {
  const int Y = FList.DropRow();
  if (DropImage.Empty()) {
    FRows.HorzLine(0, Y, FRows.Width() - 1, TextColor | 0xFF000000);
    return;
  }
  // The picture is centred on the row's upper edge, 10 pixels high at Y 32 giving top 27, and held
  // at 0 for the first row.
  const int Top = std::max(0, Y - DropImage.Height() / 2);
  DropImage.StretchDrawTo(FRows, TRect{0, Top, FRows.Width(), Top + DropImage.Height()}, 192);
}

std::string TQXPlaylistView::AccessibleValue() const {
  const int Index = FList.SelectedIndex();
  return Index >= 0 && Index < FList.Count() ? FList.Items()[Index].Caption : std::string();
}

// --- Mouse ------------------------------------------------------------------

void TQXPlaylistView::MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) {
  // A press in the scroll bar's column ends here even in the margins above and below the bar, so
  // it doesn't alter the selection.
  if (ScrollBar.Visible() && ScrollBarWidth > 0 && X >= ScrollBar.BoundsRect().Left) {
    if (Y >= ScrollBar.BoundsRect().Top && Y < ScrollBar.BoundsRect().Bottom) ScrollBar.MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button != TQXMouseButton::Left) return;
  const int Index = RowAtPoint(LocalX(X), LocalY(Y));
  Press(Shift, Index);
  FPressX = X;
  FPressY = Y;
  // The press just arms a drag; MouseMove starts it once the pointer has gone far enough from the
  // stored point.
  FDragArmed = FList.SelectedIndex() >= 0;
  Capture();
  if (OnFocusRequest) OnFocusRequest();
}

void TQXPlaylistView::Press(uint8_t Shift, int Index) {
  if (Shift & ssShift) {
    // The anchor is read before the selection is cleared. Both ends are included in either
    // direction, so anchor 7 and a press on 3 select entries 3 to 7.
    const int Anchor = FList.SelectedIndex();
    ClearSelection();
    if (Index >= 0 && Anchor >= 0) SelectRange(Anchor, Index);
  } else if (Shift & ssCtrl) {
    if (Index >= 0) {
      FList.SetSelectedIndex(Index);
      FList.Items()[Index].Selected = !FList.Items()[Index].Selected;
      FSoleSelected = Unknown;
    }
  } else if (Index < 0) {
    ClearSelection();
    FList.SetSelectedIndex(-1);
  } else if (FList.Items()[Index].Selected) {
    // The selection stays, so that all of it can be dragged.
    FList.SetSelectedIndex(Index);
  } else {
    Focus(Index, false);
  }
  Refresh();
}

void TQXPlaylistView::MouseDoubleClick(TQXMouseButton Button, uint8_t, int X, int Y) {
  if (Button != TQXMouseButton::Left || (ScrollBar.Visible() && ScrollBarWidth > 0 && X >= ScrollBar.BoundsRect().Left))
    return;
  DoubleClick(RowAtPoint(LocalX(X), LocalY(Y)));
}

void TQXPlaylistView::DoubleClick(int Index) {
  // Keeps small movements before the button is released from starting a drag; MouseUp resets it.
  FDoubleClicked = true;
  Capture();
  if (FList.Count() == 0 || Index < 0) return;
  FList.SetSelectedIndex(Index);
  FList.MakeSelectedCurrent();
  Refresh();
  if (OnItemDblClick) OnItemDblClick();
}

void TQXPlaylistView::MouseMove(uint8_t, int X, int Y) {
  if (!FDragging) {
    if (!FDragArmed || FDoubleClicked || FList.Rebuilding() || FList.SelectedIndex() < 0) return;
    if (std::abs(X - FPressX) < DragThreshold && std::abs(Y - FPressY) < DragThreshold) return;
    StartDrag();
  }
  if (OutsideWindow(X, Y)) {
    // The paths are collected first because EndDrag collapses the selection. The inner drag is
    // over before OnDragOut runs, as that call may hold control until the outer drop is done.
    const std::vector<std::string> Paths = SelectedPaths();
    EndDrag(false, X, Y);
    if (OnDragOut && !Paths.empty()) OnDragOut(Paths);
    return;
  }
  DragOver(X, Y);
}

void TQXPlaylistView::MouseUp(TQXMouseButton Button, uint8_t, int X, int Y) {
  if (Button == TQXMouseButton::Right) {
    if (!PopupMenu.empty() && Host()) Host()->PopupMenu(PopupMenu, X, Y);
    return;
  }
  if (Button != TQXMouseButton::Left) return;
  if (FDragging) {
    const TRect& B = BoundsRect();
    // The scroll bar's column counts as outside, so releasing there moves nothing.
    EndDrag(X >= B.Left && X < B.Left + TextWidth() && Y >= B.Top && Y < B.Bottom, X, Y);
  }
  FDragArmed = false;
  FDoubleClicked = false;
  Release();
}

void TQXPlaylistView::MouseWheel(int Steps, uint8_t) {
  // Positive steps move towards the start: one step at 3 lines per step lowers the position by 3,
  // and SetPosition stops at the ends.
  ScrollBar.SetPosition(ScrollBar.Position() - Steps * QApplication::wheelScrollLines());
}

// --- Dragging entries -------------------------------------------------------

void TQXPlaylistView::StartDrag() {
  FDragging = true;
  FDragArmed = false;
  // Created stopped; DragOver starts it when the pointer is over the rows, and relies on it
  // existing.
  FAutoScroll = std::make_unique<QTimer>();
  FAutoScroll->setInterval(AutoScrollMs);
  QObject::connect(FAutoScroll.get(), &QTimer::timeout, [this] { AutoScroll(); });
}

void TQXPlaylistView::DragOver(int X, int Y) {
  const TRect& B = BoundsRect();
  if (X < B.Left || X >= B.Left + TextWidth() || Y < B.Top || Y >= B.Bottom) {
    if (!FList.Rebuilding()) return;
    // Leaving the rows withdraws the drop place. EndDrag reads the same flag, so a release now
    // cancels the move.
    FList.SetRebuilding(false);
    FList.SetDropRow(-1);
    FAutoScroll->stop();
    Refresh();
    return;
  }
  FList.SetRebuilding(true);
  const int Drop = DropIndexAt(LocalX(X), LocalY(Y));
  if (Drop < 0) return;
  if (!FAutoScroll->isActive()) FAutoScroll->start();
  const TRect Row = RowRect(Drop);
  const int RowTop = Row.Empty() ? 0 : Row.Top;
  // Movement within one row needs no new picture: with RowHeight 16, Y 32 to 47 all put the marker
  // at 32.
  if (RowTop == FList.DropRow()) return;
  FList.SetDropRow(RowTop);
  Refresh();
}

// Moves one position per tick while the marker is on the first or last row. The marker keeps its
// pixel row as the entries pass beneath it.
void TQXPlaylistView::AutoScroll() {
  if (ScrollBar.Max() <= 0) return;
  if (FList.DropRow() >= Height() - RowHeight)
    ScrollBar.SetPosition(ScrollBar.Position() + 1);
  else if (FList.DropRow() <= 0)
    ScrollBar.SetPosition(ScrollBar.Position() - 1);
}

// The entries go where the marker shows: before the row under the pointer,
// or after the last entry below it.
void TQXPlaylistView::EndDrag(bool Inside, int X, int Y) {
  FAutoScroll.reset();
  FDragging = false;
  FDragArmed = false;
  if (Inside && FList.Rebuilding()) {
    // The target is worked out from the pointer at release, which takes in any scrolling done
    // during the drag.
    FList.MoveSelected(DropIndexAt(LocalX(X), LocalY(Y)));
  } else {
    FList.SetRebuilding(false);
    FList.SetDropRow(-1);
    FList.CollapseSelection();
  }
  Release();
  Refresh();
}

bool TQXPlaylistView::OutsideWindow(int X, int Y) const {
  if (!Host()) return false;
  // The size of the host's background serves as the window size, with coordinates counted from its
  // top left corner.
  const TQXBitmap32& Face = Host()->Background();
  return X < 0 || Y < 0 || X >= Face.Width() || Y >= Face.Height();
}

std::vector<std::string> TQXPlaylistView::SelectedPaths() const {
  std::vector<std::string> Paths;
  for (int I = 0; I < FList.Count(); ++I)
    if (FList.Items()[I].Selected) Paths.push_back(FList.Items()[I].FileName);
  return Paths;
}

// --- Keys -------------------------------------------------------------------

void TQXPlaylistView::Focus(int Index, bool Extend) {
  if (!Extend) ClearSelection();
  FList.Items()[Index].Selected = true;
  FList.SetSelectedIndex(Index);
  FSoleSelected = Extend ? Unknown : Index;
}

// FSoleSelected saves a walk through long lists: an index means that this entry alone may be
// selected, -1 that none is, and Unknown that all have to be cleared.
void TQXPlaylistView::ClearSelection() {
  if (FSoleSelected == Unknown)
    FList.DeselectAllFiles(false);
  else if (FSoleSelected >= 0 && FSoleSelected < FList.Count())
    FList.Items()[FSoleSelected].Selected = false;
  FSoleSelected = -1;
}

void TQXPlaylistView::SelectRange(int From, int To) {
  FSoleSelected = Unknown;
  for (int I = std::min(From, To); I <= std::max(From, To); ++I) FList.Items()[I].Selected = true;
}

bool TQXPlaylistView::KeyPress(int Key, uint8_t Shift) {
  // An unused key returns false so that the caller can pass it on.
  if (FList.Count() == 0) return false;
  const bool Extend = Shift & ssShift;
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter without a focused entry is used up without effect.
      if (FList.SelectedIndex() < 0) return true;
      FList.MakeSelectedCurrent();
      Refresh();
      if (OnItemEnterKey) OnItemEnterKey();
      return true;
    case Qt::Key_Delete: FList.RemoveFiles(true); break;
    case Qt::Key_PageUp: KeyPage(false); break;
    case Qt::Key_PageDown: KeyPage(true); break;
    case Qt::Key_Home: KeyHomeEnd(false, Extend); break;
    case Qt::Key_End: KeyHomeEnd(true, Extend); break;
    case Qt::Key_Up: KeyUpDown(-1, Extend); break;
    case Qt::Key_Down: KeyUpDown(1, Extend); break;
    default:
      // Letters with Ctrl or Alt aren't taken as typing.
      if (Shift & (ssCtrl | ssAlt) || !TypeAhead(Key)) return false;
  }
  Refresh();
  return true;
}

// Pages count from the top row, not from the focused entry. With 30 entries in 10 rows and top
// index 15, page down focuses 25 but scrolls to 20, so the last page stays full.
void TQXPlaylistView::KeyPage(bool Down) {
  const int Rows = VisibleRows(), Top = FList.TopIndex(), Count = FList.Count();
  if (!Down) {
    const int Above = std::max(0, Top - Rows);
    FList.SetTopIndex(Above);
    Focus(Above, false);
    return;
  }
  const int Below = std::min(Top + Rows, Count - 1);
  FList.SetTopIndex(Rows >= Count ? 0 : std::min(Below, Count - Rows));
  Focus(Below, false);
}

void TQXPlaylistView::KeyHomeEnd(bool End, bool Extend) {
  const int Last = FList.Count() - 1;
  const int Anchor = FList.SelectedIndex();
  ClearSelection();
  if (Extend && Anchor >= 0) SelectRange(Anchor, End ? Last : 0);
  // Passing true keeps the range just selected; false would clear it again. With 10 entries, Shift
  // and End from entry 4 leave 4 to 9 selected.
  Focus(End ? Last : 0, true);
  FList.SetTopIndex(End ? std::max(0, FList.Count() - VisibleRows()) : 0);
}

// A focused entry out of sight comes back at the top row; otherwise the
// focus steps and the list follows it.
void TQXPlaylistView::KeyUpDown(int Step, bool Extend) {
  const int Top = FList.TopIndex(), Selected = FList.SelectedIndex();
  // With nothing focused the index is -1, which is below any top index and so lands here too.
  if (Selected < Top || Selected > Top + VisibleRows() - 1) {
    Focus(Top, Extend);
    return;
  }
  const int Next = Selected + Step;
  if (Next < 0 || Next > FList.Count() - 1) return;
  Focus(Next, Extend);
  ScrollIntoView(Next);
}

// Letters typed in quick succession find the next entry whose title starts
// with them; a single letter moves on from the focused entry.
bool TQXPlaylistView::TypeAhead(int Key) {
  // Just printable ASCII above the space is taken, which also keeps the conversion to char in
  // range.
  if (Key <= Qt::Key_Space || Key > Qt::Key_AsciiTilde) return false;
  const auto Now = std::chrono::steady_clock::now();
  if (Now - FLastTyped > TypeAheadWindow) FTyped.clear();
  FLastTyped = Now;
  FTyped += char(std::tolower(Key));
  const int Count = FList.Count();
  // The first letter starts behind the focused entry, so repeating it after a pause moves on.
  // Further letters start at the focused entry itself: "b" from entry 4 searches from 5 and may
  // stop at 7, then "be" tests 7 again before moving on.
  const int From = std::max(FList.SelectedIndex(), 0) + (FTyped.size() == 1 ? 1 : 0);
  for (int Step = 0; Step < Count; ++Step) {
    const int Index = (From + Step) % Count;
    if (!StartsWithNoCase(FList.Items()[Index].Caption, FTyped)) continue;
    Focus(Index, false);
    ScrollIntoView(Index);
    return true;
  }
  // The typed text is kept after a miss, so more letters extend it until the time window has
  // passed.
  return false;
}

// --- State between runs -----------------------------------------------------

namespace {
constexpr std::string_view ViewStatePath = "playlist/view";
}  // namespace

void SavePlaylistViewState(const TQXPlaylist& List, TQXConfig& Config) {
  Config.WriteInteger(ViewStatePath, "topindex", List.TopIndex());
  Config.WriteInteger(ViewStatePath, "focused", List.SelectedIndex());
}

// The list has to be filled first: stored indexes are checked against its count, and with an empty
// list the top becomes 0 and the focus is left alone.
void RestorePlaylistViewState(TQXPlaylist& List, const TQXConfig& Config) {
  const int Count = List.Count();
  const int Top = Config.ReadInteger(ViewStatePath, "topindex", 0);
  const int Focused = Config.ReadInteger(ViewStatePath, "focused", -1);
  List.SetTopIndex(Top >= 0 && Top < Count ? Top : 0);
  if (Focused < 0 || Focused >= Count) return;
  List.SetSelectedIndex(Focused);
  List.Items()[Focused].Selected = true;
}

}  // namespace qx
