// Any bytes as a WAV file: the reader must return, and whatever it accepts
// must go through the pre-amplifier, the equaliser and the analyser without
// reading or writing outside the samples.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QXAudioFunctions.h"
#include "QXVisualizations.h"
#include "QXWaveFile.h"

namespace {
constexpr size_t kProcessedBytes = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::TWaveData wave;
  std::string error;
  if (!qx::ParseWave(std::string_view(reinterpret_cast<const char*>(data), size), wave, error)) return 0;
  const qx::TWaveFormat& f = wave.Format;
  if (wave.Samples.size() % f.BlockAlign() != 0 || wave.Samples.size() > size) std::abort();
  // The reader is what is fuzzed; the processing only has to see the samples
  // it accepted, and a few kilobytes (one equaliser block of 8-bit mono, a
  // partial one of anything wider) reach every path of it at a fraction of
  // the cost of the whole input.
  const size_t processed = std::min(wave.Samples.size(), kProcessedBytes - kProcessedBytes % f.BlockAlign());
  static qx::TQXEqualizer engine;
  static qx::TQXVisualizations analyser;
  engine.ClearOverlap();
  qx::ProcessAudio(engine, wave.Samples.data(), processed, {f.BitsPerSample, f.IsFloat, f.Channels}, 15000);
  analyser.SetMixChannels(f.SampleRate & 1);
  analyser.Spectrum(wave.Samples.data(), processed, f.IsFloat, f.Channels, f.BitsPerSample);
  analyser.Waveform(wave.Samples.data(), processed, f.IsFloat, f.Channels, f.BitsPerSample);
  return 0;
}
