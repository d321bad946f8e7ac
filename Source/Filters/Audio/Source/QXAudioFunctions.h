#pragma once
// The equaliser engine and the pre-amplifier: sample processing of interleaved
// PCM buffers (8-bit unsigned, 16-, 24- (3-byte little-endian) and 32-bit
// signed integers, 32-bit float), any channel count.
//
// The equaliser is one linear-phase FIR filter (513 taps) whose frequency
// response is drawn from ten band values, applied by FFT overlap-add. It
// delays the signal by EQDelay samples. Its state (FFTs, kernel spectrum,
// overlap rows) lives in one TQXEqualizer; the settings live with the caller
// (TEqualizerSettings) and are handed in per buffer.
//
// How an audio filter drives it on its streaming thread:
//
//   {  // under the lock that SetEQBands' caller also holds
//     level = settings.PreAmpLevel; on = settings.Enabled;
//     engine.TakeGains(settings.Gains, settings.GainsChanged);  // a copy only after a change
//   }
//   if (on) ProcessAudio(engine, data, size, format, level);   // without the lock
//
// and calls engine.ClearOverlap() at every flush. Nothing here allocates per
// buffer; a format with more channels than the engine has rows for grows the
// rows once (Prepare() does it ahead of time). The engine is not re-entrant:
// one stream at a time per engine object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QXFastFourier.h"

namespace qx {

constexpr int EQFFTLength = 2048;
constexpr int EQBlockFrames = EQFFTLength * 3 / 4;  // samples of one channel per FFT
constexpr int EQTaps = EQFFTLength / 4 + 1;         // kernel length
constexpr int EQTail = EQFFTLength / 4;             // samples carried to the next block
constexpr int EQDelay = EQFFTLength / 8;            // the kernel's centre: the added latency
constexpr int EQDesignBins = EQFFTLength / 2;       // gain-table entries the design reads
constexpr int EQChunkFrames = 8192;                 // unit a buffer is processed in
// The most channels a stream may have: the overlap rows and the audio filter's
// buffers grow with the channels whatever the rate, so a header claiming
// thousands at 1 Hz would take gigabytes. 64 is as many as GStreamer can give
// positions. The filter refuses more; the equaliser leaves them alone.
constexpr int MaxAudioChannels = 64;
constexpr int EQBandCount = 10;
constexpr int EQGainTableSize = 8192;
// 2.0 is unity: the design fills only the positive-frequency half of the
// spectrum, which halves the impulse response.
constexpr float EQUnityGain = 2.0f;
constexpr uint16_t PreAmpUnity = 10000;

// First design bin of each band, and the end. Bin k stands for
// k * SampleRate / 2048 Hz.
constexpr std::array<int, EQBandCount + 1> EQBandFirstBin{0, 3, 9, 16, 29, 48, 100, 141, 280, 559, 1024};

// Band values: signed bytes; the player's sliders give -100..100 (+-12 dB).
using TEQBands = std::array<int8_t, EQBandCount>;
using TEQGainTable = std::array<float, EQGainTableSize>;

// The settings one filter keeps for the engine. Written on the application
// thread under the filter's lock; read per buffer as shown above.
struct TEqualizerSettings {
  TEqualizerSettings() { Gains.fill(EQUnityGain); }

  TEQGainTable Gains;         // one gain per design bin; only the first 1024 are used
  bool GainsChanged = true;   // the kernel must be designed before the next buffer
  uint16_t PreAmpLevel = PreAmpUnity;  // 0..20000 from the player, 10000 = unity
  bool Enabled = false;
};

// The gain a band value gives: 2 * 10^(q/100), q = (v*12)/20 toward zero.
float EQBandGain(int Value);
// Rewrites bins 0..1023 of the gain table from Bands and sets GainsChanged.
void SetEQBands(TEqualizerSettings& Settings, const TEQBands& Bands);
// The band values read back from each band's first bin (a band set to 1
// reads back 0; +-100 read back +-100).
TEQBands GetEQBands(const TEqualizerSettings& Settings);

struct TSampleFormat {
  int BitsPerSample = 16;
  bool IsFloat = false;
  int Channels = 2;
};

// Scales every sample by Level / 10000: integers toward zero and clamped to
// their range (32-bit to +-2147483647), floats in single precision, unclamped.
// Widths other than 8, 16, 24 and 32 bits, and bytes after the last whole
// frame, are left alone.
void PreAmplify(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, uint16_t Level, bool IsFloat, int Channels);

class TQXEqualizer {
 public:
  // Allocates the FFTs and rows for up to eight channels, designs a flat kernel.
  TQXEqualizer();

  // When GainsChanged is set: copies the first 1024 gains, clears the flag and
  // marks the kernel for design before the next block. Call it under the lock
  // the writer of Gains holds, so that the copy and the flag are one step.
  void TakeGains(const TEQGainTable& Gains, bool& GainsChanged);

  // Filters the whole frames of Buffer in place, channel by channel, carrying
  // each channel's tail across blocks, chunks and calls.
  void Equalize(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, bool IsFloat, int Channels);
  // TakeGains and Equalize in one call, for callers without a second thread.
  void Equalize(uint8_t* Buffer, size_t ByteCount, int BitsPerSample, bool& GainsChanged, const TEQGainTable& Gains,
                bool IsFloat, int Channels);

  // Forgets every channel's tail (a flush: the old position must not leak into
  // the new one).
  void ClearOverlap();
  // Makes room for Channels overlap rows now, so that Equalize never allocates.
  void Prepare(int Channels);

  // The 2048 time-domain taps of the last design (513 used, centred on 256).
  const float* KernelTaps() const { return FTaps.data(); }

 private:
  void DesignKernel();
  template <class TFormat>
  void EqualizeChunk(uint8_t* Chunk, size_t Frames, int Channels);
  void FilterBlock(size_t Length, float* OverlapRe, float* OverlapIm);

  TQXFFT FBlockFFT;   // forward and inverse of each block
  TQXFFT FDesignFFT;  // kernel design; its data keeps the kernel spectrum
  std::array<float, EQDesignBins> FGains;
  std::array<float, EQFFTLength> FTaps;
  bool FDesignPending = true;
  std::vector<float> FOverlap;  // EQTail floats per channel
};

// The filter's per-buffer step: the pre-amplifier (skipped at unity), then the
// equaliser. Call it only while the equaliser is switched on.
void ProcessAudio(TQXEqualizer& Engine, uint8_t* Buffer, size_t ByteCount, const TSampleFormat& Format,
                  uint16_t PreAmpLevel);

// One engine for the whole process, created on first use.
TQXEqualizer& EqualizerEngine();

}  // namespace qx
