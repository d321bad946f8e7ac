// The AVX2 kernel set: four complex values per register, interleaved (re, im).
// This file is compiled with -mavx2 -mfma; it runs only when the processor
// has both (a fused multiply-add saves one instruction per complex product).
// Lengths up to 16 run in SSE registers (QXFastFourierSSE.h).

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

#include "QXFastFourierSSE.h"

namespace qx::fft {

namespace {

// (re, im) -> (im, re) in each pair.
inline __m256 Swap(__m256 x) { return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)); }
// i*x: (re, im) -> (-im, re).
inline __m256 TimesI(__m256 x) {
  return _mm256_xor_ps(Swap(x), _mm256_set_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
}
inline __m256 Mul(__m256 x, __m256 c, __m256 s) { return _mm256_fmadd_ps(x, c, _mm256_mul_ps(Swap(x), s)); }
inline __m256 MulConj(__m256 x, __m256 c, __m256 s) { return _mm256_fmsub_ps(x, c, _mm256_mul_ps(Swap(x), s)); }

struct TAVX2Pass {
  static constexpr unsigned LeafLog2 = 4;
  static void ForwardLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* t) { sse::ForwardLeaf(x, log2n, t); }
  static void InverseLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* t) { sse::InverseLeaf(x, log2n, t); }

  static void ForwardPass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    float* f = reinterpret_cast<float*>(x);
    size_t k = 0;
    for (; k + 4 <= q; k += 4) {
      float* p = f + 2 * k;
      const __m256 a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + 2 * q);
      const __m256 c = _mm256_loadu_ps(p + 4 * q), d = _mm256_loadu_ps(p + 6 * q);
      const __m256 t1 = _mm256_sub_ps(a, c), it2 = TimesI(_mm256_sub_ps(b, d));
      const __m256 wc = _mm256_loadu_ps(t.Cos2 + 2 * k), ws = _mm256_loadu_ps(t.Sin2 + 2 * k);
      _mm256_storeu_ps(p, _mm256_add_ps(a, c));
      _mm256_storeu_ps(p + 2 * q, _mm256_add_ps(b, d));
      _mm256_storeu_ps(p + 4 * q, Mul(_mm256_add_ps(t1, it2), wc, ws));
      _mm256_storeu_ps(p + 6 * q, MulConj(_mm256_sub_ps(t1, it2), wc, ws));
    }
    ScalarForwardPass(x, k, q, t);
  }

  static void InversePass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    float* f = reinterpret_cast<float*>(x);
    size_t k = 0;
    for (; k + 4 <= q; k += 4) {
      float* p = f + 2 * k;
      const __m256 wc = _mm256_loadu_ps(t.Cos2 + 2 * k), ws = _mm256_loadu_ps(t.Sin2 + 2 * k);
      const __m256 e0 = _mm256_loadu_ps(p), e1 = _mm256_loadu_ps(p + 2 * q);
      const __m256 u = MulConj(_mm256_loadu_ps(p + 4 * q), wc, ws);
      const __m256 z = Mul(_mm256_loadu_ps(p + 6 * q), wc, ws);
      const __m256 s = _mm256_add_ps(u, z), id = TimesI(_mm256_sub_ps(u, z));
      _mm256_storeu_ps(p, _mm256_add_ps(e0, s));
      _mm256_storeu_ps(p + 4 * q, _mm256_sub_ps(e0, s));
      _mm256_storeu_ps(p + 2 * q, _mm256_sub_ps(e1, id));
      _mm256_storeu_ps(p + 6 * q, _mm256_add_ps(e1, id));
    }
    ScalarInversePass(x, k, q, t);
  }
};

void AVX2Scale(TComplex32* data, size_t count, float factor) {
  float* f = reinterpret_cast<float*>(data);
  const size_t floats = 2 * count;
  const __m256 scale = _mm256_set1_ps(factor);
  size_t i = 0;
  for (; i + 8 <= floats; i += 8) _mm256_storeu_ps(f + i, _mm256_mul_ps(_mm256_loadu_ps(f + i), scale));
  for (; i < floats; ++i) f[i] *= factor;
}

const TFFTKernelSet kAVX2{"avx2-fma", Forward<TAVX2Pass>, Inverse<TAVX2Pass>, AVX2Scale};

}  // namespace

const TFFTKernelSet* AVX2Kernels() { return &kAVX2; }

}  // namespace qx::fft

#else

#include "QXFastFourierKernels.h"

namespace qx::fft {
const TFFTKernelSet* AVX2Kernels() { return nullptr; }
}  // namespace qx::fft

#endif
