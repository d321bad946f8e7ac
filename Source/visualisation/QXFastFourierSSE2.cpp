// The SSE2 kernel set: two complex values per register, interleaved (re, im).
// Lengths up to 16 run entirely in registers (QXFastFourierSSE.h).

#if defined(__x86_64__) || defined(__i386__)
#include "QXFastFourierSSE.h"

namespace qx::fft {

namespace {

using namespace sse;

struct TSSE2Pass {
  static constexpr unsigned LeafLog2 = 4;
  static void ForwardLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* t) { sse::ForwardLeaf(x, log2n, t); }
  static void InverseLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* t) { sse::InverseLeaf(x, log2n, t); }

  static void ForwardPass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    float* f = reinterpret_cast<float*>(x);
    size_t k = 0;
    for (; k + 2 <= q; k += 2) {
      float* p = f + 2 * k;
      const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 2 * q);
      const __m128 c = _mm_loadu_ps(p + 4 * q), d = _mm_loadu_ps(p + 6 * q);
      const __m128 t1 = _mm_sub_ps(a, c), it2 = TimesI(_mm_sub_ps(b, d));
      const __m128 wc = _mm_loadu_ps(t.Cos2 + 2 * k), ws = _mm_loadu_ps(t.Sin2 + 2 * k);
      _mm_storeu_ps(p, _mm_add_ps(a, c));
      _mm_storeu_ps(p + 2 * q, _mm_add_ps(b, d));
      _mm_storeu_ps(p + 4 * q, Mul(_mm_add_ps(t1, it2), wc, ws));
      _mm_storeu_ps(p + 6 * q, MulConj(_mm_sub_ps(t1, it2), wc, ws));
    }
    ScalarForwardPass(x, k, q, t);
  }

  static void InversePass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    float* f = reinterpret_cast<float*>(x);
    size_t k = 0;
    for (; k + 2 <= q; k += 2) {
      float* p = f + 2 * k;
      const __m128 wc = _mm_loadu_ps(t.Cos2 + 2 * k), ws = _mm_loadu_ps(t.Sin2 + 2 * k);
      const __m128 e0 = _mm_loadu_ps(p), e1 = _mm_loadu_ps(p + 2 * q);
      const __m128 u = MulConj(_mm_loadu_ps(p + 4 * q), wc, ws), z = Mul(_mm_loadu_ps(p + 6 * q), wc, ws);
      const __m128 s = _mm_add_ps(u, z), id = TimesI(_mm_sub_ps(u, z));
      _mm_storeu_ps(p, _mm_add_ps(e0, s));
      _mm_storeu_ps(p + 4 * q, _mm_sub_ps(e0, s));
      _mm_storeu_ps(p + 2 * q, _mm_sub_ps(e1, id));
      _mm_storeu_ps(p + 6 * q, _mm_add_ps(e1, id));
    }
    ScalarInversePass(x, k, q, t);
  }
};

void SSE2Scale(TComplex32* data, size_t count, float factor) {
  float* f = reinterpret_cast<float*>(data);
  const size_t floats = 2 * count;
  const __m128 scale = _mm_set1_ps(factor);
  size_t i = 0;
  for (; i + 4 <= floats; i += 4) _mm_storeu_ps(f + i, _mm_mul_ps(_mm_loadu_ps(f + i), scale));
  for (; i < floats; ++i) f[i] *= factor;
}

const TFFTKernelSet kSSE2{"sse2", Forward<TSSE2Pass>, Inverse<TSSE2Pass>, SSE2Scale};

}  // namespace

const TFFTKernelSet* SSE2Kernels() { return &kSSE2; }

}  // namespace qx::fft

#else

#include "QXFastFourierKernels.h"

namespace qx::fft {
const TFFTKernelSet* SSE2Kernels() { return nullptr; }
}  // namespace qx::fft

#endif
