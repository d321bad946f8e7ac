// The base skin's main window composed from its background and its controls
// (buttons, sliders, state pictures, time displays, bitmap-font labels and the
// visual fed with music-like PCM), and the visual alone as it runs in the
// player: 25 analysed and painted frames a second, reported as the share of
// one core it takes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "QXControls.h"
#include "QXPictureControls.h"
#include "QXSkinReader.h"
#include "QXSkinSource.h"
#include "QXTextControls.h"
#include "QXVisuals.h"

namespace {

using namespace qx;

// 16384 stereo 16-bit frames (what the audio filter hands out): a few tones
// and some noise.
const std::vector<int16_t>& Music() {
  static const std::vector<int16_t> Samples = [] {
    std::vector<int16_t> S;
    std::mt19937 Rng(7);
    std::uniform_real_distribution<double> Noise(-1500, 1500);
    for (int F = 0; F < 16384; ++F) {
      const double T = F / 44100.0;
      const double V = 6000 * std::sin(2 * M_PI * 110 * T) + 3000 * std::sin(2 * M_PI * 880 * T) +
                       1500 * std::sin(2 * M_PI * 5000 * T) + Noise(Rng);
      S.push_back(int16_t(V));
      S.push_back(int16_t(V * 0.8));
    }
    return S;
  }();
  return Samples;
}

TQXPCMBlock MusicBlock() { return TQXPCMBlock{Music().data(), Music().size() * 2, false, 2, 16}; }

// A host that only collects nothing: the benchmark composes whole frames.
class TFrameHost : public IQXControlHost {
 public:
  explicit TFrameHost(TQXBitmap32 Face) : FFace(std::move(Face)) {}
  const TQXBitmap32& Background() const override { return FFace; }
  void Invalidate(const TRect&) override {}
  void StartAnimation(TQXGraphicControl*) override {}
  void StopAnimation(TQXGraphicControl*) override {}
  void CaptureMouse(TQXGraphicControl*) override {}
  void ReleaseMouse(TQXGraphicControl*) override {}
  void PopupMenu(const std::string&, int, int) override {}
  void SetCursor(TQXCursor) override {}

 private:
  TQXBitmap32 FFace;
};

TRect Bounds(const TSkinControl& C) { return TRect{C.X, C.Y, C.X + C.W, C.Y + C.H}; }

template <class T>
void Thumbs(T& S, const TSkinControl& C) {
  S.NormalX = C.NormalX, S.NormalY = C.NormalY, S.PressedX = C.PressedX, S.PressedY = C.PressedY;
  S.HighlightedX = C.HighlightedX, S.HighlightedY = C.HighlightedY;
}

// The controls of the base skin's main window, roughly as the loader makes
// them (enough to paint every kind the window holds).
std::vector<std::unique_ptr<TQXGraphicControl>> MainControls(const TSkinLocation& Where, const TSkinWindow& Main,
                                                             TQXVisuals*& Visual) {
  std::vector<std::unique_ptr<TQXGraphicControl>> Controls;
  for (const TSkinControl& C : Main.Controls) {
    std::unique_ptr<TQXGraphicControl> Made;
    using K = TSkinControlKind;
    switch (C.Kind) {
      case K::Button: {
        auto B = std::make_unique<TQXButton>();
        Thumbs(*B, C);
        Made = std::move(B);
        break;
      }
      case K::SeekSlider:
      case K::VolumeSlider: {
        auto S = std::make_unique<TQXSliderBlend>();
        Thumbs(*S, C);
        S->SliderW = int16_t(C.ButtonW), S->SliderH = int16_t(C.ButtonH);
        S->Style = TQXSliderStyle(C.Style);
        S->SetMax(1000);
        Made = std::move(S);
        break;
      }
      case K::PlaybackState:
      case K::AudioModeState: Made = std::make_unique<TQXBitmapChanger>(); break;
      case K::TimeDisplay:
      case K::DurationDisplay: {
        auto T = std::make_unique<TQXTime>();
        T->SetBitmapFont(true);
        T->SetTime(3723000);
        Made = std::move(T);
        break;
      }
      case K::TitleLabel:
      case K::InfoLabel: {
        auto L = std::make_unique<TQXText>();
        L->SetBitmapFont(true);
        Made = std::move(L);
        break;
      }
      case K::Visual: {
        auto V = std::make_unique<TQXVisuals>();
        Visual = V.get();
        Made = std::move(V);
        break;
      }
      default: continue;
    }
    std::string Error;
    TQXBitmap32 Image;
    if (!C.File.empty() && LoadSkinImage(Where, C.File, Image, Error)) {
      if (C.Kind == TSkinControlKind::Visual) Visual->SetBarImage(Image);
      else Made->Image = std::move(Image);
    }
    Made->SetBounds(Bounds(C));
    if (auto* State = dynamic_cast<TQXBitmapChanger*>(Made.get())) State->SetTotal(3);
    if (auto* Label = dynamic_cast<TQXText*>(Made.get())) Label->SetText("Quavix3 - a rather long title that scrolls");
    Controls.push_back(std::move(Made));
  }
  return Controls;
}

void BM_MainWindowFrameWithVisual(benchmark::State& State) {
  const TSkinLocation Where = LocateSkin("Base", true);
  const TSkinDescription Skin = ReadSkinDescription(OpenSkin(Where).Xml);
  const TSkinWindow& Main = *Skin.Window(TSkinWindowId::Main);
  TQXBitmap32 Face;
  std::string Error;
  LoadSkinImage(Where, Main.File, Face, Error);
  TFrameHost Host(Face);
  TQXVisuals* Visual = nullptr;
  auto Controls = MainControls(Where, Main, Visual);
  for (auto& C : Controls) C->SetHost(&Host);
  TQXBitmap32 Surface = Face;
  const TRect Whole{0, 0, Face.Width(), Face.Height()};
  for (auto _ : State) {
    if (Visual) Visual->Feed(MusicBlock());
    Face.CopyTo(Surface, 0, 0, Whole);
    for (auto& C : Controls) C->Paint(Surface, Whole);
    benchmark::DoNotOptimize(Surface.Bits());
  }
  State.counters["controls"] = double(Controls.size());
}
BENCHMARK(BM_MainWindowFrameWithVisual)->Unit(benchmark::kMicrosecond);

double ThreadCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + T.tv_nsec / 1e9;
}

// Ten seconds of the visual at 25 frames a second: analyse the playing
// samples, recompose its rectangle from the background, paint it. The
// counter is the processor time this takes as a share of the ten seconds,
// so a busy machine does not inflate it.
void BM_VisualTenSecondsAt25Fps(benchmark::State& State) {
  TQXBitmap32 Face(275, 116);
  Face.Clear(Color32(0, 0, 0));
  TFrameHost Host(Face);
  TQXVisuals Visual;
  Visual.SetHost(&Host);
  Visual.SetBounds(TRect{15, 48, 90, 63});
  Visual.SetVisualMode(TQXVisualMode(State.range(0)));
  TQXBitmap32 Surface = Face;
  const TRect Area = Visual.BoundsRect();
  double Seconds = 0;
  for (auto _ : State) {
    const double Start = ThreadCpuSeconds();
    for (int Frame = 0; Frame < 250; ++Frame) {
      Visual.Feed(MusicBlock());
      Face.CopyTo(Surface, Area.Left, Area.Top, Area);
      Visual.Paint(Surface, Area);
    }
    Seconds += ThreadCpuSeconds() - Start;
    benchmark::DoNotOptimize(Surface.Bits());
  }
  State.counters["core_percent"] = Seconds / double(State.iterations()) / 10.0 * 100.0;
}
BENCHMARK(BM_VisualTenSecondsAt25Fps)->Arg(vmFFT)->Arg(vmWave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
