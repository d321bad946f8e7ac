/*
 * Turns blocks of sound into bars with falling peaks, a waveform line or one frame of an animation
 * picture. Animate takes a block from PCMSource and Feed passes it to FAnalyser, whose callbacks
 * run the step methods; these store what Paint later draws. Without a block, Reset runs the
 * current mode's step on cleared data, so bars sink instead of vanishing. The analyser's range
 * depends on mode and size, so UpdateRange has to follow a change of either.
 */
#include "QXVisuals.h"

#include <algorithm>
#include <cmath>

#include "QXPictureControls.h"

namespace qx {

namespace {

// The spectrum bins of each bar: bar i covers Bins[i] .. Bins[i + 1] − 1.
constexpr std::array<int, TQXVisuals::BarCount + 1> Bins{0,   2,   4,   9,   13,  18,  25,  30,  60,  90,
                                                          115, 130, 160, 200, 260, 300, 340, 400, 430, 512};
// The falls are in pixels per step. The hold grows by 0.3 a step and must pass 3.5, so a peak
// stays for 11 steps and begins to fall on the 12th.
constexpr float LevelFall = 2.5f;
constexpr float HoldStep = 0.3f;
constexpr float HoldTime = 3.5f;
constexpr float PeakFall = 1.25f;

int RoundEven(double V) { return int(std::nearbyint(V)); }

}  // namespace

TQXVisuals::TQXVisuals() {
  // The callbacks keep this, so the object has to stay at its address while they are set.
  FAnalyser.OnSpectrumData = [this](TQXVisualizations&, PVisualBuffer Data, int, int, int, int) {
    SpectrumStep(*Data);
  };
  FAnalyser.OnWaveformData = [this](TQXVisualizations&, PVisualBuffer Data, int, int, int Count, int) {
    WaveformStep(*Data, Count);
  };
  FAnalyser.OnCustomData = [this](TQXVisualizations&, PVisualBuffer Data, int, int, int Count, int) {
    CustomStep(*Data, Count);
  };
  UpdateRange();
}

TQXVisuals::~TQXVisuals() = default;

void TQXVisuals::SetVisualMode(TQXVisualMode Value) {
  FMode = Value;
  UpdateRange();
  Reset(false);
}

void TQXVisuals::SetBarImage(TQXBitmap32 Value) {
  FBarImage = std::move(Value);
  Invalidate();
}

void TQXVisuals::SetAnimationImage(TQXBitmap32 Value) {
  FAnimation = std::move(Value);
  Invalidate();
}

void TQXVisuals::SetBounds(const TRect& Bounds) {
  TQXGraphicControl::SetBounds(Bounds);
  UpdateRange();
}

void TQXVisuals::UpdateRange() {
  FAnalyser.SetMinY(0);
  // In vmCustom the values are frame numbers, in the other modes pixels of height. One sample is
  // asked for per pixel column, and at least one while the control has no width.
  FAnalyser.SetMaxY(FMode == vmCustom ? AnimationFrames - 1 : Height());
  FAnalyser.SetNumSamples(std::max(Width(), 1));
}

int TQXVisuals::BarWidth() const { return RoundEven(Width() / double(BarCount)); }

void TQXVisuals::SetRunning(bool Value) {
  FRunning = Value;
  FNextFrameMs = -1;
  UpdateClock();
}

bool TQXVisuals::AtRest() const {
  for (int I = 0; I < BarCount; ++I)
    if (FLevel[size_t(I)] > 0 || FPeak[size_t(I)] > 0) return false;
  return FWave.empty() && FFrame == 0;
}

void TQXVisuals::UpdateClock() {
  if ((FRunning && FMode != vmNone) || !AtRest()) StartAnimation();
  else StopAnimation();
}

void TQXVisuals::Animate(int64_t NowMs) {
  // SetRunning stores -1, which lets the next call through without waiting.
  if (FNextFrameMs >= 0 && NowMs < FNextFrameMs) return;
  // Half a tick early counts: a clock a little late must not skip a frame.
  FNextFrameMs = NowMs + FrameIntervalMs - AnimationTickMs / 2;
  TQXPCMBlock Block;
  // The order of the tests matters: PCMSource is asked for a block only while running with a mode
  // that shows something.
  if (FRunning && FMode != vmNone && PCMSource && PCMSource(Block)) Feed(Block);
  else Reset(false);
  UpdateClock();
}

void TQXVisuals::Feed(const TQXPCMBlock& B) {
  switch (FMode) {
    case vmFFT: FAnalyser.Spectrum(B.Buffer, B.Bytes, B.IsFloat, B.Channels, B.BitsPerSample); break;
    case vmWave: FAnalyser.Waveform(B.Buffer, B.Bytes, B.IsFloat, B.Channels, B.BitsPerSample); break;
    case vmCustom: FAnalyser.Custom(B.Buffer, B.Bytes, B.IsFloat, B.Channels, B.BitsPerSample); break;
    case vmNone: break;
  }
}

void TQXVisuals::Reset(bool ClearPeaks) {
  FAnalyser.Clear();
  // Without ClearPeaks the levels stay, and the spectrum step below lowers them by one step only.
  if (ClearPeaks) {
    FLevel = {};
    FPeak = {};
    FHold = {};
  }
  FWave.clear();
  FFrame = 0;
  switch (FMode) {
    case vmFFT: SpectrumStep(FAnalyser.Data()); break;
    case vmCustom: CustomStep(FAnalyser.Data(), Width()); break;
    default: Invalidate(); break;
  }
}

void TQXVisuals::SpectrumStep(const TVisualBuffer& Data) {
  const int H = Height();
  for (size_t I = 0; I < BarCount; ++I) {
    int V = 0;
    // A bar shows the strongest of its bins; bar 2, for example, looks at bins 4 to 8.
    for (int K = Bins[I]; K < Bins[I + 1]; ++K) V = std::max(V, Data[0][size_t(K)]);
    V = std::clamp(V, 0, std::max(H, 0));
    // A bar rises at once but falls slowly: from level 20 with a new value of 12 it goes to 17.5,
    // shown as 18, and then to 15.
    FLevel[I] -= LevelFall;
    if (V > FLevel[I]) FLevel[I] = float(V);
    else V = RoundEven(FLevel[I]);
    FBar[I] = V;
    FHold[I] += HoldStep;
    if (FHold[I] > HoldTime) FPeak[I] -= PeakFall;
    // Taken before the peak is raised below, so after a jump the mark reaches the new height one
    // step later. The limit H - 1 keeps its line inside the top row.
    FPeakMark[I] = std::clamp(RoundEven(FPeak[I]), 0, std::max(H - 1, 0));
    if (FLevel[I] >= FPeak[I]) {
      FPeak[I] = FLevel[I];
      FHold[I] = 0;
    }
  }
  Invalidate();
}

void TQXVisuals::WaveformStep(const TVisualBuffer& Data, int Count) {
  // One sample belongs to one pixel column, so no more than Width() of them are kept.
  FWave.assign(Data[0].begin(), Data[0].begin() + std::clamp(Count, 0, Width()));
  Invalidate();
}

void TQXVisuals::CustomStep(const TVisualBuffer& Data, int Count) {
  const int At = Width() / 2;
  // The sample at the middle column chooses the frame. The limits keep PaintAnimation inside the
  // picture, and frame 0 is used when there are too few samples.
  FFrame = At < Count ? std::clamp(Data[0][size_t(At)], 0, AnimationFrames - 1) : 0;
  Invalidate();
}

void TQXVisuals::Paint(TQXBitmap32& Surface, const TRect&) {
  switch (FMode) {
    case vmFFT: PaintSpectrum(Surface); break;
    case vmWave: PaintWaveform(Surface); break;
    case vmCustom: PaintAnimation(Surface); break;
    case vmNone: break;
  }
  PaintFocus(Surface);
}

void TQXVisuals::PaintSpectrum(TQXBitmap32& Surface) const {
  const int H = Height(), W = BarWidth();
  const TRect& B = BoundsRect();
  for (int I = 0; I < BarCount; ++I) {
    // A bar of 12 in a height of 50 starts at row 38, and its picture is cut from row 38 too, so
    // each row of the picture stays at its height while the bar moves.
    const int Top = H - FBar[size_t(I)];
    if (!FBarImage.Empty()) {
      DrawSprite(Surface, FBarImage, I * W, Top, TRect{0, Top, FBarImage.Width(), FBarImage.Height()});
    } else if (Top < H) {
      // A skin without a bar picture still shows its bars, in the line colour.
      Surface.FillRect(std::max(B.Left + I * W, B.Left), B.Top + Top, std::min(B.Left + (I + 1) * W - 1, B.Right),
                       B.Bottom, LineColor);
    }
    const int Row = B.Top + H - FPeakMark[size_t(I)] - 1;
    // With a bar width of 5, the first peak line covers columns 0 to 3 and leaves column 4 as a
    // gap.
    const int Right = std::min(B.Left + W * (I + 1) - 2, B.Right - 1);
    if (Row >= B.Top && Row < B.Bottom) Surface.HorzLine(B.Left + I * W, Row, Right, PeakColor);
  }
}

void TQXVisuals::PaintWaveform(TQXBitmap32& Surface) const {
  if (BoundsRect().Empty()) return;
  // The canvas counts from the control's corner, so B.Left and B.Top are not added here as they
  // are in PaintSpectrum.
  TQXLineCanvas Canvas(Surface, BoundsRect());
  TQXBitmap32& C = Canvas.Bitmap();
  if (FWave.empty()) {
    C.HorzLine(0, Height() / 2, Width() - 1, LineColor);
    return;
  }
  C.MoveTo(0, FWave[0]);
  for (size_t X = 1; X < FWave.size(); ++X) C.LineTo(int(X), FWave[X], LineColor);
}

void TQXVisuals::PaintAnimation(TQXBitmap32& Surface) const {
  // The frames lie below one another in equal heights: at 20 pixels each, frame 3 is cut from rows
  // 60 to 79.
  const int FrameH = FAnimation.Height() / AnimationFrames;
  DrawSprite(Surface, FAnimation, 0, 0, TRect{0, FFrame * FrameH, FAnimation.Width(), (FFrame + 1) * FrameH});
}

void TQXVisuals::Clicked() {
  switch (FMode) {
    case vmNone: FMode = vmFFT; break;
    case vmFFT: FMode = vmWave; break;
    // The animation is left out of the round when there is no picture for it.
    case vmWave: FMode = FAnimation.Empty() ? vmNone : vmCustom; break;
    case vmCustom: FMode = vmNone; break;
  }
  UpdateRange();
  Reset(false);
  UpdateClock();
  // Called last, so the handler already sees the new mode.
  if (OnClick) OnClick();
}

std::string TQXVisuals::AccessibleValue() const {
  switch (FMode) {
    case vmFFT: return "spectrum";
    case vmWave: return "oscilloscope";
    case vmCustom: return "animation";
    default: return "off";
  }
}

}  // namespace qx
