#include <gtest/gtest.h>

#include "ControlTestHost.h"
#include "QXPictureControls.h"

namespace qx::test {
namespace {

constexpr TColor32 Face = Color32(10, 20, 30);

// The volume picture of four: 3 at full volume, 2 from 67, 1 from 34.
TEST(PictureControls, VolumePictureSteps) {
  const std::pair<int, int> Cases[] = {{100, 3}, {99, 2}, {67, 2}, {66, 1}, {34, 1}, {33, 0}, {0, 0}, {150, 3}};
  for (const auto& [Volume, Number] : Cases) EXPECT_EQ(TQXBitmapChanger::VolumeNumber(Volume, 4), Number) << Volume;
}

// A state picture shows one of its stacked pictures, sizes itself to one,
// and ignores a number it does not have.
TEST(PictureControls, StatePictureShowsOneOfItsPictures) {
  TRecordingHost Host(40, 40, Face);
  TQXBitmapChanger State;
  State.Image = SolidSheet(9, 27, {{{0, 0, 9, 9}, Color32(255, 0, 0)}, {{0, 9, 9, 18}, Color32(0, 255, 0)},
                                   {{0, 18, 9, 27}, Color32(0, 0, 255)}});
  Host.Place(State, TRect{5, 5, 6, 6});
  State.SetTotal(3);
  EXPECT_EQ(State.BoundsRect(), (TRect{5, 5, 14, 14}));
  State.SetNumber(2);
  EXPECT_EQ(Host.Render(State).Pixel(9, 9), Color32(0, 0, 255));
  State.SetNumber(5);
  State.SetNumber(3);
  EXPECT_EQ(State.Number(), 2);
  EXPECT_EQ(Host.Render(State).Pixel(9, 9), Color32(0, 0, 255));
  EXPECT_EQ(Host.Render(State).Pixel(14, 9), Face);
  State.SetBounds(TRect{20, 20, 20, 20});  // a skin gives no size for it
  EXPECT_EQ(State.BoundsRect(), (TRect{20, 20, 29, 29}));
}

// The equaliser display puts value 0 at the top row and 200 at the bottom
// one: a flat curve at 0 dB lies on the middle row of a 17-pixel display.
TEST(PictureControls, EqualiserDisplayDrawsPreAmpAndBands) {
  constexpr TColor32 PreAmp = Color32(96, 104, 96), Bands = Color32(192, 176, 192);
  struct TCase {
    uint8_t PreAmpValue, BandValue;
    int PreAmpRow, BandRow;
  };
  const TCase Cases[] = {{100, 100, 8, 8}, {200, 0, 16, 0}, {0, 200, 0, 16}, {255, 255, 16, 16}};
  for (const TCase& C : Cases) {
    TRecordingHost Host(120, 30, Face);
    TQXGraphicEqualizer Eq;
    Eq.PreAMPColor = PreAmp;
    Eq.BandsColor = Bands;
    Host.Place(Eq, TRect{4, 2, 112, 19});
    Eq.PreAmp = C.PreAmpValue;
    Eq.Bands.fill(C.BandValue);
    Eq.Recompute();
    const TQXBitmap32 Shown = Host.Render(Eq);
    for (const int X : {4, 50, 111}) {
      EXPECT_EQ(Shown.Pixel(X, 2 + C.BandRow), Bands) << int(C.BandValue) << " x " << X;
      if (C.PreAmpRow != C.BandRow) {
        EXPECT_EQ(Shown.Pixel(X, 2 + C.PreAmpRow), PreAmp) << int(C.PreAmpValue);
      }
    }
    EXPECT_EQ(Shown.Pixel(112, 2 + C.BandRow), Face);  // nothing past the control
    EXPECT_EQ(Shown.Pixel(50, 2 + (C.BandRow == 8 ? 7 : 8)), Face);
  }
}

}  // namespace
}  // namespace qx::test
