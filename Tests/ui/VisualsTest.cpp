#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ControlTestHost.h"
#include "QXVisuals.h"

namespace qx::test {
namespace {

constexpr TColor32 Face = Color32(10, 20, 30);
constexpr int SampleRate = 44100;

// Stereo 16-bit samples of a sine at the centre frequency of spectrum bin
// Bin (1024-point transform), or silence for amplitude 0.
std::vector<int16_t> Sine(int Bin, double Amplitude, int Frames = 4096) {
  std::vector<int16_t> Samples;
  const double Frequency = Bin * double(SampleRate) / 1024;
  for (int F = 0; F < Frames; ++F) {
    const auto V = int16_t(std::lround(Amplitude * std::sin(2 * M_PI * Frequency * F / SampleRate)));
    Samples.push_back(V);
    Samples.push_back(V);
  }
  return Samples;
}

TQXPCMBlock Block(const std::vector<int16_t>& Samples) {
  return TQXPCMBlock{Samples.data(), Samples.size() * 2, false, 2, 16};
}

// A sine at bin 20 raises bar 5 (bins 18..24) above every other; when the
// sound stops the bar falls 2.5 pixels per update while its peak mark holds
// for 11 updates and then falls 1.25 pixels per update.
TEST(Visuals, SpectrumBarsAndPeaksOfASine) {
  TRecordingHost Host(100, 120, Face);
  TQXVisuals V;
  Host.Place(V, TRect{0, 0, 76, 100});
  const auto Loud = Sine(20, 3000);
  V.Feed(Block(Loud));
  const auto& L = V.Levels();
  const int Loudest = int(std::max_element(L.begin(), L.end()) - L.begin());
  EXPECT_EQ(Loudest, 5);
  const float Top = L[5];
  ASSERT_GT(Top, 40);
  ASSERT_LT(Top, 100);
  EXPECT_EQ(V.Peaks()[5], Top);

  const auto Silence = Sine(20, 0);
  for (int Update = 1; Update <= 14; ++Update) {
    V.Feed(Block(Silence));
    EXPECT_FLOAT_EQ(V.Levels()[5], std::max(Top - 2.5f * Update, 0.0f)) << Update;
    const float Peak = Update < 12 ? Top : Top - 1.25f * float(Update - 11);
    EXPECT_FLOAT_EQ(V.Peaks()[5], Peak) << Update;
  }
  // Drawn: the bar in the line colour up to its level, the peak mark above it.
  const TQXBitmap32 Shown = Host.Render(V);
  const int Bar = V.BarWidth(), Level = int(std::nearbyint(V.Levels()[5]));
  EXPECT_EQ(Shown.Pixel(5 * Bar + 1, 99), V.LineColor);
  EXPECT_EQ(Shown.Pixel(5 * Bar + 1, 100 - Level - 1), Face);
  const int PeakRow = 100 - int(std::nearbyint(Top - 1.25f * 3)) - 1;
  EXPECT_EQ(Shown.Pixel(5 * Bar, PeakRow), V.PeakColor);
}

// In a 75-pixel visual the bars are 4 pixels apart and each peak mark is 3
// pixels wide; a bar picture shows its lower part up to the bar's level.
TEST(Visuals, BarGeometry) {
  TRecordingHost Host(100, 40, Face);
  TQXVisuals V;
  Host.Place(V, TRect{0, 0, 75, 15});
  V.Reset(true);
  EXPECT_EQ(V.BarWidth(), 4);
  const TQXBitmap32 Shown = Host.Render(V);
  EXPECT_EQ(Shown.Pixel(0, 14), V.PeakColor);
  EXPECT_EQ(Shown.Pixel(2, 14), V.PeakColor);
  EXPECT_EQ(Shown.Pixel(3, 14), Face);
  EXPECT_EQ(Shown.Pixel(4, 14), V.PeakColor);

  V.SetBarImage(SolidSheet(4, 15, {{{0, 0, 4, 15}, Color32(200, 100, 0)}}));
  V.Feed(Block(Sine(20, 3000)));
  const int Level = int(std::nearbyint(V.Levels()[5]));
  ASSERT_GT(Level, 2);
  const TQXBitmap32 Bars = Host.Render(V);
  EXPECT_EQ(Bars.Pixel(21, 13), Color32(200, 100, 0));
  EXPECT_EQ(Bars.Pixel(21, 15 - Level), Color32(200, 100, 0));
  EXPECT_NE(Bars.Pixel(21, 15 - Level - 1), Color32(200, 100, 0));
}

// A click cycles spectrum, waveform, the animation when the skin has one,
// nothing, and back.
TEST(Visuals, ClickCyclesTheModes) {
  for (const bool WithAnimation : {false, true}) {
    TRecordingHost Host;
    TQXVisuals V;
    Host.Place(V, TRect{0, 0, 30, 10});
    if (WithAnimation) V.SetAnimationImage(SolidSheet(30, 300, {}));
    std::vector<TQXVisualMode> Seen;
    V.OnClick = [&] { Seen.push_back(V.VisualMode()); };
    for (int I = 0; I < 4; ++I) {
      V.MouseDown(TQXMouseButton::Left, 0, 5, 5);
      V.MouseUp(TQXMouseButton::Left, 0, 5, 5);
    }
    const std::vector<TQXVisualMode> Expected =
        WithAnimation ? std::vector{vmWave, vmCustom, vmNone, vmFFT} : std::vector{vmWave, vmNone, vmFFT, vmWave};
    EXPECT_EQ(Seen, Expected) << WithAnimation;
  }
}

// The oscilloscope draws a line across the control in the line colour; the
// animation shows the frame the level picks.
TEST(Visuals, WaveformAndAnimationFrames) {
  TRecordingHost Host(80, 40, Face);
  TQXVisuals V;
  Host.Place(V, TRect{5, 5, 65, 25});
  V.SetVisualMode(vmWave);
  EXPECT_EQ(Host.Render(V).Pixel(30, 15), V.LineColor);  // at rest: the flat middle line
  V.Feed(Block(Sine(3, 20000)));
  const TQXBitmap32 Wave = Host.Render(V);
  int Lit = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 80; ++X)
      if (Wave.Pixel(X, Y) == V.LineColor) {
        EXPECT_TRUE(X >= 5 && X < 65 && Y >= 5 && Y < 25) << X << "," << Y;
        ++Lit;
      }
  EXPECT_GE(Lit, 55);

  std::vector<TBlock> Frames;
  for (int K = 0; K < 30; ++K) Frames.push_back({{0, K * 20, 60, K * 20 + 20}, Color32(uint8_t(K * 8), 50, 50)});
  V.SetAnimationImage(SolidSheet(60, 600, Frames));
  V.SetVisualMode(vmCustom);
  V.Feed(Block(Sine(3, 30000)));
  ASSERT_GE(V.Frame(), 0);
  ASSERT_LE(V.Frame(), 29);
  EXPECT_EQ(Host.Render(V).Pixel(10, 10), Color32(uint8_t(V.Frame() * 8), 50, 50));
}

// While playing the visual asks for samples every other tick (25 frames a
// second); after a stop its bars fall to rest and it leaves the clock, so
// an idle player paints nothing.
TEST(Visuals, UsesTheClockOnlyWhilePlayingOrFalling) {
  TRecordingHost Host(100, 40, Face);
  TQXVisuals V;
  Host.Place(V, TRect{0, 0, 75, 15});
  EXPECT_FALSE(Host.IsAnimating(V));
  const auto Loud = Sine(20, 3000);
  int Asked = 0;
  V.PCMSource = [&](TQXPCMBlock& B) {
    ++Asked;
    B = Block(Loud);
    return true;
  };
  V.SetRunning(true);
  EXPECT_TRUE(Host.IsAnimating(V));
  Host.Tick(50);  // one second
  EXPECT_EQ(Asked, 25);
  EXPECT_GT(V.Levels()[5], 0);

  V.SetRunning(false);
  int Ticks = 0;
  while (Host.IsAnimating(V) && Ticks < 500) Host.Tick(), ++Ticks;
  EXPECT_LT(Ticks, 100);
  EXPECT_EQ(Asked, 25);
  for (int I = 0; I < TQXVisuals::BarCount; ++I) EXPECT_EQ(V.Levels()[size_t(I)], 0);
  Host.Invalidated.clear();
  Host.Tick(100);
  EXPECT_TRUE(Host.Invalidated.empty());

  // Playing without samples (a video without sound) shows the bars at rest.
  V.PCMSource = [](TQXPCMBlock&) { return false; };
  V.SetRunning(true);
  Host.Tick(10);
  EXPECT_EQ(V.Levels()[5], 0);
}

}  // namespace
}  // namespace qx::test
