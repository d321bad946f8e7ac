// The equaliser's throughput on 44.1 kHz stereo, reported as multiples of
// real time ("x_realtime": seconds of audio per second of one core).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "QXAudioFunctions.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 4410;  // a typical 100 ms decoder buffer

template <class T>
std::vector<uint8_t> MusicLikeBuffer(double fullScale) {
  std::vector<T> samples(2 * kFrames);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<T>(fullScale * 0.3 * (std::sin(i * 0.01) + 0.5 * std::sin(i * 0.37)));
  std::vector<uint8_t> bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

void Equalize(benchmark::State& state, int bits, bool isFloat, uint16_t preAmp) {
  std::vector<uint8_t> original = isFloat ? MusicLikeBuffer<float>(1.0) : MusicLikeBuffer<int16_t>(32767);
  std::vector<uint8_t> buffer = original;
  qx::TQXEqualizer engine;
  qx::TEqualizerSettings settings;
  qx::SetEQBands(settings, {40, 20, 0, -10, -20, 0, 10, 30, 50, 60});
  engine.TakeGains(settings.Gains, settings.GainsChanged);
  for (auto _ : state) {
    state.PauseTiming();
    buffer = original;  // the same input each time, so levels stay realistic
    state.ResumeTiming();
    qx::ProcessAudio(engine, buffer.data(), buffer.size(), {bits, isFloat, 2}, preAmp);
    benchmark::ClobberMemory();
  }
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kFrames / kRate,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Equalize, stereo_int16, 16, false, qx::PreAmpUnity);
BENCHMARK_CAPTURE(Equalize, stereo_float, 32, true, qx::PreAmpUnity);
BENCHMARK_CAPTURE(Equalize, stereo_int16_preamp, 16, false, 15000);
BENCHMARK_CAPTURE(Equalize, stereo_float_preamp, 32, true, 15000);

}  // namespace
