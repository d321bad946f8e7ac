// Cost of the software video effects on one 1920 x 1080 YUY2 frame, each on
// its own and every one together, on one core; and the snapshot conversion.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "QXImageCodecs.h"
#include "QXVideoColorSpace.h"
#include "QXVideoFunctions.h"

namespace {

using namespace qx;

// Both sizes feed the buffer length and the row stride below. YUY2 stores two neighbouring pixels
// in four bytes, so the width has to stay even.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A frame with varied content, so that clamps and branches see real data.
struct TBenchFrame {
  // Two bytes per pixel: 1920 * 2 * 1080 = 4,147,200 bytes, allocated before the constructor body
  // fills them.
  std::vector<uint8_t> Bytes = std::vector<uint8_t>(size_t(kWidth) * 2 * kHeight);
  TBenchFrame() {
    // The fixed seed gives each run the same bytes, so timings can be compared between runs.
    uint32_t s = 12345;
    for (uint8_t& b : Bytes) {
      s = s * 1664525u + 1013904223u;
      // The product wraps modulo 2^32, where the low bits repeat after short periods; the top byte
      // varies far better. The first step gives 87,628,868, whose top byte is 5.
      b = static_cast<uint8_t>(s >> 24);
    }
  }
  // Points into Bytes with a stride of 3840 and no row padding, so the result must not outlive
  // this object.
  TYUY2Frame Frame() { return {Bytes.data(), kWidth, kHeight, kWidth * 2}; }
};

// The frame is filled once, outside the timed loop, and not reset: whatever a pass changes in
// place is the input of the next one.
void RunEffect(benchmark::State& state, const TVideoEffectValues& values) {
  TBenchFrame frame;
  TNoiseSource noise;
  for (auto _ : state) {
    ApplyVideoEffects(frame.Frame(), values, noise);
    benchmark::DoNotOptimize(frame.Bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.Bytes.size()));
}

// Runs once per benchmark, before timing starts. Fields that the callback leaves alone keep their
// default-constructed values, which is what isolates a single effect.
TVideoEffectValues With(const std::function<void(TVideoEffectValues&)>& set) {
  TVideoEffectValues values;
  set(values);
  return values;
}

void BM_Soften(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Soften = true; }));
}
void BM_Sharpen(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Sharpen = true; }));
}
void BM_Grayscale(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Grayscale = true; }));
}
void BM_Negative(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Negative = true; }));
}
void BM_FlipVertical(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.FlipVertical = true; }));
}
void BM_FlipHorizontal(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.FlipHorizontal = true; }));
}
void BM_Scanlines(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Scanlines = true; }));
}
void BM_Brightness(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Brightness = 30; }));
}
void BM_BrightnessContrast(benchmark::State& s) {
  RunEffect(s, With([](auto& v) {
              v.Brightness = 30;
              v.Contrast = 90;
            }));
}
void BM_HueSaturation(benchmark::State& s) {
  RunEffect(s, With([](auto& v) {
              v.Hue = 45;
              v.Saturation = 90;
            }));
}
void BM_Noise(benchmark::State& s) {
  RunEffect(s, With([](auto& v) { v.Noise = 40; }));
}
// Uses the same numbers as the single-effect benchmarks, so its time can be set against their sum.
// An effect added to the values has to be switched on here too.
void BM_EveryEffect(benchmark::State& s) {
  RunEffect(s, With([](auto& v) {
              v.Soften = v.Sharpen = v.Grayscale = v.Negative = v.FlipVertical = v.FlipHorizontal = v.Scanlines = true;
              v.Brightness = 30;
              v.Contrast = 90;
              v.Hue = 45;
              v.Saturation = 90;
              v.Noise = 40;
            }));
}

void BM_SnapshotConversion(benchmark::State& state) {
  TBenchFrame frame;
  for (auto _ : state) benchmark::DoNotOptimize(YUY2ToBitmap(frame.Frame()));
}

// A whole snapshot as a user takes one: conversion and the picture file's
// bytes (PNG at the fast level snapshots use; random content is its worst case).
void BM_SnapshotPNG(benchmark::State& state) {
  TBenchFrame frame;
  // The conversion is repeated inside the timed loop; subtract BM_SnapshotConversion to estimate
  // the encoder's share.
  for (auto _ : state) benchmark::DoNotOptimize(EncodePNG(YUY2ToBitmap(frame.Frame()), 1));
}
void BM_SnapshotBMP(benchmark::State& state) {
  TBenchFrame frame;
  for (auto _ : state) benchmark::DoNotOptimize(EncodeBMP(YUY2ToBitmap(frame.Frame())));
}

// A benchmark function runs only if it is registered here.
BENCHMARK(BM_Soften)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grayscale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipVertical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scanlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryEffect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotBMP)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
