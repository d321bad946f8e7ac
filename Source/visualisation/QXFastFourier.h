#pragma once
// TQXFFT: an in-place complex FFT of single-precision data for the thirteen
// power-of-two lengths 2..8192 (conjugate-pair split radix).
//
// Contract, with X[k] the transform of x[n], n, k = 0..N-1:
//   Forward: X[k] = sum x[n] * e^(+2*pi*i*k*n/N), unscaled.
//   Inverse: x[n] = c * sum X[k] * e^(-2*pi*i*k*n/N), c = 1/N when Scale() is
//            on, else 1; x[n] lands in entry n.
//   ReOrder on:  Forward leaves X[k] in entry k and Inverse reads it there.
//   ReOrder off: both use the kernels' own bin order, X[k] in entry T_N[k]
//                (OrderTable()); this saves two permutations when a caller only
//                multiplies spectra bin by bin.
// Data() always holds 8192 entries; a transform touches only the first N.
// Nothing is allocated per transform. An object belongs to one thread at a
// time; the shared tables are built once and read-only afterwards.
//
// Several kernel sets give the same numbers within single-precision rounding:
// a portable one, and on x86-64 SSE2 and AVX2 sets chosen once from the
// processor's features (SelectedFFTKernels()).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

// Ordinals 0..12; N = 2^(ordinal + 1).
enum TQXFFTSize : uint8_t {
  fts2, fts4, fts8, fts16, fts32, fts64, fts128, fts256, fts512, fts1024, fts2048, fts4096, fts8192
};

struct TComplex32 {
  float Re;
  float Im;
};

// One family of kernels. Log2Size is 1..13. Both transform Data in place,
// Inverse multiplying its input by Factor; with Natural the bins are in
// natural order (Forward leaves bin k in entry k, Inverse reads it there) and
// the transform uses Work, another 2^Log2Size entries, as its own room; else
// they are in the kernels' order.
struct TFFTKernelSet {
  const char* Name;
  void (*Forward)(TComplex32* Data, TComplex32* Work, unsigned Log2Size, bool Natural);
  void (*Inverse)(TComplex32* Data, TComplex32* Work, unsigned Log2Size, bool Natural, float Factor);
};

const TFFTKernelSet& PortableFFTKernels();
// Every kernel set this processor can run, the portable one first.
std::vector<const TFFTKernelSet*> SupportedFFTKernels();
// The fastest supported set, chosen on first use.
const TFFTKernelSet& SelectedFFTKernels();

// T_N: entry T_N[k] holds bin k when ReOrder is off. Log2Size 1..13.
const uint16_t* OrderTable(unsigned Log2Size);

class TQXFFT {
 public:
  static constexpr int MaxSize = 8192;

  TQXFFT();
  ~TQXFFT();
  TQXFFT(const TQXFFT&) = delete;
  TQXFFT& operator=(const TQXFFT&) = delete;

  TQXFFTSize FFTSize() const { return FFFTSize; }
  void SetFFTSize(TQXFFTSize Size);
  int FFTSizeInt() const { return 2 << FFFTSize; }
  bool Scale() const { return FScale; }
  void SetScale(bool Value) { FScale = Value; }
  bool ReOrder() const { return FReOrder; }
  void SetReOrder(bool Value) { FReOrder = Value; }

  TComplex32* Data() { return FData; }
  const TComplex32* Data() const { return FData; }

  void Forward();
  void Inverse();
  // Zeroes all 8192 entries of Data().
  void Clear();

  // Runs this object on another kernel set (tests and benchmarks compare them).
  void SetKernels(const TFFTKernelSet& Kernels) { FKernels = &Kernels; }

 private:
  unsigned Log2Size() const { return FFFTSize + 1u; }

  TComplex32* FData;
  TComplex32* FScratch;
  const TFFTKernelSet* FKernels;
  TQXFFTSize FFFTSize = fts512;
  bool FScale = true;
  bool FReOrder = true;
};

}  // namespace qx
