#pragma once
// The playlist view: the skinned list of the playlist window, a windowless
// control over the core model TQXPlaylist (which keeps the entries, the
// current entry, the selection, the top row and the focused entry). The view
// draws the visible rows with numbers, titles and lengths, owns the skinned
// scroll bar, and turns mouse, wheel and keys into changes of the model.
//
// Painting never depends on the length of the list: only visible rows are
// drawn, into a cache of the list area that is redrawn only after the model
// said it changed (TQXPlaylistHooks::OnChange, which the view takes over) or
// the view's own state moved. Composing the window again for any other reason
// copies the cache.
//
// Dragging selected entries moves them inside the list; a drag that leaves
// the window is handed to OnDragOut (the window starts a platform drag with
// the entries' file URLs).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXControls.h"
#include "QXPlaylist.h"
#include "QXTextControls.h"

class QTimer;

namespace qx {

class TQXConfig;

// The vertical scroll bar of the list: a track tiled from one piece with end
// caps of Border pixels, and a thumb of SliderW × SliderH whose sprites sit
// on the same sheet. Position runs from 0 at the top to Max at the bottom.
//
// Loader: Image, the thumb sprite positions and size, Tile, Border.
class TQXScrollBar : public TQXGraphicControlEx {
 public:
  int16_t NormalX = 0, NormalY = 0, PressedX = 0, PressedY = 0, HighlightedX = 0, HighlightedY = 0;
  int16_t SliderW = 0, SliderH = 0;
  uint8_t Border = 0;
  TRect Tile{0, 0, 10, 25};
  // Every change of Position by the user or by SetPosition/SetPercentage.
  std::function<void()> OnChange;

  int Position() const { return FPosition; }
  void SetPosition(int Value);
  int Max() const { return FMax; }
  // Negative values become 0; the position follows the thumb.
  void SetMax(int Value);
  int Percentage() const;
  void SetPercentage(int Value);
  // The owner's layout: range and position without OnChange.
  void SetRange(int Max, int Position);
  int ThumbPos() const { return FThumbPos; }
  TQXThumbState ThumbState() const { return FThumbState; }
  bool Dragging() const { return FDragging; }

  void SetBounds(const TRect& Bounds) override;
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseMove(uint8_t Shift, int X, int Y) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  TRole AccessibleRole() const override { return TRole::Slider; }
  std::string AccessibleValue() const override { return std::to_string(FPosition); }

 private:
  void MouseLeft() override;
  int Track() const { return std::max(0, Height() - SliderH); }
  int PixelToPosition(int Pixel) const;
  int PositionToPixel(int Position) const;
  void MoveThumbTo(int Pixel);
  void SetThumbState(TQXThumbState State);
  bool OnThumb(int Y) const { return Y >= FThumbPos && Y < FThumbPos + SliderH; }
  TRect Sprite(int X, int Y) const { return TRect{X, Y, X + SliderW, Y + SliderH}; }

  int FPosition = 0;
  int FMax = 10;
  int FThumbPos = 0;
  int FDragAnchor = 0;
  bool FDragging = false;
  TQXThumbState FThumbState = tsNormal;
};

// Loader: the colours, Font, TimeFormat (through the model's SetTimeFormat),
// AutoHideScrollBar and the scroll bar's geometry and images, DropImage,
// PopupMenu (the list's context menu). Owner: OnItemDblClick and
// OnItemEnterKey play the current entry; OnFocusRequest gives the view the
// window's keyboard focus; OnDragOut starts a drag of files out of the window.
class TQXPlaylistView : public TQXGraphicControl {
 public:
  static constexpr int RowHeight = 14;
  // The pointer travel that turns a press on a selected entry into a drag.
  static constexpr int DragThreshold = 4;
  static constexpr int AutoScrollMs = 450;
  // Letters typed within this time search on from the same prefix.
  static constexpr std::chrono::milliseconds TypeAheadWindow{1000};

  explicit TQXPlaylistView(TQXPlaylist& List);
  ~TQXPlaylistView() override;
  TQXPlaylistView(const TQXPlaylistView&) = delete;
  TQXPlaylistView& operator=(const TQXPlaylistView&) = delete;

  TQXPlaylist& List() { return FList; }

  TColor32 BackColor = Color32(0, 0, 0);
  TColor32 TextColor = Color32(255, 255, 255);
  TColor32 TextCurrentColor = Color32(0, 255, 0);
  TColor32 TextSelectedColor = Color32(255, 255, 255);
  TColor32 SelectionColor = Color32(0x33, 0x99, 0xFF);
  TQXFont Font;
  bool AutoHideScrollBar = false;
  uint8_t ScrollBarWidth = 0, ScrollBarTopMargin = 0, ScrollBarBottomMargin = 0;
  TQXBitmap32 DropImage;
  TQXScrollBar ScrollBar;

  bool ShowNumbers() const { return FShowNumbers; }
  void SetShowNumbers(bool Value);
  bool ShowLength() const { return FShowLength; }
  void SetShowLength(bool Value);
  // The look changed (colours, font, images): draw everything again.
  void LookChanged();

  int VisibleRows() const { return Height() / RowHeight; }
  bool ScrollBarShown() const;
  // Control pixels (0, 0 is the control's top left).
  TRect RowRect(int Index) const;
  int RowAtPoint(int X, int Y) const;
  int DropIndexAt(int X, int Y) const;
  // Scrolls the least needed to show entry Index.
  void ScrollIntoView(int Index);

  // The model changed: the cached rows are stale.
  void ListChanged();
  // Times the cached rows were drawn (the paint cost that grows with rows).
  int RowPaintCount() const { return FRowPaints; }
  bool DragActive() const { return FDragging; }

  std::function<void()> OnItemDblClick, OnItemEnterKey, OnFocusRequest;
  // The drag left the window at window point (X, Y): start a platform drag of
  // Paths. The view has already let go of the mouse.
  std::function<void(const std::vector<std::string>& Paths)> OnDragOut;

  void SetBounds(const TRect& Bounds) override;
  bool Focusable() const override { return true; }
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  void MouseDown(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseMove(uint8_t Shift, int X, int Y) override;
  void MouseUp(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseDoubleClick(TQXMouseButton Button, uint8_t Shift, int X, int Y) override;
  void MouseWheel(int Steps, uint8_t Shift) override;
  bool KeyPress(int Key, uint8_t Shift) override;
  TRole AccessibleRole() const override { return TRole::List; }
  std::string AccessibleName() const override { return "Playlist"; }
  std::string AccessibleValue() const override;

 private:
  // Window coordinates to control coordinates.
  int LocalX(int X) const { return X - BoundsRect().Left; }
  int LocalY(int Y) const { return Y - BoundsRect().Top; }
  int TextWidth() const;
  void Layout();
  void DrawRows();
  void DrawRow(QPainter& Painter, int Index, int NumberWidth, int LengthWidth);
  void DrawDropMarker();
  void Refresh();
  void Press(uint8_t Shift, int Index);
  void DoubleClick(int Index);
  void StartDrag();
  void DragOver(int X, int Y);
  void EndDrag(bool Inside, int X, int Y);
  void AutoScroll();
  bool OutsideWindow(int X, int Y) const;
  std::vector<std::string> SelectedPaths() const;
  // Focus moves: the new focused entry, selected alone or added to the
  // selection (Extend), shown.
  void Focus(int Index, bool Extend);
  void SelectRange(int From, int To);
  void ClearSelection();
  void KeyUpDown(int Step, bool Extend);
  void KeyPage(bool Down);
  void KeyHomeEnd(bool End, bool Extend);
  bool TypeAhead(int Key);

  TQXPlaylist& FList;
  bool FShowNumbers = true;
  bool FShowLength = true;
  TQXBitmap32 FRows;  // the list area as last drawn
  bool FRowsStale = true;
  int FRowPaints = 0;

  bool FDragArmed = false, FDragging = false, FDoubleClicked = false;
  int FPressX = 0, FPressY = 0;
  std::unique_ptr<QTimer> FAutoScroll;
  // The one entry selected, when the view knows the selection is just that
  // (-1: none selected; Unknown after any other change). Moving the focus
  // then clears one entry instead of walking the whole list.
  static constexpr int Unknown = -2;
  int FSoleSelected = Unknown;
  std::string FTyped;
  std::chrono::steady_clock::time_point FLastTyped{};
};

// The view's place between runs: the top row and the focused entry, in the
// settings file beside the window positions. A restored state that no longer
// fits the list (the list changed meanwhile) is cut to it.
void SavePlaylistViewState(const TQXPlaylist& List, TQXConfig& Config);
void RestorePlaylistViewState(TQXPlaylist& List, const TQXConfig& Config);

}  // namespace qx
