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
  // (re, im) -> (im, re) in each pair.
  static __m256 Swap(__m256 x) { return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)); }
  // a + i*b = (a.re - b.im, a.im + b.re) and a - i*b = (a.re + b.im, a.im - b.re):
  // alternating subtractions and additions of swap(b), no sign mask needed.
  static __m256 AddI(__m256 a, __m256 b) { return _mm256_addsub_ps(a, Swap(b)); }
  static __m256 SubI(__m256 a, __m256 b) { return _mm256_fmsubadd_ps(a, _mm256_set1_ps(1.0f), Swap(b)); }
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
  // a + b * (e0, e1, e2, e3) in each lane, in one fused multiply-add.
  static __m256 AddSigned(__m256 a, __m256 b, float e0, float e1, float e2, float e3) {
    return _mm256_fmadd_ps(b, LanePattern(e0, e1, e2, e3), a);
  }
};

// The leaves' register layout for two leaves: r[i] holds a[2i], a[2i+1] in
// its low lane and b[2i], b[2i+1] in its high one. Points move as whole
// 256-bit vectors, recombined across lanes in registers: a pass's 256-bit load
// of what two 128-bit stores had just written would wait for the cache instead
// of taking the data from the store buffer, as the inverse transform's passes
// do right after its leaves.
template <class TIO>
[[gnu::always_inline]] inline void LoadLeafPair(const TIO& io, const TComplex32* a, const TComplex32* b, __m256* r,
                                                unsigned registers) {
  for (unsigned i = 0; i < registers; i += 2) {
    __m256 x = _mm256_loadu_ps(&a[2 * i].Re), y = _mm256_loadu_ps(&b[2 * i].Re);
    if constexpr (TIO::Scaled) {
      x = x * _mm256_set1_ps(io.Factor);
      y = y * _mm256_set1_ps(io.Factor);
    }
    r[i] = _mm256_permute2f128_ps(x, y, 0x20);
    r[i + 1] = _mm256_permute2f128_ps(x, y, 0x31);
  }
}

[[gnu::always_inline]] inline void StoreLeafPair(TComplex32* a, TComplex32* b, const __m256* r, unsigned registers) {
  for (unsigned i = 0; i < registers; i += 2) {
    _mm256_storeu_ps(&a[2 * i].Re, _mm256_permute2f128_ps(r[i], r[i + 1], 0x20));
    _mm256_storeu_ps(&b[2 * i].Re, _mm256_permute2f128_ps(r[i], r[i + 1], 0x31));
  }
}

// Two leaves of 2^Log2 <= 16 points at once, a in the low lanes and b in the
// high ones: the leaves' 128-bit arithmetic at full width. The recursion pairs
// leaves of 8 and 16 points only.
template <bool Inverse, unsigned Log2, class TIO>
[[gnu::noinline, gnu::flatten]] void LeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables,
                                              const TIO& io) {
  static_assert(Log2 >= 2, "the loads and stores move two registers at a time");
  constexpr unsigned registers = 1u << (Log2 - 1);
  __m256 r[registers];
  LoadLeafPair(io, a, b, r, registers);
  sse::TLeaves<TAVX2Ops>::Run<Inverse, Log2>(r, tables);
  StoreLeafPair(a, b, r, registers);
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

  // Transposes four rows of four complex values, one register a row.
  static void MoveTile(const TComplex32* const rows[4], TComplex32* const columns[4]) {
    const auto store = [](TComplex32* x, __m256d v) { _mm256_storeu_ps(&x->Re, _mm256_castpd_ps(v)); };
    __m256d r[4];
    for (size_t d = 0; d < 4; ++d) r[d] = _mm256_castps_pd(_mm256_loadu_ps(&rows[d]->Re));
    const __m256d t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const __m256d t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
    store(columns[0], _mm256_permute2f128_pd(t0, t2, 0x20));
    store(columns[1], _mm256_permute2f128_pd(t1, t3, 0x20));
    store(columns[2], _mm256_permute2f128_pd(t0, t2, 0x31));
    store(columns[3], _mm256_permute2f128_pd(t1, t3, 0x31));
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
