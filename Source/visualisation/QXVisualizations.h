#pragma once
// TQXVisualizations: turns a block of interleaved PCM samples into display
// numbers, a magnitude spectrum (Spectrum) or a decimated waveform (Waveform,
// Custom), scaled into MinY..MaxY, and hands them to the caller's event.
//
// Samples are 8-bit unsigned, 16-, 24- or 32-bit signed, or 32-bit float;
// frame f, channel c is element f * Channels + c. Up to four channels are
// analysed. A call with no buffer, no bytes, no channels or an unknown width
// changes nothing and raises nothing. Used on one thread; nothing is
// allocated per call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "QXFastFourier.h"

namespace qx {

enum TWindowMode : uint8_t {
  wmRectangular, wmHanning, wmBartlett, wmHamming, wmGaussian, wmBlackman, wmBlackmanHarris
};

constexpr int VisualRows = 4;
constexpr int VisualRowLength = 8192;
using TVisualBuffer = std::array<std::array<int32_t, VisualRowLength>, VisualRows>;
using PVisualBuffer = const TVisualBuffer*;

class TQXVisualizations;
// NumSamples: entries written per row; Channels: rows written.
using TQXVisualNotifyEvent = std::function<void(TQXVisualizations& Sender, PVisualBuffer Data, int MinY, int MaxY,
                                                int NumSamples, int Channels)>;

// The window factor w(i) of a transform of length N.
double WindowFactor(TWindowMode Mode, int I, int N);

class TQXVisualizations {
 public:
  TQXVisualizations();

  int MinY() const { return FMinY; }
  void SetMinY(int Value) { FMinY = Value; }
  int MaxY() const { return FMaxY; }
  void SetMaxY(int Value) { FMaxY = Value; }
  // Most waveform points per call (held to the row length, 8192).
  int NumSamples() const { return FNumSamples; }
  void SetNumSamples(int Value) { FNumSamples = Value; }
  bool MixChannels() const { return FMixChannels; }
  void SetMixChannels(bool Value) { FMixChannels = Value; }
  TQXFFTSize FFTSize() const { return FFFT.FFTSize(); }
  void SetFFTSize(TQXFFTSize Value);
  // Pre-emphasis coefficient in hundredths.
  uint8_t PreEmphesis() const { return FPreEmphesis; }
  void SetPreEmphesis(uint8_t Value) { FPreEmphesis = Value; }
  bool PreEmphesisEnabled() const { return FPreEmphesisEnabled; }
  void SetPreEmphesisEnabled(bool Value) { FPreEmphesisEnabled = Value; }
  // Frame stride, 1..255 (0 is stored as 1).
  uint8_t SampleSkip() const { return FSampleSkip; }
  void SetSampleSkip(uint8_t Value) { FSampleSkip = Value == 0 ? 1 : Value; }
  TWindowMode WindowMode() const { return FWindowMode; }
  void SetWindowMode(TWindowMode Value);
  // Compress spectrum values with a square root.
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value) { FLogarithmic = Value; }

  TQXVisualNotifyEvent OnSpectrumData;
  TQXVisualNotifyEvent OnWaveformData;
  TQXVisualNotifyEvent OnCustomData;

  void Spectrum(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels, int BitsPerSample);
  void Waveform(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels, int BitsPerSample);
  void Custom(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels, int BitsPerSample);
  // Zeroes the whole result buffer.
  void Clear();

  const TVisualBuffer& Data() const { return FData; }

 private:
  struct TBlock;
  static bool MakeBlock(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels, int BitsPerSample,
                        TBlock& Block);
  void ComputeWaveform(const TBlock& Block, const TQXVisualNotifyEvent& Event);
  void TransformRow(const TBlock& Block, int Row, int Count);
  void ScaleSpectrumRow(int Row);
  void UpdateWindow();

  TQXFFT FFFT;
  TVisualBuffer FData{};
  std::array<float, TQXFFT::MaxSize> FWindow{};
  int FMinY = 0;
  int FMaxY = 100;
  int FNumSamples = 512;
  bool FMixChannels = true;
  uint8_t FPreEmphesis = 90;
  bool FPreEmphesisEnabled = true;
  uint8_t FSampleSkip = 1;
  TWindowMode FWindowMode = wmRectangular;
  bool FLogarithmic = true;
};

}  // namespace qx
