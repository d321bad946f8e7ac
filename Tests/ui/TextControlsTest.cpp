#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include "ControlTestHost.h"
#include "QXSkinResources.h"
#include "QXTextControls.h"

namespace qx::test {
namespace {

constexpr TColor32 Face = Color32(10, 20, 30);

// Characters find their cell in a text image: accented capitals without a
// cell of their own use their base letter, lower case is raised first, and
// what the grid lacks is blank (or '?' when Windows-1252 lacks it too).
TEST(TextControls, BitmapFontCellsOfCharacters) {
  const std::pair<const char*, int> Cases[] = {
      {"A", 0},   {"z", 25},  {"\"", 26}, {"@", 27},      {" ", 28}, {"0", 30}, {"9", 39},
      {".", 40},  {":", 41},  {"'", 45},  {"`", 45},      {"\xC2\xB4", 45},     {"#", 59},
      {"\xC3\x82", 60},       {"\xC3\xB6", 61},           {"\xC3\xA4", 62},     {"?", 63}, {"*", 64},
      {"\xC3\xA9", 4},        {"\xC3\xB1", 13},           {"~", 28}, {"\xE2\x82\xAC", 28}, {"\xE6\x97\xA5", 63},
  };
  for (const auto& [Text, Cell] : Cases) {
    const std::string Upper = UpperWindows1252(Text);
    ASSERT_EQ(Upper.size(), 1u) << Text;
    EXPECT_EQ(BitmapFontCell(uint8_t(Upper[0])), Cell) << Text;
  }
}

// With the base skin's text image (cells 5 × 6), "Hello 1" renders as seven
// cells, the space blank.
TEST(TextControls, BitmapTitleRendersOneCellPerCharacter) {
  TRecordingHost Host(200, 20, Face);
  TQXText Title;
  ASSERT_TRUE(LoadPNGFromResource(Title.Image, "_TEXT"));
  ASSERT_EQ(Title.Image.Width(), 150);
  Title.SetBitmapFont(true);
  Host.Place(Title, TRect{0, 0, 156, 6});
  Title.SetText("Hello 1");
  ASSERT_EQ(Title.Strip().Width(), 35);
  ASSERT_EQ(Title.Strip().Height(), 6);
  auto SameCell = [&](int StripCell, int Cell) {
    for (int Y = 0; Y < 6; ++Y)
      for (int X = 0; X < 5; ++X)
        if (Title.Strip().Pixel(StripCell * 5 + X, Y) != Title.Image.Pixel(Cell % 30 * 5 + X, Cell / 30 * 6 + Y))
          return false;
    return true;
  };
  EXPECT_TRUE(SameCell(0, 'H' - 'A'));
  EXPECT_TRUE(SameCell(4, 'O' - 'A'));
  EXPECT_TRUE(SameCell(5, 28));
  EXPECT_TRUE(SameCell(6, 31));
  EXPECT_EQ(Title.Offset(), (156 - 35) / 2);
}

// A title in a font whose every cell is solid white, 12 characters (60
// pixels) in a 30-pixel label.
void SetUpLongTitle(TRecordingHost& Host, TQXText& Title, const std::string& Text = "ABCDEFGHIJKL") {
  Title.Image = SolidSheet(150, 18, {{{0, 0, 150, 18}, Color32(255, 255, 255)}});
  Title.SetBitmapFont(true);
  Host.Place(Title, TRect{0, 0, 30, 6});
  Title.SetText(Text);
}

// A long title starts on its middle and can be dragged until either end of
// the text meets the label's edge, no further.
TEST(TextControls, LongTitleStartsCentredAndDragsToItsEnds) {
  TRecordingHost Host(64, 64, Face);
  TQXText Title;
  SetUpLongTitle(Host, Title);
  EXPECT_EQ(Title.Offset(), -15);
  Title.MouseDown(TQXMouseButton::Left, 0, 10, 3);
  EXPECT_EQ(Host.Captured, &Title);
  Title.MouseMove(0, 14, 3);
  EXPECT_EQ(Title.Offset(), -11);
  Title.MouseMove(0, 200, 3);
  EXPECT_EQ(Title.Offset(), 0);
  Title.MouseMove(0, -200, 3);
  EXPECT_EQ(Title.Offset(), -30);
  Title.MouseUp(TQXMouseButton::Left, 0, -200, 3);
  Title.MouseMove(0, 20, 3);
  EXPECT_EQ(Title.Offset(), -30);

  // The same when the title comes before the label has its place.
  TQXText Early;
  Early.Image = Title.Image;
  Early.SetBitmapFont(true);
  Early.SetText("ABCDEFGHIJKL");
  Host.Place(Early, TRect{0, 0, 30, 6});
  EXPECT_EQ(Early.Offset(), -15);
}

// The edges of a title wider than its label fade out over 6 pixels; a short
// title has no fade.
TEST(TextControls, LongTitleFadesAtItsEdges) {
  TRecordingHost Host(64, 64, Face);
  TQXText Title;
  SetUpLongTitle(Host, Title);
  const TQXBitmap32 Shown = Host.Render(Title);
  std::vector<int> Reds;
  for (int X = 0; X < 30; ++X) Reds.push_back(RedComponent(Shown.Pixel(X, 2)));
  for (int X = 0; X < 5; ++X) EXPECT_LT(Reds[X], Reds[X + 1]) << X;
  EXPECT_GT(Reds[0], 10);
  EXPECT_LT(Reds[0], 60);
  EXPECT_EQ(Reds[5], 255);
  EXPECT_EQ(Reds[15], 255);
  for (int X = 0; X < 6; ++X) EXPECT_EQ(Reds[29 - X], Reds[X]) << X;

  TQXText Short;
  SetUpLongTitle(Host, Short, "AB");
  EXPECT_EQ(Short.Offset(), 10);
  EXPECT_EQ(Host.Render(Short).Pixel(10, 2), Color32(255, 255, 255));
  EXPECT_EQ(Host.Render(Short).Pixel(9, 2), Face);
}

// With automatic scrolling a long title travels a pixel every two ticks,
// rests at each end and comes back; a short one never takes the clock.
TEST(TextControls, AutoScrollTravelsAndRestsAtTheEnds) {
  TRecordingHost Host(64, 64, Face);
  TQXText Title;
  SetUpLongTitle(Host, Title);
  Title.SetAutoScroll(true);
  EXPECT_TRUE(Host.IsAnimating(Title));
  Host.Tick(2 * TQXText::ScrollTicksPerPixel);
  EXPECT_EQ(Title.Offset(), -17);
  Host.Tick(13 * TQXText::ScrollTicksPerPixel);
  EXPECT_EQ(Title.Offset(), -30);
  Host.Tick(TQXText::ScrollPauseTicks);
  EXPECT_EQ(Title.Offset(), -30);
  Host.Tick(4 * TQXText::ScrollTicksPerPixel);
  EXPECT_GT(Title.Offset(), -30);

  Title.SetText("AB");
  EXPECT_FALSE(Host.IsAnimating(Title));
}

// A digit image of 13 cells, each solid in its own colour.
TQXBitmap32 Digits(int CellW, int H) {
  std::vector<TBlock> Cells;
  for (int K = 0; K < 13; ++K) Cells.push_back({{K * CellW, 0, (K + 1) * CellW, H}, Color32(uint8_t(K * 15 + 5), 100, 0)});
  return SolidSheet(13 * CellW, H, Cells);
}

// The cells a digit display shows, by the colour of each cell's first pixel
// (−1 for the background).
std::vector<int> CellsShown(const TQXBitmap32& Shown, int Width, int CellW) {
  std::vector<int> Cells;
  for (int X = 0; X + CellW <= Width; X += CellW) {
    const TColor32 P = Shown.Pixel(X, 1);
    Cells.push_back(P == Face ? -1 : (RedComponent(P) - 5) / 15);
  }
  return Cells;
}

// A click on the playback time switches to the remaining time at once, with
// the minus in the sign cell that a display wider than 8 cells keeps free.
TEST(TextControls, TimeDisplayClickTogglesRemainingTime) {
  TRecordingHost Host(100, 20, Face);
  TQXTime Time;
  Time.Image = Digits(9, 13);
  Time.SetBitmapFont(true);
  Time.SetTimeFormat("h:mm:ss");
  Host.Place(Time, TRect{0, 0, 73, 13});
  Time.SetTimes(10000, 65000);
  EXPECT_EQ(CellsShown(Host.Render(Time), 73, 9), (std::vector<int>{-1, 0, 10, 0, 0, 10, 1, 0}));
  int Toggles = 0;
  Time.OnToggle = [&] { ++Toggles; };
  Time.MouseDown(TQXMouseButton::Left, 0, 20, 5);
  Time.MouseUp(TQXMouseButton::Left, 0, 20, 5);
  EXPECT_TRUE(Time.Negative());
  EXPECT_EQ(Toggles, 1);
  EXPECT_EQ(CellsShown(Host.Render(Time), 73, 9), (std::vector<int>{11, 0, 10, 0, 1, 10, 0, 5}));
  EXPECT_EQ(Time.AccessibleValue(), "-0:01:05");
  EXPECT_TRUE(Time.KeyPress(Qt::Key_Space, 0));
  EXPECT_FALSE(Time.Negative());
  EXPECT_EQ(Time.AccessibleValue(), "0:00:10");

  // Exactly 8 cells wide: no sign cell, the digits start at the left.
  Time.SetBounds(TRect{0, 0, 72, 13});
  EXPECT_EQ(CellsShown(Host.Render(Time), 72, 9), (std::vector<int>{0, 10, 0, 0, 10, 1, 0, -1}));
}

// Texts in a system font stay inside their control; a static label too long
// for its control ends with an ellipsis rather than spilling.
TEST(TextControls, SystemFontTextStaysInsideTheControl) {
  TRecordingHost Host(120, 40, Face);
  TQXLabel Label;
  Label.Font.Color = Color32(0, 255, 0);
  Label.Font.Size = 10;
  Host.Place(Label, TRect{10, 10, 50, 30});
  Label.SetText("A static label much longer than forty pixels");
  const TQXBitmap32 Shown = Host.Render(Label);
  int Inside = 0, Outside = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 120; ++X) {
      const bool Lit = GreenComponent(Shown.Pixel(X, Y)) > 128;
      const bool In = X >= 10 && X < 50 && Y >= 10 && Y < 30;
      (In ? Inside : Outside) += Lit;
    }
  EXPECT_GT(Inside, 10);
  EXPECT_EQ(Outside, 0);

  TQXText Title;
  Title.BackColor = Color32(0, 0, 0);
  Title.Font.Color = Color32(255, 255, 255);
  Host.Place(Title, TRect{0, 0, 100, 16});
  Title.SetText("Title");
  ASSERT_FALSE(Title.Strip().Empty());
  EXPECT_EQ(Title.Strip().Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(Title.AccessibleName(), "Title");
}

// A title that would make a strip of unbounded size is cut.
TEST(TextControls, HugeTitleIsCut) {
  TRecordingHost Host(64, 64, Face);
  TQXText Title;
  SetUpLongTitle(Host, Title, std::string(100000, 'A'));
  EXPECT_EQ(Title.Text().size(), TQXText::MaxStripChars);
  EXPECT_EQ(Title.Strip().Width(), int(TQXText::MaxStripChars) * 5);
}

}  // namespace
}  // namespace qx::test
