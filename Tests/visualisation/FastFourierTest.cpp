#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "QXFastFourier.h"

namespace {

using qx::TComplex32;
using qx::TQXFFT;
using qx::TQXFFTSize;
using TSpectrum = std::vector<std::complex<double>>;

std::vector<TComplex32> RandomSignal(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<TComplex32> x(n);
  for (auto& c : x) c = {value(random), value(random)};
  return x;
}

// X[k] = sum x[n] e^(+2 pi i k n / N), in double precision.
TSpectrum ReferenceDft(const std::vector<TComplex32>& x) {
  const size_t n = x.size();
  TSpectrum roots(n), out(n);
  for (size_t m = 0; m < n; ++m) roots[m] = std::polar(1.0, 2.0 * M_PI * double(m) / double(n));
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (size_t j = 0; j < n; ++j) sum += std::complex<double>(x[j].Re, x[j].Im) * roots[(k * j) % n];
    out[k] = sum;
  }
  return out;
}

void Load(TQXFFT& fft, const std::vector<TComplex32>& x) { std::copy(x.begin(), x.end(), fft.Data()); }

std::complex<double> Entry(const TQXFFT& fft, size_t i) { return {fft.Data()[i].Re, fft.Data()[i].Im}; }

// Bin k of the last Forward, wherever the object's order puts it.
std::complex<double> Bin(const TQXFFT& fft, size_t k) {
  const unsigned log2n = fft.FFTSize() + 1u;
  return Entry(fft, fft.ReOrder() ? k : qx::OrderTable(log2n)[k]);
}

// The transform of a unit impulse at 0 is 1 in every bin, in either order.
TEST(FastFourier, ImpulseAtZeroIsFlat) {
  for (bool reorder : {true, false}) {
    TQXFFT fft;
    fft.SetFFTSize(qx::fts4);
    fft.SetReOrder(reorder);
    Load(fft, {{1, 0}, {0, 0}, {0, 0}, {0, 0}});
    fft.Forward();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Entry(fft, i), std::complex<double>(1, 0)) << i;
  }
}

// An impulse at n = 1 gives X = (1, i, -1, -i); the kernels' own order puts
// them at (1, -1, i, -i); for N = 8 bin 3 sits in entry 7 and bin 7 in entry 6.
TEST(FastFourier, ScrambledOrderPlacesBinsWhereTheOrderTableSays) {
  const std::vector<TComplex32> impulse{{0, 0}, {1, 0}, {0, 0}, {0, 0}};
  TQXFFT fft;
  fft.SetFFTSize(qx::fts4);
  Load(fft, impulse);
  fft.Forward();
  const std::complex<double> natural[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(std::abs(Entry(fft, i) - natural[i]), 0, 1e-7) << i;
  fft.SetReOrder(false);
  Load(fft, impulse);
  fft.Forward();
  const std::complex<double> scrambled[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(std::abs(Entry(fft, i) - scrambled[i]), 0, 1e-7) << i;

  const std::vector<uint16_t> t8(qx::OrderTable(3), qx::OrderTable(3) + 8);
  EXPECT_EQ(t8, (std::vector<uint16_t>{0, 4, 2, 7, 1, 5, 3, 6}));
  const std::vector<uint16_t> t16(qx::OrderTable(4), qx::OrderTable(4) + 16);
  EXPECT_EQ(t16, (std::vector<uint16_t>{0, 8, 4, 14, 2, 10, 7, 13, 1, 9, 5, 15, 3, 11, 6, 12}));
  fft.SetFFTSize(qx::fts8);
  Load(fft, {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  fft.Forward();
  EXPECT_NEAR(std::abs(Entry(fft, 7) - std::polar(1.0, 2 * M_PI * 3 / 8)), 0, 1e-6);
  EXPECT_NEAR(std::abs(Entry(fft, 6) - std::polar(1.0, 2 * M_PI * 7 / 8)), 0, 1e-6);
}

// Every order table is a permutation of 0..N-1.
TEST(FastFourier, OrderTablesArePermutations) {
  for (unsigned log2n = 1; log2n <= 13; ++log2n) {
    const size_t n = size_t{1} << log2n;
    std::vector<bool> seen(n);
    for (size_t i = 0; i < n; ++i) seen.at(qx::OrderTable(log2n)[i]) = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(n)) << n;
  }
}

// Every kernel set, every size, both orders: Forward matches a double-precision
// DFT within 1e-5 of the spectrum's peak, and Inverse brings the input back
// (times N without Scale).
TEST(FastFourier, EveryKernelSetMatchesTheReferenceAndInverts) {
  for (int size = qx::fts2; size <= qx::fts8192; ++size) {
    const size_t n = size_t{2} << size;
    const std::vector<TComplex32> x = RandomSignal(n, 17 + size);
    const TSpectrum reference = ReferenceDft(x);
    double peak = 0;
    for (const auto& v : reference) peak = std::max(peak, std::abs(v));
    for (const qx::TFFTKernelSet* kernels : qx::SupportedFFTKernels()) {
      for (bool reorder : {true, false}) {
        for (bool scale : {true, false}) {
          SCOPED_TRACE(std::string(kernels->Name) + " N=" + std::to_string(n) + " reorder=" +
                       std::to_string(reorder) + " scale=" + std::to_string(scale));
          TQXFFT fft;
          fft.SetKernels(*kernels);
          fft.SetFFTSize(static_cast<TQXFFTSize>(size));
          fft.SetReOrder(reorder);
          fft.SetScale(scale);
          Load(fft, x);
          fft.Forward();
          double worst = 0;
          for (size_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(Bin(fft, k) - reference[k]));
          EXPECT_LE(worst, 1e-5 * peak);
          fft.Inverse();
          const double factor = scale ? 1.0 : double(n);
          worst = 0;
          for (size_t i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(Entry(fft, i) / factor - std::complex<double>(x[i].Re, x[i].Im)));
          EXPECT_LE(worst, 1e-5);
        }
      }
    }
  }
}

// Transforms touch only the first N entries; Clear empties all 8192.
TEST(FastFourier, TransformsStayInsideTheirLengthAndClearEmptiesAll) {
  TQXFFT fft;
  EXPECT_EQ(fft.FFTSizeInt(), 512);
  EXPECT_TRUE(fft.Scale());
  EXPECT_TRUE(fft.ReOrder());
  for (int i = 0; i < TQXFFT::MaxSize; ++i) fft.Data()[i] = {float(i), 1};
  fft.Forward();
  for (int i = 512; i < TQXFFT::MaxSize; ++i) ASSERT_EQ(fft.Data()[i].Re, float(i));
  fft.Inverse();
  fft.Clear();
  for (int i = 0; i < TQXFFT::MaxSize; ++i) ASSERT_TRUE(fft.Data()[i].Re == 0 && fft.Data()[i].Im == 0) << i;
}

}  // namespace
