// The AVX2 kernel set: passes four butterflies at a time, leaves of up to 16
// points two at a time, one in each 128-bit lane (QXFastFourierSSE.h). This
// file is compiled with -mavx2 -mfma; it runs only when the processor has both
// (a fused multiply-add saves one instruction per complex product).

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

  // The lane vocabulary of the leaves: each 128-bit lane holds one leaf.
  static __m256 LaneTwiddles(const float* p) { return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)); }
  static __m256 LanePattern(float e0, float e1, float e2, float e3) {
    return _mm256_setr_ps(e0, e1, e2, e3, e0, e1, e2, e3);
  }
  template <int Imm>
  static __m256 Shuffle(__m256 a, __m256 b) {
    return _mm256_shuffle_ps(a, b, Imm);
  }
  static __m256 Xor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }
};

// Two leaves of 2^Log2 <= 16 points at once, a in the low lanes and b in the
// high ones: the leaves' 128-bit arithmetic at full width.
template <bool Inverse, unsigned Log2, class TIO>
[[gnu::noinline, gnu::flatten]] void LeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables,
                                              const TIO& io) {
  constexpr unsigned registers = 1u << (Log2 - 1);
  __m256 r[registers];
  for (unsigned i = 0; i < registers; ++i)
    r[i] = _mm256_set_m128(sse::LoadLeafInput(io, b + 2 * i), sse::LoadLeafInput(io, a + 2 * i));
  sse::TLeaves<TAVX2Ops>::Run<Inverse, Log2>(r, tables);
  for (unsigned i = 0; i < registers; ++i) _mm256_storeu2_m128(&b[2 * i].Re, &a[2 * i].Re, r[i]);
}

struct TAVX2Pass : sse::TLeafPass<TAVX2Ops> {
  template <unsigned Log2>
  static void ForwardLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* t) {
    LeafPair<false, Log2>(a, b, t, TInPlace{});
  }
  template <unsigned Log2, class TIO>
  static void InverseLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* t, const TIO& io) {
    LeafPair<true, Log2>(a, b, t, io);
  }
};

const TFFTKernelSet kAVX2{"avx2-fma", Forward<TAVX2Pass>, Inverse<TAVX2Pass>};

}  // namespace

const TFFTKernelSet* AVX2Kernels() { return &kAVX2; }

}  // namespace qx::fft

#else

#include "QXFastFourierKernels.h"

namespace qx::fft {
const TFFTKernelSet* AVX2Kernels() { return nullptr; }
}  // namespace qx::fft

#endif
