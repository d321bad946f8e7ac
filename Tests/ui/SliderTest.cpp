#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include "ControlTestHost.h"
#include "QXControls.h"

namespace qx::test {
namespace {

constexpr TColor32 Track = Color32(40, 40, 40), Fill = Color32(0, 160, 0), Thumb = Color32(200, 0, 0),
                   PressedThumb = Color32(0, 0, 240), HotThumb = Color32(240, 240, 0);

// A horizontal 100 × 10 slider at (0, 0) with a 10 × 10 thumb, range 0..1000:
// the track, the fill below it, and the three thumbs right of them.
template <class TSlider>
void SetUpHorizontal(TRecordingHost& Host, TSlider& S, TQXSliderStyle Style) {
  S.Image = SolidSheet(130, 20, {{{0, 0, 100, 10}, Track}, {{0, 10, 100, 20}, Fill}, {{100, 0, 110, 10}, Thumb},
                                 {{110, 0, 120, 10}, PressedThumb}, {{120, 0, 130, 10}, HotThumb}});
  S.Style = Style;
  S.SliderW = S.SliderH = 10;
  S.NormalX = 100;
  S.PressedX = 110;
  S.HighlightedX = 120;
  S.SetMax(1000);
  Host.Place(S, TRect{0, 0, 100, 10});
}

// The equaliser's band slider: 15 × 49, vertical, a 9-pixel thumb, −100..100,
// snapping to its middle.
void SetUpBand(TRecordingHost& Host, TQXSlider& S) {
  S.Image = SolidSheet(30, 58, {{{0, 0, 15, 49}, Track}, {{0, 49, 15, 58}, Thumb}});
  S.Kind = skVertical;
  S.SliderW = 15;
  S.SliderH = 9;
  S.NormalY = S.PressedY = S.HighlightedY = 49;
  S.SetMin(-100);
  S.SetMax(100);
  S.CenterMiddle = true;
  Host.Place(S, TRect{0, 0, 15, 49});
}

// Dragging an equaliser band to within 2 pixels of the middle of its track
// (40 pixels: 49 minus the thumb) gives exactly 0; further out it does not,
// and beyond the ends the value stops at the range.
TEST(Slider, EqualiserBandSnapsToItsCentre) {
  const std::pair<int, int> Cases[] = {{18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0},
                                       {17, 15}, {23, -15}, {-30, 100}, {90, -100}};
  for (const auto& [ThumbTop, Position] : Cases) {
    TRecordingHost Host;
    TQXSlider S;
    SetUpBand(Host, S);
    S.SetPosition(100);
    S.MouseDown(TQXMouseButton::Left, 0, 7, 2);  // on the thumb, 2 below its top
    S.MouseMove(0, 7, ThumbTop + 2);
    S.MouseUp(TQXMouseButton::Left, 0, 7, ThumbTop + 2);
    EXPECT_EQ(S.Position(), Position) << "thumb top wanted at " << ThumbTop;
  }
}

// A vertical slider has its maximum at the top: the thumb sits where the
// position says, and is drawn there.
TEST(Slider, VerticalSliderHasItsMaximumAtTheTop) {
  const std::pair<int, int> Cases[] = {{100, 0}, {0, 20}, {-100, 40}, {150, 0}, {-150, 40}};
  for (const auto& [Position, ThumbTop] : Cases) {
    TRecordingHost Host;
    TQXSlider S;
    SetUpBand(Host, S);
    S.SetPosition(Position);
    EXPECT_EQ(S.ThumbPos(), ThumbTop) << Position;
    EXPECT_EQ(S.Position(), std::clamp(Position, -100, 100));
    const TQXBitmap32 Face = Host.Render(S);
    EXPECT_EQ(Face.Pixel(7, ThumbTop), Thumb);
    if (ThumbTop + 9 < 49) {
      EXPECT_EQ(Face.Pixel(7, ThumbTop + 9), Track);
    }
  }
}

// SetPercentage puts the thumb at that share of the track whatever the
// orientation, and Percentage reads it back.
TEST(Slider, PercentageIsTheShareOfTheTrack) {
  struct TCase {
    TQXSliderKind Kind;
    int Percent, Value, Position, ThumbPos;
  };
  const TCase Cases[] = {{skHorizontal, 50, 500, 500, 45},
                         {skVertical, 50, 500, 500, 45},
                         {skHorizontal, 25, 250, 250, 22},  // 22.5 pixels: ties go to even
                         {skVertical, 25, 750, 250, 68},
                         {skHorizontal, 140, 1000, 1000, 90}};
  for (const TCase& C : Cases) {
    TRecordingHost Host(100, 100);
    TQXSlider S;
    S.Kind = C.Kind;
    S.SliderW = S.SliderH = 10;
    S.SetMax(1000);
    Host.Place(S, TRect{0, 0, 100, 100});
    int Changes = 0;
    S.OnChange = [&] { ++Changes; };
    S.SetPercentage(C.Percent);
    EXPECT_EQ(S.Value(), C.Value) << C.Percent;
    EXPECT_EQ(S.Position(), C.Position) << C.Percent;
    EXPECT_EQ(S.ThumbPos(), C.ThumbPos) << C.Percent;
    EXPECT_EQ(S.Percentage(), std::min(C.Percent, 100));
    EXPECT_EQ(Changes, 1);
  }
}

// Dragging a seek slider moves only a half-transparent ghost of the thumb;
// the real thumb stays with the playback until the release, or follows the
// ghost while Shift is held.
TEST(Slider, SeekSliderDragsAGhostThumb) {
  TRecordingHost Host;
  TQXSliderBlend S;
  SetUpHorizontal(Host, S, ssComplex);
  S.SetPosition(0);
  S.MouseDown(TQXMouseButton::Left, 0, 50, 5);  // beside the thumb: the ghost jumps under the mouse
  EXPECT_EQ(S.ThumbPos(), 0);
  EXPECT_EQ(S.GhostPos(), 45);
  EXPECT_EQ(S.PositionEx(), 500);
  EXPECT_EQ(S.Position(), 0);
  const TQXBitmap32 Face = Host.Render(S);
  EXPECT_EQ(Face.Pixel(5, 5), Thumb);  // the real thumb, unpressed
  const TColor32 Ghost = Face.Pixel(50, 5);
  EXPECT_GT(BlueComponent(Ghost), 100);  // half track, half pressed thumb
  EXPECT_LT(BlueComponent(Ghost), 140);
  EXPECT_EQ(RedComponent(Ghost), GreenComponent(Ghost));

  S.MouseMove(0, 75, 5);
  EXPECT_EQ(S.GhostPos(), 70);
  EXPECT_EQ(S.ThumbPos(), 0);
  S.MouseMove(ssShift, 80, 5);
  EXPECT_EQ(S.ThumbPos(), S.GhostPos());
  EXPECT_EQ(S.Position(), S.PositionEx());
  S.MouseMove(0, 30, 5);
  EXPECT_EQ(S.ThumbPos(), 75);
  int Releases = 0;
  S.OnMouseUp = [&](TQXMouseButton, uint8_t, int, int) { ++Releases; };
  S.MouseUp(TQXMouseButton::Left, 0, 30, 5);
  EXPECT_EQ(S.ThumbPos(), 25);
  EXPECT_EQ(S.Position(), 278);
  EXPECT_EQ(Releases, 1);
  EXPECT_EQ(Host.Render(S).Pixel(30, 5), HotThumb);  // released over the thumb
}

// A rotator shows one of 23 frames stacked in its sheet: frame
// Trunc(p / 100 × 22) at p percent, and a drag upwards turns it up.
TEST(Slider, RotatorShowsTheFrameOfItsValue) {
  std::vector<TBlock> Frames;
  for (int K = 0; K < 23; ++K) Frames.push_back({{0, K * 20, 10, K * 20 + 20}, Color32(uint8_t(K * 10), 0, 0)});
  const std::pair<int, int> Cases[] = {{0, 0}, {4, 0}, {5, 1}, {50, 11}, {99, 21}, {100, 22}};
  for (const auto& [Percent, Frame] : Cases) {
    TRecordingHost Host;
    TQXSlider S;
    S.Image = SolidSheet(10, 23 * 20, Frames);
    S.Style = ssRotator;
    S.SetMax(100);
    Host.Place(S, TRect{0, 0, 10, 20});
    S.SetPercentage(Percent);
    EXPECT_EQ(S.ThumbPos(), Frame * 20) << Percent;
    EXPECT_EQ(Host.Render(S).Pixel(5, 10), Color32(uint8_t(Frame * 10), 0, 0)) << Percent;
  }
  TRecordingHost Host;
  TQXSlider S;
  S.Style = ssRotator;
  S.SetMax(100);
  Host.Place(S, TRect{0, 0, 10, 20});
  S.SetPosition(40);
  S.MouseDown(TQXMouseButton::Left, 0, 5, 15);
  S.MouseMove(0, 5, 5);
  EXPECT_EQ(S.Position(), 50);
  S.MouseMove(0, 5, -200);
  EXPECT_EQ(S.Position(), 100);
}

// A simple slider shows only the fill, up to the mouse while it is pressed;
// the player's updates do not fight the user's drag.
TEST(Slider, SimpleSliderFillsToTheMouse) {
  TRecordingHost Host;
  TQXSlider S;
  SetUpHorizontal(Host, S, ssSimple);
  S.SliderW = 0;
  S.MouseDown(TQXMouseButton::Left, 0, 30, 5);
  EXPECT_EQ(S.Position(), 300);
  S.SetPosition(900);
  EXPECT_EQ(S.Position(), 300);
  const TQXBitmap32 Face = Host.Render(S);
  EXPECT_EQ(Face.Pixel(29, 5), Fill);
  EXPECT_EQ(Face.Pixel(30, 5), Track);
  S.MouseUp(TQXMouseButton::Left, 0, 30, 5);
  S.SetPosition(900);
  EXPECT_EQ(S.Position(), 900);
}

// Arrow keys and the wheel step by a hundredth of the range, Page keys by a
// tenth, Home and End go to the ends; each step is announced like a release.
TEST(Slider, KeyboardAndWheelStepThePosition) {
  TRecordingHost Host;
  TQXSlider S;
  SetUpHorizontal(Host, S, ssMix);
  S.SetPosition(500);
  int Releases = 0;
  S.OnMouseUp = [&](TQXMouseButton, uint8_t, int, int) { ++Releases; };
  const std::pair<int, int> Keys[] = {{Qt::Key_Right, 510}, {Qt::Key_Down, 500}, {Qt::Key_PageUp, 600},
                                      {Qt::Key_End, 1000},  {Qt::Key_Up, 1000},  {Qt::Key_Home, 0}};
  for (const auto& [Key, Position] : Keys) {
    EXPECT_TRUE(S.KeyPress(Key, 0));
    EXPECT_EQ(S.Position(), Position) << Key;
  }
  EXPECT_EQ(Releases, 5);  // Up at the end changed nothing
  S.MouseWheel(3, 0);
  EXPECT_EQ(S.Position(), 30);
  EXPECT_FALSE(S.KeyPress(Qt::Key_A, 0));
  EXPECT_EQ(S.AccessibleValue(), "30");
}

constexpr TColor32 CapA = Color32(1, 1, 1), InnerA = Color32(2, 2, 2), CapB = Color32(3, 3, 3),
                   InnerB = Color32(4, 4, 4);

// The tiled seek slider: the passed tile's inner part before the thumb, the
// other one's after it, caps at both ends (ssComplex tiles one all along).
// Vertically the maximum is at the top, so tile A lies above the thumb.
TEST(Slider, TiledSeekSliderTilesPassedAndComingParts) {
  struct TCase {
    TQXSliderStyle Style;
    TQXSliderKind Kind;
    std::vector<std::pair<int, TColor32>> Pixels;  // along the track
  };
  const TCase Cases[] = {
      {ssMix, skHorizontal,
       {{0, CapB}, {1, CapB}, {5, InnerB}, {29, InnerB}, {35, Thumb}, {45, InnerA}, {57, InnerA}, {59, CapA}}},
      {ssComplex, skHorizontal, {{0, CapA}, {5, InnerA}, {29, InnerA}, {35, Thumb}, {45, InnerA}, {59, CapA}}},
      {ssMix, skVertical, {{0, CapA}, {5, InnerA}, {29, InnerA}, {35, Thumb}, {45, InnerB}, {57, InnerB}, {59, CapB}}},
  };
  for (const TCase& C : Cases) {
    const bool V = C.Kind == skVertical;
    // Blocks given along the track, turned for a vertical slider.
    auto Along = [V](int From, int To) { return V ? TRect{0, From, 10, To} : TRect{From, 0, To, 10}; };
    TRecordingHost Host(80, 80);
    TQXSliderBlendEx S;
    S.Image = SolidSheet(V ? 10 : 40, V ? 40 : 10, {{Along(0, 10), CapA}, {Along(2, 8), InnerA}, {Along(10, 20), CapB},
                                                    {Along(12, 18), InnerB}, {Along(20, 30), Thumb}});
    S.Style = C.Style;
    S.Kind = C.Kind;
    S.Border = 2;
    S.TileA = Along(0, 10);
    S.TileB = Along(10, 20);
    S.SliderW = S.SliderH = 10;
    (V ? S.NormalY : S.NormalX) = 20;
    S.SetMax(500);
    Host.Place(S, V ? TRect{0, 0, 10, 60} : TRect{0, 0, 60, 10});
    S.SetPosition(V ? 200 : 300);
    ASSERT_EQ(S.ThumbPos(), 30);
    const TQXBitmap32 Face = Host.Render(S);
    for (const auto& [At, Colour] : C.Pixels)
      EXPECT_EQ(V ? Face.Pixel(5, At) : Face.Pixel(At, 5), Colour) << "style " << int(C.Style) << " at " << At;
  }
}

// A tile with nothing between its caps is not tiled (and does not hang), and
// stretching the slider keeps its value.
TEST(Slider, TiledSeekSliderSurvivesEmptyTilesAndResizes) {
  TRecordingHost Host(200, 20);
  TQXSliderBlendEx S;
  S.Image = SolidSheet(10, 10, {{{0, 0, 4, 10}, CapA}});
  S.Border = 2;
  S.TileA = S.TileB = TRect{0, 0, 4, 10};
  S.SliderW = S.SliderH = 10;
  S.SetMax(1000);
  Host.Place(S, TRect{0, 0, 60, 10});
  S.SetPosition(500);
  Host.Render(S);
  S.SetBounds(TRect{0, 0, 160, 10});
  EXPECT_EQ(S.Position(), 500);
  EXPECT_EQ(S.ThumbPos(), 75);
}

}  // namespace
}  // namespace qx::test
