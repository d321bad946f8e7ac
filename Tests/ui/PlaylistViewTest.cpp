// The playlist view over a real model, drawn offscreen against a recording
// host: geometry and the scroll bar, selection by mouse and keys, dragging
// entries, the cached rows and how text is drawn.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QtCore/qnamespace.h>
#include <algorithm>
#include <string>
#include <vector>

#include "ControlTestHost.h"
#include "QXConfig.h"
#include "QXPlayerWindows.h"
#include "QXPlaylistView.h"
#include "TestSupport.h"

namespace qx::test {

namespace {

constexpr TColor32 Back = Color32(0, 0, 0);
constexpr int ListWidth = 120, BarWidth = 10;

TQXPlaylist& Fill(TQXPlaylist& List, const std::vector<std::string>& Captions) {
  TQXUpdateBracket Bracket(List.Items());
  for (const std::string& Caption : Captions) {
    TQXPlaylistItem& Item = List.Items().Add();
    Item.Caption = Caption;
    Item.FileName = "/music/" + Caption + ".mp3";
  }
  return List;
}

std::vector<std::string> Numbered(int Count) {
  std::vector<std::string> Captions;
  for (int I = 0; I < Count; ++I) Captions.push_back("entry" + std::to_string(I));
  return Captions;
}

std::vector<std::string> Captions(const TQXPlaylist& List) {
  std::vector<std::string> Result;
  for (int I = 0; I < List.Count(); ++I) Result.push_back(List.Items()[I].Caption);
  return Result;
}

std::vector<int> SelectedIndexes(const TQXPlaylist& List) {
  std::vector<int> Result;
  for (int I = 0; I < List.Count(); ++I)
    if (List.Items()[I].Selected) Result.push_back(I);
  return Result;
}

// A list 66 pixels high (four whole rows and a part) at (0, 0) of a 200 × 100 window.
struct TViewFixture {
  explicit TViewFixture(int Entries, int Height = 66) : Host(200, 100), View(List) {
    Fill(List, Numbered(Entries));
    View.BackColor = Back;
    View.ScrollBarWidth = BarWidth;
    View.ScrollBar.SliderH = 10;
    Host.Place(View, TRect{0, 0, ListWidth, Height});
  }
  // Window coordinates of the middle of entry Index's row (when visible).
  int RowY(int Index) const { return (Index - List.TopIndex()) * TQXPlaylistView::RowHeight + 7; }
  void Click(int Index, uint8_t Shift = 0) {
    View.MouseDown(TQXMouseButton::Left, Shift, 20, RowY(Index));
    View.MouseUp(TQXMouseButton::Left, Shift, 20, RowY(Index));
  }
  TRecordingHost Host;
  TQXPlaylist List;
  TQXPlaylistView View;
};

// Whether column X of Surface's rows Y0..Y1 holds any pixel other than Colour.
bool InkColumnAt(const TQXBitmap32& Surface, int X, int Y0, int Y1, TColor32 Colour) {
  for (int Y = Y0; Y < Y1; ++Y)
    if ((Surface.Pixel(X, Y) & 0xFFFFFF) != (Colour & 0xFFFFFF)) return true;
  return false;
}

// The same over the text columns of the list.
int InkColumns(const TQXBitmap32& Surface, int Y0, int Y1, TColor32 Colour) {
  int Columns = 0;
  for (int X = 0; X < ListWidth - BarWidth; ++X) Columns += InkColumnAt(Surface, X, Y0, Y1, Colour);
  return Columns;
}

}  // namespace

// 66 pixels hold four rows; the scroll bar's range is what does not fit.
TEST(PlaylistView, RowsAndScrollBarRange) {
  struct TCase {
    int Entries, Max;
  };
  for (const TCase C : {TCase{3, 0}, TCase{4, 0}, TCase{10, 6}}) {
    TViewFixture F(C.Entries);
    EXPECT_EQ(F.View.VisibleRows(), 4);
    EXPECT_EQ(F.List.VisibleRows(), 4);
    EXPECT_EQ(F.View.ScrollBar.Max(), C.Max) << C.Entries << " entries";
  }
  TViewFixture F(10);
  EXPECT_EQ(F.View.RowAtPoint(5, 3 * 14 + 1), 3);
  EXPECT_EQ(F.View.RowAtPoint(5, 4 * 14 + 1), -1);  // the partial fifth row
  EXPECT_EQ(F.View.DropIndexAt(5, 4 * 14 + 1), 4);
  // The partial fifth row is not drawn: only the background shows there.
  F.List.Items()[4].Selected = true;
  F.View.ListChanged();
  const TQXBitmap32 Face = F.Host.Render(F.View);
  EXPECT_EQ(InkColumns(Face, 57, 66, Back), 0);
  EXPECT_GT(InkColumns(Face, 0, 14, Back), 0);
}

// With auto-hide, entries that all fit hide the scroll bar and the text
// takes the whole width; one entry more brings it back.
TEST(PlaylistView, AutoHideScrollBar) {
  TViewFixture F(4);
  F.View.AutoHideScrollBar = true;
  F.View.LookChanged();
  EXPECT_FALSE(F.View.ScrollBarShown());
  EXPECT_FALSE(F.View.ScrollBar.Visible());
  EXPECT_EQ(F.View.RowRect(0).Right, ListWidth);
  Fill(F.List, {"fifth"});
  EXPECT_TRUE(F.View.ScrollBar.Visible());
  EXPECT_EQ(F.View.RowRect(0).Right, ListWidth - BarWidth);
}

// Shift extends from the focused entry without moving it; Ctrl toggles one
// entry and focuses it; a plain click on a selected entry keeps the others
// selected, so they can be dragged together.
TEST(PlaylistView, MouseSelection) {
  TViewFixture F(10, 14 * 10);
  F.Click(3);
  F.Click(7, ssShift);
  EXPECT_EQ(SelectedIndexes(F.List), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(F.List.SelectedIndex(), 3);
  F.Click(5, ssCtrl);
  EXPECT_EQ(SelectedIndexes(F.List), (std::vector<int>{3, 4, 6, 7}));
  EXPECT_EQ(F.List.SelectedIndex(), 5);
  F.Click(6);
  EXPECT_EQ(SelectedIndexes(F.List), (std::vector<int>{3, 4, 6, 7}));
  EXPECT_EQ(F.List.SelectedIndex(), 6);
  F.View.MouseDown(TQXMouseButton::Left, 0, 20, 14 * 10 + 5);  // below the entries
  EXPECT_TRUE(SelectedIndexes(F.List).empty());
  EXPECT_EQ(F.List.SelectedIndex(), -1);
}

// Enter plays the focused entry, also after the current entry was removed
// (the lost mark is cleared), and after the focused entry was dragged
// elsewhere: it plays the entry the user moved, not whatever took its place.
TEST(PlaylistView, EnterPlaysTheFocusedEntry) {
  TViewFixture F(5);
  int Played = 0;
  F.View.OnItemEnterKey = [&] { ++Played; };
  F.List.SetCurrentItem(2);
  F.List.Items()[2].Selected = true;
  F.List.RemoveFiles(true);
  ASSERT_TRUE(F.List.CurrentLost());
  F.Click(2);
  EXPECT_TRUE(F.View.KeyPress(Qt::Key_Return, 0));
  EXPECT_EQ(Played, 1);
  EXPECT_EQ(F.List.CurrentItem(), 2);
  EXPECT_FALSE(F.List.CurrentLost());

  F.View.MouseDown(TQXMouseButton::Left, 0, 20, F.RowY(1));
  F.View.MouseMove(0, 20, F.RowY(1) + 30);
  F.View.MouseMove(0, 20, 60);  // below the last row
  F.View.MouseUp(TQXMouseButton::Left, 0, 20, 60);
  EXPECT_EQ(Captions(F.List), (std::vector<std::string>{"entry0", "entry3", "entry4", "entry1"}));
  F.View.KeyPress(Qt::Key_Enter, 0);
  EXPECT_EQ(F.List.CurrentItem(), 3);
  EXPECT_EQ(Played, 2);
}

// A double click makes the entry under the pointer current and plays it; the
// pointer moving before the release starts no drag.
TEST(PlaylistView, DoubleClickPlaysTheEntry) {
  TViewFixture F(5);
  int Played = 0;
  F.View.OnItemDblClick = [&] { ++Played; };
  F.Click(2);
  F.View.MouseDown(TQXMouseButton::Left, 0, 20, F.RowY(2));
  F.View.MouseDoubleClick(TQXMouseButton::Left, 0, 20, F.RowY(2));
  F.View.MouseMove(0, 20, F.RowY(4));
  EXPECT_FALSE(F.View.DragActive());
  F.View.MouseUp(TQXMouseButton::Left, 0, 20, F.RowY(4));
  EXPECT_EQ(Played, 1);
  EXPECT_EQ(F.List.CurrentItem(), 2);
  F.View.MouseDoubleClick(TQXMouseButton::Left, 0, 20, 14 * 5 + 3);  // below the entries
  EXPECT_EQ(Played, 1);
}

// A drag of the selection drops it before the row under the pointer, or at
// the end below the last row. A drag released beside the list, or one that
// leaves the window (handed out as files), moves nothing and leaves only the
// focused entry selected.
TEST(PlaylistView, DragMovesTheSelection) {
  struct TCase {
    int X, Y;
    std::vector<std::string> Order;
    bool Out;
  };
  const std::vector<TCase> Cases = {
      {20, 3, {"b", "d", "a", "c", "e"}, false},
      {20, 14 * 5 + 3, {"a", "c", "e", "b", "d"}, false},
      {ListWidth + 30, 30, {"a", "b", "c", "d", "e"}, false},
      {20, -20, {"a", "b", "c", "d", "e"}, true},
  };
  for (const TCase& C : Cases) {
    TViewFixture F(0, 14 * 6);
    Fill(F.List, {"a", "b", "c", "d", "e"});
    std::vector<std::string> DraggedOut;
    F.View.OnDragOut = [&](const std::vector<std::string>& Paths) { DraggedOut = Paths; };
    F.Click(1);
    F.Click(3, ssCtrl);
    F.View.MouseDown(TQXMouseButton::Left, 0, 20, F.RowY(1));
    F.View.MouseMove(0, 22, F.RowY(1));  // under the threshold: no drag yet
    EXPECT_FALSE(F.View.DragActive());
    F.View.MouseMove(0, C.X, C.Y);
    EXPECT_EQ(F.View.DragActive(), !C.Out);
    F.View.MouseUp(TQXMouseButton::Left, 0, C.X, C.Y);
    EXPECT_EQ(Captions(F.List), C.Order) << C.Y;
    EXPECT_FALSE(F.List.Rebuilding());
    EXPECT_EQ(F.List.DropRow(), -1);
    if (C.Order[0] == "a" && C.Order[1] == "b") {
      EXPECT_EQ(SelectedIndexes(F.List), (std::vector<int>{1}));
    }
    const std::vector<std::string> Out = {"/music/b.mp3", "/music/d.mp3"};
    EXPECT_EQ(DraggedOut, C.Out ? Out : std::vector<std::string>());
  }
}

// The keys move the focus and the top row as a list of ten entries with
// four visible rows expects.
TEST(PlaylistView, Keys) {
  struct TCase {
    int StartFocus, StartTop, Key;
    uint8_t Shift;
    int Focus, Top;
    std::vector<int> Selected;
  };
  const std::vector<TCase> Cases = {
      {0, 0, Qt::Key_PageDown, 0, 4, 4, {4}},
      {8, 6, Qt::Key_PageDown, 0, 9, 6, {9}},
      {5, 5, Qt::Key_PageUp, 0, 1, 1, {1}},
      {5, 3, Qt::Key_Home, ssShift, 0, 0, {0, 1, 2, 3, 4, 5}},
      {5, 3, Qt::Key_End, 0, 9, 6, {9}},
      {3, 0, Qt::Key_Down, 0, 4, 1, {4}},
      {2, 2, Qt::Key_Up, ssShift, 1, 1, {1, 2}},
      {9, 0, Qt::Key_Up, 0, 0, 0, {0}},  // focus out of sight comes back at the top row
  };
  for (const TCase& C : Cases) {
    TViewFixture F(10);
    F.List.SetTopIndex(C.StartTop);
    F.List.Items()[C.StartFocus].Selected = true;
    F.List.SetSelectedIndex(C.StartFocus);
    EXPECT_TRUE(F.View.KeyPress(C.Key, C.Shift));
    EXPECT_EQ(F.List.SelectedIndex(), C.Focus) << C.Key;
    EXPECT_EQ(F.List.TopIndex(), C.Top) << C.Key;
    EXPECT_EQ(SelectedIndexes(F.List), C.Selected) << C.Key;
  }
  TQXPlaylist Empty;
  TQXPlaylistView View(Empty);
  for (int Key : {Qt::Key_Return, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Delete}) EXPECT_FALSE(View.KeyPress(Key, 0));
}

// Typed letters find entries by the start of their title; Delete removes
// the selection.
TEST(PlaylistView, TypeAheadAndDelete) {
  TViewFixture F(0);
  Fill(F.List, {"Alpha", "Beta", "Bravo", "Charlie"});
  EXPECT_TRUE(F.View.KeyPress(Qt::Key_B, 0));
  EXPECT_EQ(F.List.SelectedIndex(), 1);
  EXPECT_TRUE(F.View.KeyPress(Qt::Key_R, 0));
  EXPECT_EQ(F.List.SelectedIndex(), 2);
  EXPECT_FALSE(F.View.KeyPress(Qt::Key_X, 0));
  EXPECT_TRUE(F.View.KeyPress(Qt::Key_Delete, 0));
  EXPECT_EQ(Captions(F.List), (std::vector<std::string>{"Alpha", "Beta", "Charlie"}));
}

// The wheel moves the top row through the scroll bar, within its range.
TEST(PlaylistView, WheelScrolls) {
  TViewFixture F(10);
  F.View.MouseWheel(-1, 0);
  EXPECT_EQ(F.List.TopIndex(), 3);
  F.View.MouseWheel(-5, 0);
  EXPECT_EQ(F.List.TopIndex(), 6);
  F.View.MouseWheel(1, 0);
  EXPECT_EQ(F.List.TopIndex(), 3);
}

// Composing the window again reuses the drawn rows; a change of the model
// or of the view draws them anew.
TEST(PlaylistView, RowsAreCachedUntilTheListChanges) {
  TViewFixture F(10);
  F.Host.Render(F.View);
  const int Drawn = F.View.RowPaintCount();
  F.Host.Render(F.View);
  EXPECT_EQ(F.View.RowPaintCount(), Drawn);
  F.List.SetItemLength(0, 1000);
  F.View.ListChanged();
  F.Host.Render(F.View);
  EXPECT_EQ(F.View.RowPaintCount(), Drawn + 1);
  F.View.MouseWheel(-1, 0);
  F.Host.Render(F.View);
  EXPECT_EQ(F.View.RowPaintCount(), Drawn + 2);
}

// Titles are drawn as they are: ampersands are not taken for shortcut marks
// (four of them would then show as two).
TEST(PlaylistView, AmpersandShowsAsItself) {
  TViewFixture F(0);
  F.View.SetShowNumbers(false);
  F.View.SetShowLength(false);
  Fill(F.List, {"&&&&"});
  const TQXBitmap32 Face = F.Host.Render(F.View);
  int First = -1, Last = -1;
  for (int X = 0; X < ListWidth - BarWidth; ++X)
    if (InkColumnAt(Face, X, 0, 14, Back)) {
      if (First < 0) First = X;
      Last = X;
    }
  const QFontMetrics Metrics(ToQFont(F.View.Font));
  EXPECT_GT(Last - First + 1, Metrics.horizontalAdvance("&&&"));
}

// The current entry is drawn in its colour unless it was lost.
TEST(PlaylistView, CurrentEntryColour) {
  TViewFixture F(3);
  F.View.SetShowNumbers(false);
  F.View.SetShowLength(false);
  F.View.TextColor = Color32(255, 255, 255);
  F.View.TextCurrentColor = Color32(0, 255, 0);
  F.List.SetCurrentItem(1);
  auto HasGreen = [&](int Row) {
    const TQXBitmap32 Face = F.Host.Render(F.View);
    for (int Y = Row * 14; Y < Row * 14 + 14; ++Y)
      for (int X = 0; X < ListWidth; ++X) {
        const TColor32 P = Face.Pixel(X, Y);
        if (GreenComponent(P) > 128 && RedComponent(P) < 64) return true;
      }
    return false;
  };
  EXPECT_TRUE(HasGreen(1));
  EXPECT_FALSE(HasGreen(0));
  F.List.Items()[1].Selected = true;
  F.List.RemoveFiles(true);
  EXPECT_FALSE(HasGreen(0));
}

// The scroll bar's arithmetic: pixels and positions, a press beside the
// thumb centres it under the pointer, a drag on it follows the pointer.
TEST(PlaylistView, ScrollBarArithmetic) {
  TRecordingHost Host(20, 110);
  TQXScrollBar Bar;
  Bar.SliderW = 10;
  Bar.SliderH = 10;
  Host.Place(Bar, TRect{0, 0, 10, 110});  // track of 100 pixels
  Bar.SetMax(10);
  int Changes = 0;
  Bar.OnChange = [&] { ++Changes; };
  Bar.SetPosition(4);
  EXPECT_EQ(Bar.ThumbPos(), 40);
  EXPECT_EQ(Changes, 1);
  Bar.SetPosition(4);
  EXPECT_EQ(Changes, 1);
  Bar.SetPosition(25);
  EXPECT_EQ(Bar.Position(), 10);
  Bar.SetMax(-3);
  EXPECT_EQ(Bar.Max(), 0);
  Bar.SetRange(10, 0);
  Bar.MouseDown(TQXMouseButton::Left, 0, 5, 65);  // beside the thumb
  EXPECT_EQ(Bar.ThumbPos(), 60);
  EXPECT_EQ(Bar.Position(), 6);
  EXPECT_EQ(Bar.ThumbState(), tsJumped);
  Bar.MouseMove(0, 5, 85);
  EXPECT_EQ(Bar.Position(), 8);
  Bar.MouseUp(TQXMouseButton::Left, 0, 5, 85);
  EXPECT_FALSE(Bar.Dragging());
  Bar.SetPercentage(50);
  EXPECT_EQ(Bar.Position(), 5);
}

// The top row and the focused entry come back from the settings file; a
// state that no longer fits the list is dropped.
TEST(PlaylistView, StateBetweenRuns) {
  qxtest::TTempDir Dir;
  const std::string File = Dir.File("settings.xml");
  TQXPlaylist List;
  Fill(List, Numbered(20));
  List.SetTopIndex(12);
  List.SetSelectedIndex(14);
  {
    TQXConfig Config(File, ConfigRoot);
    SavePlaylistViewState(List, Config);
  }
  TQXPlaylist Again;
  Fill(Again, Numbered(20));
  RestorePlaylistViewState(Again, TQXConfig(File, ConfigRoot));
  EXPECT_EQ(Again.TopIndex(), 12);
  EXPECT_EQ(Again.SelectedIndex(), 14);
  EXPECT_EQ(SelectedIndexes(Again), (std::vector<int>{14}));
  TQXPlaylist Shorter;
  Fill(Shorter, Numbered(5));
  RestorePlaylistViewState(Shorter, TQXConfig(File, ConfigRoot));
  EXPECT_EQ(Shorter.TopIndex(), 0);
  EXPECT_EQ(Shorter.SelectedIndex(), -1);
}

// The base skin places the list in its window with its colours, scroll bar
// and menu; the list survives a second load of the skin.
TEST(PlaylistView, DressedByTheSkin) {
  TQXPlayerWindows Windows;
  for (int Load = 0; Load < 2; ++Load) ASSERT_TRUE(Windows.Skin.LoadSkin("Base", "None", true));
  const TQXPlaylistView& View = Windows.PlaylistView;
  EXPECT_EQ(std::count(Windows.Playlist.Controls().begin(), Windows.Playlist.Controls().end(), &View), 1);
  EXPECT_EQ(View.BoundsRect(), (TRect{7, 16, 7 + 261, 16 + 66}));
  EXPECT_EQ(View.BackColor, Color32(0x30, 0x30, 0x40));
  EXPECT_EQ(View.TextCurrentColor, Color32(0x66, 0x99, 0xCC));
  EXPECT_EQ(View.PopupMenu, "Playlist");
  EXPECT_EQ(View.ScrollBarWidth, 11);
  EXPECT_FALSE(View.ScrollBar.Image.Empty());
  EXPECT_FALSE(View.DropImage.Empty());
  EXPECT_TRUE(View.AutoHideScrollBar);
  EXPECT_EQ(View.VisibleRows(), 4);
}

}  // namespace qx::test
