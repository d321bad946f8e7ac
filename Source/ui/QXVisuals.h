#pragma once
// The visual: a spectrum of 19 bars with falling peak marks, an oscilloscope
// line, or a frame animation driven by the audio level, analysed by
// TQXVisualizations from the samples being heard.
//
// The visual pulls its samples: while running it asks PCMSource for the
// samples at the playing position once every FrameIntervalMs on the
// window's animation clock, and draws nothing new between frames. When the
// player stops or pauses (SetRunning(false)) the bars and peaks fall to rest
// and then the visual leaves the clock, so an idle player costs nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "QXControls.h"
#include "QXVisualizations.h"

namespace qx {

enum TQXVisualMode : uint8_t { vmNone = 0, vmFFT = 1, vmWave = 2, vmCustom = 3 };

// Interleaved PCM as the audio filter hands it out.
struct TQXPCMBlock {
  const void* Buffer = nullptr;
  size_t Bytes = 0;
  bool IsFloat = false;
  int Channels = 0;
  int BitsPerSample = 0;
};
// Fills the block with the samples being heard; false when there are none.
using TQXPCMSource = std::function<bool(TQXPCMBlock&)>;

// Loader: bounds, LineColor, PeakColor, SetBarImage (file), SetAnimationImage
// (custom), then Reset(false). Owner: PCMSource (the audio filter's playing
// samples), SetRunning when playback starts, pauses or stops, Reset(false)
// after opening a media and Reset(true) on Close; OnClick to remember the mode.
class TQXVisuals : public TQXGraphicControl {
 public:
  static constexpr int BarCount = 19;
  static constexpr int AnimationFrames = 30;
  static constexpr int FrameIntervalMs = 40;  // 25 frames a second

  TQXVisuals();
  ~TQXVisuals() override;

  TQXVisualMode VisualMode() const { return FMode; }
  void SetVisualMode(TQXVisualMode Value);
  TColor32 LineColor = Color32(255, 255, 255);
  TColor32 PeakColor = Color32(0x80, 0x80, 0x80);
  // The bar picture (as tall as the control; a bar shows its lower part)
  // and the animation (30 frames stacked). An empty image releases it.
  void SetBarImage(TQXBitmap32 Value);
  void SetAnimationImage(TQXBitmap32 Value);
  const TQXBitmap32& BarImage() const { return FBarImage; }
  const TQXBitmap32& AnimationImage() const { return FAnimation; }

  TQXPCMSource PCMSource;
  bool Running() const { return FRunning; }
  // Playing (true), or paused and stopped (false).
  void SetRunning(bool Value);
  // Analyses one block now, by the mode, and shows the result.
  void Feed(const TQXPCMBlock& Block);
  // Clears the analyser; with ClearPeaks also every bar and peak.
  void Reset(bool ClearPeaks);
  std::function<void()> OnClick;

  TQXVisualizations& Analyser() { return FAnalyser; }
  const std::array<float, BarCount>& Levels() const { return FLevel; }
  const std::array<float, BarCount>& Peaks() const { return FPeak; }
  int BarWidth() const;
  int Frame() const { return FFrame; }

  void SetBounds(const TRect& Bounds) override;
  bool Focusable() const override { return true; }
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  bool KeyPress(int Key, uint8_t Shift) override { return ClickByKey(Key); }
  void Animate(int64_t NowMs) override;
  TRole AccessibleRole() const override { return TRole::Animation; }
  std::string AccessibleValue() const override;

 private:
  // One step of each mode from the analyser's numbers.
  void SpectrumStep(const TVisualBuffer& Data);
  void WaveformStep(const TVisualBuffer& Data, int Count);
  void CustomStep(const TVisualBuffer& Data, int Count);
  void PaintSpectrum(TQXBitmap32& Surface) const;
  void PaintWaveform(TQXBitmap32& Surface) const;
  void PaintAnimation(TQXBitmap32& Surface) const;
  // A click cycles the modes.
  void Clicked() override;
  void UpdateRange();
  // The clock runs while playing with a mode, or while bars still fall.
  void UpdateClock();
  bool AtRest() const;

  TQXVisualizations FAnalyser;
  TQXVisualMode FMode = vmFFT;
  TQXBitmap32 FBarImage, FAnimation;
  bool FRunning = false;
  int64_t FNextFrameMs = -1;
  std::array<float, BarCount> FLevel{}, FPeak{}, FHold{};
  std::array<int, BarCount> FBar{};       // height drawn per bar
  std::array<int, BarCount> FPeakMark{};  // height of each peak mark drawn
  std::vector<int> FWave;                 // empty: the flat line
  int FFrame = 0;
};

}  // namespace qx
