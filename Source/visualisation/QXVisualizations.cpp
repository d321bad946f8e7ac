/*
 * Turns raw sample bytes into rows of scaled display integers. Spectrum, Waveform and Custom first
 * have MakeBlock check the arguments and describe the buffer as a TBlock, whose accessors bring
 * every sample format to a common level. Spectrum then runs TransformRow and ScaleSpectrumRow for
 * each row, while the other two share ComputeWaveform. Results are written in place into FData, so
 * a handler sees the member buffer and the next call overwrites it. FWindow must match the
 * transform length and window mode, hence the setters for both rebuild it.
 */
#include "QXVisualizations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qx {

namespace {

// Scale factor G of the spectrum by transform length, fts2..fts8192.
constexpr double kSpectrumGain[] = {11, 10, 9, 8, 7, 6, 5, 4, 3.2, 2.4, 1.5, 1.2, 1};

// Nearest integer, ties to even, held to the 32-bit range (NaN gives 0), so
// that wild float samples or display ranges cannot overflow.
int32_t RoundToInt32(double value) {
  // Tested first because std::clamp lets NaN through, and casting NaN to an integer is undefined.
  if (!(value == value)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  // A double holds both limits exactly, so the cast stays in range: 3e9 gives 2147483647, 2.5
  // gives 2.
  return static_cast<int32_t>(std::nearbyint(std::clamp(value, low, high)));
}

}  // namespace

// One call's samples: element (frame, channel) as the format's raw value.
struct TQXVisualizations::TBlock {
  // Borrowed from the caller, not copied, so a block must not outlive the call it was made for.
  const uint8_t* Bytes;
  int Width;     // bytes per sample
  int Channels;  // in the buffer
  int Analysed;  // min(Channels, 4)
  size_t Frames;
  // Counts only together with Width 4; narrower samples are read as integers even when it is set.
  bool IsFloat;

  const uint8_t* At(size_t frame, int channel) const {
    // With 2 bytes per sample and 2 channels, frame 3, channel 1 starts at byte (3 * 2 + 1) * 2 =
    // 14. Nothing checks bounds here, so callers must keep frame below Frames.
    return Bytes + (frame * static_cast<size_t>(Channels) + static_cast<size_t>(channel)) * static_cast<size_t>(Width);
  }

  // The integer a sample holds: 8-bit unsigned, the others signed.
  int32_t Integer(size_t frame, int channel) const {
    const uint8_t* p = At(frame, channel);
    switch (Width) {
      case 1: return *p;
      case 2: {
        int16_t s;
        // Copied bytewise because the caller's buffer need not be aligned for the sample type.
        std::memcpy(&s, p, 2);
        return s;
      }
      // Little-endian bytes are moved to the top of the word so that the sample's sign bit becomes
      // bit 31; the signed shift back then extends it. FF FF FF becomes 0xFFFFFF00, then -1.
      case 3: return static_cast<int32_t>((uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16) << 8) >> 8;
      default: {
        int32_t s;
        std::memcpy(&s, p, 4);
        return s;
      }
    }
  }

  float Float(size_t frame, int channel) const {
    float x;
    std::memcpy(&x, At(frame, channel), 4);
    return x;
  }

  // The transform's input value: a 16-bit range signed level.
  int32_t SpectrumValue(size_t frame, int channel) const {
    if (IsFloat && Width == 4) return RoundToInt32(double(Float(frame, channel)) * 32767.0);
    const int32_t s = Integer(frame, channel);
    switch (Width) {
      // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      case 1: return (s - 128) * 256;
      case 2: return s;
      case 3: return s / 256;
      default: return s / 65536;
    }
  }

  // The waveform's value: an unsigned 16-bit level, silence at 32768.
  int32_t WaveformValue(size_t frame, int channel) const {
    int64_t u;
    if (IsFloat && Width == 4) {
      // -1.0 gives 0, silence 32768 and +1.0 gives 65536, which the clamp below brings to 65535.
      u = RoundToInt32(double(Float(frame, channel)) * 32768.0 + 32768.0);
    } else {
      const int32_t s = Integer(frame, channel);
      switch (Width) {
        case 1: u = s * 256; break;
        case 2: u = s + 32768; break;
        case 3: u = s / 256 + 32768; break;
        default: u = s / 65536 + 32768;
      }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(u, 0, 65535));
  }
};

double WindowFactor(TWindowMode mode, int i, int n) {
  const double x = 2.0 * M_PI * i / n;
  switch (mode) {
    case wmHanning: return 0.5 - 0.5 * std::cos(x);
    // Rises and falls in a straight line between zeros at both ends: n = 4 gives 0, 2/3, 2/3, 0.
    case wmBartlett: return i < n / 2 ? 2.0 * i / (n - 1) : 2.0 - 2.0 * i / (n - 1);
    case wmHamming: return 0.54 - 0.46 * std::cos(x);
    // The exponent is 0 at i = n / 2, giving 1, and -5 at i = 0, giving about 0.0067.
    case wmGaussian: return std::exp(-5.0 * double(2 * i - n) * double(2 * i - n) / (double(n) * n));
    case wmBlackman: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    case wmBlackmanHarris: {
      // The half-step offset makes the window symmetric: i and n - 1 - i get angles that add up to
      // 2 pi, hence equal cosines.
      const double h = 2.0 * M_PI * (i + 0.5) / n;
      return 0.35875 - 0.48829 * std::cos(h) + 0.14128 * std::cos(2 * h) - 0.01168 * std::cos(3 * h);
    }
    case wmRectangular:
    default: return 1.0;
  }
}

// The length must be set before UpdateWindow, which reads it back from FFFT.
TQXVisualizations::TQXVisualizations() {
  FFFT.SetScale(false);
  FFFT.SetReOrder(true);
  FFFT.SetFFTSize(fts1024);
  UpdateWindow();
}

void TQXVisualizations::SetFFTSize(TQXFFTSize Value) {
  FFFT.SetFFTSize(Value);
  UpdateWindow();
}

void TQXVisualizations::SetWindowMode(TWindowMode Value) {
  FWindowMode = Value;
  UpdateWindow();
}

void TQXVisualizations::UpdateWindow() {
  const int n = FFFT.FFTSizeInt();
  // Only the first n entries are refreshed; older ones beyond them are harmless because
  // TransformRow also stops at n.
  for (int i = 0; i < n; ++i) FWindow[i] = static_cast<float>(WindowFactor(FWindowMode, i, n));
}

void TQXVisualizations::Clear() { FData = {}; }

// Row number Row of the result: the magnitudes of the first N/2 bins of the
// windowed, pre-emphasised block (one channel, or the channels' mean).
void TQXVisualizations::TransformRow(const TBlock& block, int row, int count) {
  const int n = FFFT.FFTSizeInt();
  const size_t stride = FSampleSkip;
  TComplex32* data = FFFT.Data();
  FFFT.Clear();
  for (int j = 0; j < count; ++j) {
    const size_t frame = static_cast<size_t>(j) * stride;
    int64_t value = 0;
    if (FMixChannels) {
      for (int c = 0; c < block.Analysed; ++c) value += block.SpectrumValue(frame, c);
      value /= block.Analysed;
    } else {
      value = block.SpectrumValue(frame, row);
    }
    data[j].Re = static_cast<float>(value);
  }
  // Windowing comes before pre-emphasis, and swapping the two would change the spectrum.
  for (int i = 0; i < n; ++i) data[i].Re *= FWindow[i];
  if (FPreEmphesisEnabled) {
    // The default 90 gives 0.9, so under a rectangular window a steady 1000 drops to 100, except
    // at entry 0, which has no predecessor and stays.
    const float alpha = FPreEmphesis / 100.0f;
    for (int i = n - 1; i >= 1; --i) data[i].Re -= alpha * data[i - 1].Re;  // top down: each uses the old value
  }
  FFFT.Forward();
  // The input is real, so the upper half of the spectrum only mirrors the lower. Squaring in
  // double keeps large float values from overflowing.
  for (int k = 0; k < n / 2; ++k)
    FData[row][k] = RoundToInt32(std::sqrt(double(data[k].Re) * data[k].Re + double(data[k].Im) * data[k].Im));
}

// Works in place on the magnitudes TransformRow left, so it must run exactly once after each
// transform.
void TQXVisualizations::ScaleSpectrumRow(int row) {
  const double gain = kSpectrumGain[FFFT.FFTSize()];
  const double range = double(FMaxY) - double(FMinY);
  for (int k = 0; k < FFFT.FFTSizeInt() / 2; ++k) {
    // Scaled magnitudes up to 50000 count as nothing and show as FMinY; 700000 above that floor
    // corresponds to FMaxY.
    double y = std::max(FData[row][k] * gain - 50000.0, 0.0);
    y = range * y / 700000.0;
    // Keeps 0 and the full range where they are and lifts what lies between. For 0..100 and gain
    // 1, magnitude 225000 gives 175000, then 25, then sqrt(100 * 25) = 50.
    if (FLogarithmic) y = std::sqrt(range * y);
    FData[row][k] = RoundToInt32(FMinY + y);
  }
}

bool TQXVisualizations::MakeBlock(const void* buffer, size_t byteCount, bool isFloat, int channels,
                                  int bitsPerSample, TBlock& block) {
  if (!buffer || byteCount == 0 || channels <= 0) return false;
  if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32) return false;
  const int width = bitsPerSample / 8;
  // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames. Channels keeps
  // the full count for addressing, while Analysed is capped at the rows FData has.
  const size_t frames = byteCount / static_cast<size_t>(width) / static_cast<size_t>(channels);
  block = {static_cast<const uint8_t*>(buffer), width, channels, std::min(channels, VisualRows), frames, isFloat};
  return true;
}

void TQXVisualizations::Spectrum(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels,
                                 int BitsPerSample) {
  TBlock block;
  if (!MakeBlock(Buffer, ByteCount, IsFloat, Channels, BitsPerSample, block)) return;
  const int count = static_cast<int>(std::min<size_t>(block.Frames / (FSampleSkip + 1u), FFFT.FFTSizeInt() / 2));
  const int rows = FMixChannels ? 1 : block.Analysed;
  for (int row = 0; row < rows; ++row) {
    TransformRow(block, row, count);
    ScaleSpectrumRow(row);
  }
  // An unset std::function would throw when called, hence the test.
  if (OnSpectrumData) OnSpectrumData(*this, &FData, FMinY, FMaxY, count, rows);
}

// Each point is the mean level of stride consecutive frames, taken over one channel or, when
// mixing, over all analysed ones.
void TQXVisualizations::ComputeWaveform(const TBlock& block, const TQXVisualNotifyEvent& event) {
  const size_t stride = FSampleSkip;
  // A negative FNumSamples has to become 0 before the cast, or it would turn into a huge size_t;
  // the upper bound keeps j inside a row.
  const size_t limit = static_cast<size_t>(std::clamp(FNumSamples, 0, VisualRowLength));
  // Only full groups of frames count: 1000 frames at stride 3 give 333 points.
  const int count = static_cast<int>(std::min(block.Frames / stride, limit));
  const int rows = FMixChannels ? 1 : block.Analysed;
  // Widened first, since the difference of two ints may not fit in an int.
  const int64_t range = int64_t{FMaxY} - FMinY;
  for (int row = 0; row < rows; ++row) {
    const int first = FMixChannels ? 0 : row, last = FMixChannels ? block.Analysed : row + 1;
    for (int j = 0; j < count; ++j) {
      int64_t sum = 0;
      for (size_t f = static_cast<size_t>(j) * stride; f < (static_cast<size_t>(j) + 1) * stride; ++f)
        for (int c = first; c < last; ++c) sum += block.WaveformValue(f, c);
      const int64_t level = std::clamp<int64_t>(sum / (static_cast<int64_t>(stride) * (last - first)), 0, 65535);
      // With 0..100, silence (32768) gives 50 and the top level 65535 gives 99, as the division
      // truncates.
      FData[row][j] = static_cast<int32_t>(std::clamp<int64_t>(FMinY + level * range / 65536, INT32_MIN, INT32_MAX));
    }
  }
  if (event) event(*this, &FData, FMinY, FMaxY, count, rows);
}

void TQXVisualizations::Waveform(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels,
                                 int BitsPerSample) {
  TBlock block;
  if (MakeBlock(Buffer, ByteCount, IsFloat, Channels, BitsPerSample, block)) ComputeWaveform(block, OnWaveformData);
}

void TQXVisualizations::Custom(const void* Buffer, size_t ByteCount, bool IsFloat, int Channels, int BitsPerSample) {
  TBlock block;
  // Differs from Waveform only in the event raised; both fill the same rows of FData.
  if (MakeBlock(Buffer, ByteCount, IsFloat, Channels, BitsPerSample, block)) ComputeWaveform(block, OnCustomData);
}

}  // namespace qx
