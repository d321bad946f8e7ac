// Complex forward and inverse transforms of 512, 2048 and 8192 points: every
// kernel set of ours, unscaled like FFTW's, as the equaliser runs them (in the
// kernels' own order) and as the analyser does (natural order, like FFTW's),
// beside FFTW's single-precision plans made with FFTW_MEASURE.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <random>
#include <string>

#include "QXFastFourier.h"

namespace {

void FillRandom(qx::TComplex32* data, int n) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int i = 0; i < n; ++i) data[i] = {value(random), value(random)};
}

void OurTransform(benchmark::State& state, const qx::TFFTKernelSet* kernels, bool inverse, bool natural) {
  const int log2n = static_cast<int>(state.range(0));
  qx::TQXFFT fft;
  fft.SetKernels(*kernels);
  fft.SetFFTSize(static_cast<qx::TQXFFTSize>(log2n - 1));
  fft.SetReOrder(natural);
  fft.SetScale(false);  // FFTW does not scale either
  FillRandom(fft.Data(), fft.FFTSizeInt());
  for (auto _ : state) {
    if (inverse)
      fft.Inverse();
    else
      fft.Forward();
    benchmark::DoNotOptimize(fft.Data());
    benchmark::ClobberMemory();
  }
}

void FftwTransform(benchmark::State& state, int sign) {
  const int n = 1 << state.range(0);
  auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
  // Each repetition measures its own plan: the wisdom of the first would
  // otherwise fix one plan for the whole run, however disturbed the machine
  // was while it was measured.
  fftwf_forget_wisdom();
  const fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, sign, FFTW_MEASURE);
  FillRandom(reinterpret_cast<qx::TComplex32*>(data), n);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(data);
}

// 512, 2048 and 8192 points. With --benchmark_repetitions the fastest run is
// reported too: on a shared machine it is the figure least disturbed by others
// (add --benchmark_enable_random_interleaving=true so that ours and FFTW's
// repetitions alternate under the same load).
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(9)->Arg(11)->Arg(13)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

int RegisterAll() {
  for (const qx::TFFTKernelSet* kernels : qx::SupportedFFTKernels()) {
    for (bool natural : {false, true}) {
      const std::string name = std::string(kernels->Name) + (natural ? "-natural" : "");
      Sizes(benchmark::RegisterBenchmark(("FFT/forward/" + name).c_str(), OurTransform, kernels, false, natural));
      Sizes(benchmark::RegisterBenchmark(("FFT/inverse/" + name).c_str(), OurTransform, kernels, true, natural));
    }
  }
  Sizes(benchmark::RegisterBenchmark("FFT/forward/fftw", FftwTransform, FFTW_FORWARD));
  Sizes(benchmark::RegisterBenchmark("FFT/inverse/fftw", FftwTransform, FFTW_BACKWARD));
  return 0;
}

const int kRegistered = RegisterAll();

}  // namespace
BENCHMARK_MAIN();
