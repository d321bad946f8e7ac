#include "QXAudioFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// Clamps to [Low, High] and rounds half to even (the processor's default mode).
inline int32_t RoundClamped(float y, float low, float high) {
  return static_cast<int32_t>(std::lrint(std::clamp(y, low, high)));
}

template <class T>
T ReadRaw(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
void WriteRaw(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// The integer sample formats: the signed value a sample holds (Get, Put) and
// its range.
struct TUnsigned8Raw {
  static constexpr size_t Bytes = 1;
  static constexpr int32_t Min = -128, Max = 127;
  static int32_t Get(const uint8_t* p) { return int32_t{*p} - 128; }
  static void Put(uint8_t* p, int32_t s) { *p = static_cast<uint8_t>(s + 128); }
};

struct TSigned16Raw {
  static constexpr size_t Bytes = 2;
  static constexpr int32_t Min = -32768, Max = 32767;
  static int32_t Get(const uint8_t* p) { return ReadRaw<int16_t>(p); }
  static void Put(uint8_t* p, int32_t s) { WriteRaw(p, static_cast<int16_t>(s)); }
};

struct TSigned24Raw {
  static constexpr size_t Bytes = 3;
  static constexpr int32_t Min = -8388608, Max = 8388607;
  static int32_t Get(const uint8_t* p) {
    const uint32_t u = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    return static_cast<int32_t>(u << 8) >> 8;  // sign-extends bit 23
  }
  static void Put(uint8_t* p, int32_t s) {
    p[0] = static_cast<uint8_t>(s);
    p[1] = static_cast<uint8_t>(s >> 8);
    p[2] = static_cast<uint8_t>(s >> 16);
  }
};

// The full negative value is left out, as the pre-amplifier always has.
struct TSigned32Raw {
  static constexpr size_t Bytes = 4;
  static constexpr int32_t Min = -2147483647, Max = 2147483647;
  static int32_t Get(const uint8_t* p) { return ReadRaw<int32_t>(p); }
  static void Put(uint8_t* p, int32_t s) { WriteRaw(p, s); }
};

// An integer format as the equaliser (Load, Store) and the pre-amplifier
// (Amplify: toward zero, clamped) see it.
template <class TRaw>
struct TInteger : TRaw {
  static float Load(const uint8_t* p) { return static_cast<float>(TRaw::Get(p)); }
  static void Store(uint8_t* p, float y) {
    TRaw::Put(p, RoundClamped(y, static_cast<float>(TRaw::Min), static_cast<float>(TRaw::Max)));
  }
  static void Amplify(uint8_t* p, uint32_t level) {
    const int64_t scaled = int64_t{TRaw::Get(p)} * level / PreAmpUnity;
    TRaw::Put(p, static_cast<int32_t>(std::clamp<int64_t>(scaled, TRaw::Min, TRaw::Max)));
  }
};

using TUnsigned8 = TInteger<TUnsigned8Raw>;
using TSigned16 = TInteger<TSigned16Raw>;
using TSigned24 = TInteger<TSigned24Raw>;

// 32-bit integers enter the equaliser scaled down to the 16-bit range and are
// scaled back before rounding, so they keep the float's full precision.
struct TSigned32 : TInteger<TSigned32Raw> {
  static float Load(const uint8_t* p) { return static_cast<float>(Get(p)) * (1.0f / 32768.0f); }
  static void Store(uint8_t* p, float y) {
    const double scaled = std::clamp(static_cast<double>(y) * 32768.0, double{Min}, double{Max});
    Put(p, static_cast<int32_t>(std::llrint(scaled)));
  }
};

struct TFloat32 {
  static constexpr size_t Bytes = 4;
  static float Load(const uint8_t* p) { return ReadRaw<float>(p); }
  static void Store(uint8_t* p, float y) { WriteRaw(p, y); }
};

template <class TFormat>
void AmplifySamples(uint8_t* buffer, size_t samples, uint32_t level) {
  for (size_t i = 0; i < samples; ++i) TFormat::Amplify(buffer + i * TFormat::Bytes, level);
}

void AmplifyFloats(uint8_t* buffer, size_t samples, uint32_t level) {
  const float factor = static_cast<float>(level) / static_cast<float>(PreAmpUnity);
  for (size_t i = 0; i < samples; ++i) TFloat32::Store(buffer + 4 * i, TFloat32::Load(buffer + 4 * i) * factor);
}

// Adds the previous tail to the block's start, then keeps what runs past the
// block's end. Both steps finish before the next begins: a block shorter than
// the tail passes part of the old tail on. Part picks the channel's half.
void CarryTail(TComplex32* y, float TComplex32::*part, size_t length, float* overlap) {
  for (size_t j = 0; j < EQTail; ++j) y[j].*part += overlap[j];
  for (size_t j = 0; j < EQTail; ++j) overlap[j] = y[length + j].*part;
}

size_t WholeFrames(size_t byteCount, int bitsPerSample, int channels) {
  return byteCount / static_cast<size_t>(bitsPerSample / 8) / static_cast<size_t>(channels);
}

bool SupportedWidth(int bitsPerSample) {
  return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

}  // namespace

float EQBandGain(int Value) {
  const int q = static_cast<int8_t>(Value) * 12 / 20;
  return static_cast<float>(2.0 * std::pow(10.0, q / 100.0));
}

void SetEQBands(TEqualizerSettings& Settings, const TEQBands& Bands) {
  for (int band = 0; band < EQBandCount; ++band) {
    const float gain = EQBandGain(Bands[band]);
    std::fill(Settings.Gains.begin() + EQBandFirstBin[band], Settings.Gains.begin() + EQBandFirstBin[band + 1], gain);
  }
  Settings.GainsChanged = true;
}

TEQBands GetEQBands(const TEqualizerSettings& Settings) {
  TEQBands bands{};
  for (int band = 0; band < EQBandCount; ++band) {
    const double gain = Settings.Gains[EQBandFirstBin[band]];
    const double value = gain > 0 ? std::nearbyint(100.0 * std::log10(gain / 2.0) * 20.0 / 12.0) : -128.0;
    bands[band] = static_cast<int8_t>(std::clamp(value, -128.0, 127.0));
  }
  return bands;
}

void PreAmplify(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, uint16_t Level, bool IsFloat, int Channels) {
  if (!Buffer || Channels <= 0 || !SupportedWidth(BitsPerSample)) return;
  const size_t samples = WholeFrames(ByteCount, BitsPerSample, Channels) * static_cast<size_t>(Channels);
  switch (BitsPerSample) {
    case 8: return AmplifySamples<TUnsigned8>(Buffer, samples, Level);
    case 16: return AmplifySamples<TSigned16>(Buffer, samples, Level);
    case 24: return AmplifySamples<TSigned24>(Buffer, samples, Level);
    default:
      return IsFloat ? AmplifyFloats(Buffer, samples, Level) : AmplifySamples<TSigned32>(Buffer, samples, Level);
  }
}

TQXEqualizer::TQXEqualizer() {
  for (TQXFFT* fft : {&FBlockFFT, &FDesignFFT}) {
    fft->SetFFTSize(fts2048);
    fft->SetScale(true);
    fft->SetReOrder(false);
  }
  FGains.fill(EQUnityGain);
  Prepare(8);
  DesignKernel();
}

void TQXEqualizer::TakeGains(const TEQGainTable& Gains, bool& GainsChanged) {
  if (!GainsChanged) return;
  std::copy_n(Gains.begin(), EQDesignBins, FGains.begin());
  GainsChanged = false;
  FDesignPending = true;
}

// The positive-frequency half of the response, inverse transformed, is half a
// symmetric impulse response (the factor 2 of the gains restores it). Centred
// on EQDelay, cut to EQTaps and Hann-windowed, its spectrum is what each
// block is multiplied by.
void TQXEqualizer::DesignKernel() {
  TComplex32* data = FDesignFFT.Data();
  std::fill_n(data, EQFFTLength, TComplex32{0, 0});
  for (int k = 0; k < EQDesignBins; ++k) data[k].Re = FGains[k];
  FDesignFFT.SetReOrder(true);
  FDesignFFT.Inverse();
  FDesignFFT.SetReOrder(false);
  for (int n = 0; n < EQFFTLength; ++n) FTaps[(n + EQDelay) % EQFFTLength] = data[n].Re;
  std::fill(FTaps.begin() + EQTaps, FTaps.end(), 0.0f);
  for (int j = 0; j < EQTaps; ++j)
    FTaps[j] = static_cast<float>(FTaps[j] * (0.5 - 0.5 * std::cos(2.0 * M_PI * j / (EQTaps + 1))));
  for (int n = 0; n < EQFFTLength; ++n) data[n] = {FTaps[n], 0.0f};
  FDesignFFT.Forward();
  FDesignPending = false;
}

void TQXEqualizer::ClearOverlap() { std::fill(FOverlap.begin(), FOverlap.end(), 0.0f); }

void TQXEqualizer::Prepare(int Channels) {
  const size_t needed = static_cast<size_t>(std::max(Channels, 0)) * EQTail;
  if (FOverlap.size() < needed) FOverlap.resize(needed, 0.0f);
}

// The block in the FFT's data holds one channel in the real parts and, when
// OverlapIm is given, the next channel in the imaginary parts: the kernel is
// real, so the two convolutions do not mix and one transform serves both.
void TQXEqualizer::FilterBlock(size_t Length, float* OverlapRe, float* OverlapIm) {
  TComplex32* x = FBlockFFT.Data();
  const TComplex32* h = FDesignFFT.Data();
  FBlockFFT.Forward();
  for (int j = 0; j < EQFFTLength; ++j)
    x[j] = {x[j].Re * h[j].Re - x[j].Im * h[j].Im, x[j].Re * h[j].Im + x[j].Im * h[j].Re};
  FBlockFFT.Inverse();
  CarryTail(x, &TComplex32::Re, Length, OverlapRe);
  if (OverlapIm) CarryTail(x, &TComplex32::Im, Length, OverlapIm);
}

template <class TFormat>
void TQXEqualizer::EqualizeChunk(uint8_t* Chunk, size_t Frames, int Channels) {
  const size_t stride = TFormat::Bytes * static_cast<size_t>(Channels);
  TComplex32* x = FBlockFFT.Data();
  for (int c = 0; c < Channels; c += 2) {
    const bool paired = c + 1 < Channels;
    uint8_t* first = Chunk + c * TFormat::Bytes;
    for (size_t start = 0; start < Frames; start += EQBlockFrames) {
      const size_t length = std::min<size_t>(EQBlockFrames, Frames - start);
      uint8_t* block = first + start * stride;
      for (size_t j = 0; j < length; ++j) {
        const uint8_t* frame = block + j * stride;
        x[j] = {TFormat::Load(frame), paired ? TFormat::Load(frame + TFormat::Bytes) : 0.0f};
      }
      std::fill(x + length, x + EQFFTLength, TComplex32{0, 0});
      FilterBlock(length, &FOverlap[c * EQTail], paired ? &FOverlap[(c + 1) * EQTail] : nullptr);
      for (size_t j = 0; j < length; ++j) {
        uint8_t* frame = block + j * stride;
        TFormat::Store(frame, x[j].Re);
        if (paired) TFormat::Store(frame + TFormat::Bytes, x[j].Im);
      }
    }
  }
}

void TQXEqualizer::Equalize(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, bool IsFloat, int Channels) {
  if (!Buffer || Channels <= 0 || Channels > MaxAudioChannels || !SupportedWidth(BitsPerSample)) return;
  if (FDesignPending) DesignKernel();
  Prepare(Channels);
  const size_t frames = WholeFrames(ByteCount, BitsPerSample, Channels);
  const size_t frameBytes = static_cast<size_t>(BitsPerSample / 8) * static_cast<size_t>(Channels);
  for (size_t start = 0; start < frames; start += EQChunkFrames) {
    uint8_t* chunk = Buffer + start * frameBytes;
    const size_t count = std::min<size_t>(EQChunkFrames, frames - start);
    switch (BitsPerSample) {
      case 8: EqualizeChunk<TUnsigned8>(chunk, count, Channels); break;
      case 16: EqualizeChunk<TSigned16>(chunk, count, Channels); break;
      case 24: EqualizeChunk<TSigned24>(chunk, count, Channels); break;
      default:
        if (IsFloat)
          EqualizeChunk<TFloat32>(chunk, count, Channels);
        else
          EqualizeChunk<TSigned32>(chunk, count, Channels);
    }
  }
}

void TQXEqualizer::Equalize(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, bool& GainsChanged,
                            const TEQGainTable& Gains, bool IsFloat, int Channels) {
  TakeGains(Gains, GainsChanged);
  Equalize(Buffer, ByteCount, BitsPerSample, IsFloat, Channels);
}

void ProcessAudio(TQXEqualizer& Engine, uint8_t* Buffer, size_t ByteCount, const TSampleFormat& Format,
                  uint16_t PreAmpLevel) {
  if (PreAmpLevel != PreAmpUnity)
    PreAmplify(Buffer, ByteCount, Format.BitsPerSample, PreAmpLevel, Format.IsFloat, Format.Channels);
  Engine.Equalize(Buffer, ByteCount, Format.BitsPerSample, Format.IsFloat, Format.Channels);
}

TQXEqualizer& EqualizerEngine() {
  static TQXEqualizer engine;
  return engine;
}

}  // namespace qx
