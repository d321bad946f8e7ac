// The AVX2 kernel set: passes four butterflies at a time, lengths up to 16 in
// SSE registers (QXFastFourierSSE.h). This file is compiled with -mavx2
// -mfma; it runs only when the processor has both (a fused multiply-add saves
// one instruction per complex product).

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

#include "QXFastFourierSSE.h"

namespace qx::fft {

namespace {

struct TAVX2Ops {
  using TVector = __m256;
  static constexpr size_t Width = 4;
  static __m256 Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
  static __m256 Splat(float x) { return _mm256_set1_ps(x); }
  // (re, im) -> (im, re) in each pair.
  static __m256 Swap(__m256 x) { return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)); }
  // i*x: (re, im) -> (-im, re).
  static __m256 TimesI(__m256 x) {
    return _mm256_xor_ps(Swap(x), _mm256_set_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
  }
  static __m256 Mul(__m256 x, __m256 c, __m256 s) { return _mm256_fmadd_ps(x, c, Swap(x) * s); }
  static __m256 MulConj(__m256 x, __m256 c, __m256 s) { return _mm256_fmsub_ps(x, c, Swap(x) * s); }
};

using TAVX2Pass = sse::TLeafPass<TAVX2Ops>;

const TFFTKernelSet kAVX2{"avx2-fma", Forward<TAVX2Pass>, Inverse<TAVX2Pass>, TAVX2Pass::Scale};

}  // namespace

const TFFTKernelSet* AVX2Kernels() { return &kAVX2; }

}  // namespace qx::fft

#else

#include "QXFastFourierKernels.h"

namespace qx::fft {
const TFFTKernelSet* AVX2Kernels() { return nullptr; }
}  // namespace qx::fft

#endif
