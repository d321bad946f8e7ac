#pragma once
// SSE vector operations (two complex values per register, interleaved
// (re, im)) and the leaf kernels F(2)..F(16) and I(2)..I(16) kept in
// registers. Shared by the SSE2 and AVX2 kernel sets (the AVX2 file compiles
// them with VEX encoding, and also runs them on two leaves at once, one in
// each 128-bit lane); internal linkage keeps the two builds apart.

#include <emmintrin.h>

#include "QXFastFourierKernels.h"

namespace qx::fft {

namespace {

namespace sse {

struct TOps {
  using TVector = __m128;
  static constexpr size_t Width = 2;
  static __m128 Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
  // (re, im) -> (im, re) in each pair.
  static __m128 Swap(__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }
  // i*x: (re, im) -> (-im, re).
  static __m128 TimesI(__m128 x) { return _mm_xor_ps(Swap(x), _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f)); }
  static __m128 AddI(__m128 a, __m128 b) { return a + TimesI(b); }
  static __m128 SubI(__m128 a, __m128 b) { return a - TimesI(b); }
  static __m128 Mul(__m128 x, __m128 c, __m128 s) { return x * c + Swap(x) * s; }
  static __m128 MulConj(__m128 x, __m128 c, __m128 s) { return x * c - Swap(x) * s; }

  // The lane vocabulary of the leaves (TLeaves); a lane is two complex values.
  static __m128 LaneTwiddles(const float* p) { return Load(p); }
  // The float pattern (e0, e1, e2, e3) in every lane.
  static __m128 LanePattern(float e0, float e1, float e2, float e3) { return _mm_setr_ps(e0, e1, e2, e3); }
  template <int Imm>
  static __m128 Shuffle(__m128 a, __m128 b) {
    return _mm_shuffle_ps(a, b, Imm);
  }
  // a + b * (e0, e1, e2, e3), each e +1 or -1: a sign flip and an add.
  static __m128 AddSigned(__m128 a, __m128 b, float e0, float e1, float e2, float e3) {
    const auto sign = [](float e) { return e < 0 ? -0.0f : 0.0f; };
    return a + _mm_xor_ps(b, LanePattern(sign(e0), sign(e1), sign(e2), sign(e3)));
  }
};

// The leaf transforms on lanes of two complex values. TLane is a TOps-like
// vocabulary whose vectors hold one lane (SSE) or several independent ones
// (AVX2, two leaves side by side); only operations inside a lane are used.
template <class TLane>
struct TLeaves {
  using V = typename TLane::TVector;
  using TStep = TVectorPass<TLane>;

  // Lane by lane, the floats of v picked by ImmA plus those picked by ImmB
  // with the signs (e0, e1, e2, e3): the last radix-2 steps inside a lane,
  // sign changes and turns by +-i included, in three operations.
  template <int ImmA, int ImmB>
  static V Combine(V v, float e0, float e1, float e2, float e3) {
    return TLane::AddSigned(TLane::template Shuffle<ImmA>(v, v), TLane::template Shuffle<ImmB>(v, v), e0, e1, e2, e3);
  }

  // [a, b] -> [a + b, a - b]
  static V Butterfly2(V v) { return Combine<_MM_SHUFFLE(1, 0, 1, 0), _MM_SHUFFLE(3, 2, 3, 2)>(v, 1, 1, -1, -1); }

  // F(4) of [x0 x1][x2 x3]: the pass (w = 1) gives sums [s0 s1] and
  // differences [t1 t2]; the sums take F(2), the differences become
  // t1 + i*t2 = (t1.re - t2.im, t1.im + t2.re), t1 - i*t2.
  static void Forward4(V& lo, V& hi) {
    const V s = lo + hi, t = lo - hi;
    lo = Butterfly2(s);
    hi = Combine<_MM_SHUFFLE(1, 0, 1, 0), _MM_SHUFFLE(2, 3, 2, 3)>(t, -1, 1, 1, -1);
  }

  // I(4): I(2) on both halves, then the inverse pass with w = 1: with
  // [h0 h1] = hi, the second half's I(2) turned by -i is
  // [h0 + h1, -i*(h0 - h1)] = (h0.re + h1.re, h0.im + h1.im, h0.im - h1.im, h1.re - h0.re).
  static void Inverse4(V& lo, V& hi) {
    const V e = Butterfly2(lo);
    const V m = Combine<_MM_SHUFFLE(2, 1, 1, 0), _MM_SHUFFLE(0, 3, 3, 2)>(hi, 1, 1, -1, -1);
    lo = e + m;
    hi = e - m;
  }

  // F(8) and I(8) on [x0 x1][x2 x3][x4 x5][x6 x7].
  static void Forward8(V* r, const TPassTwiddles& t) {
    TStep::ForwardStep(r[0], r[1], r[2], r[3], TLane::LaneTwiddles(t.Cos2), TLane::LaneTwiddles(t.Sin2));
    r[2] = Butterfly2(r[2]);
    r[3] = Butterfly2(r[3]);
    Forward4(r[0], r[1]);
  }

  static void Inverse8(V* r, const TPassTwiddles& t) {
    Inverse4(r[0], r[1]);
    r[2] = Butterfly2(r[2]);
    r[3] = Butterfly2(r[3]);
    TStep::InverseStep(r[0], r[1], r[2], r[3], TLane::LaneTwiddles(t.Cos2), TLane::LaneTwiddles(t.Sin2));
  }

  // F(16): the pass (two steps of two butterflies), F(4) on the last two
  // quarters, F(8) on the first half.
  static void Forward16(V* r, const TPassTwiddles* tables) {
    const TPassTwiddles& t = tables[4];
    TStep::ForwardStep(r[0], r[2], r[4], r[6], TLane::LaneTwiddles(t.Cos2), TLane::LaneTwiddles(t.Sin2));
    TStep::ForwardStep(r[1], r[3], r[5], r[7], TLane::LaneTwiddles(t.Cos2 + 4), TLane::LaneTwiddles(t.Sin2 + 4));
    Forward4(r[6], r[7]);
    Forward4(r[4], r[5]);
    Forward8(r, tables[3]);
  }

  static void Inverse16(V* r, const TPassTwiddles* tables) {
    const TPassTwiddles& t = tables[4];
    Inverse8(r, tables[3]);
    Inverse4(r[4], r[5]);
    Inverse4(r[6], r[7]);
    TStep::InverseStep(r[0], r[2], r[4], r[6], TLane::LaneTwiddles(t.Cos2), TLane::LaneTwiddles(t.Sin2));
    TStep::InverseStep(r[1], r[3], r[5], r[7], TLane::LaneTwiddles(t.Cos2 + 4), TLane::LaneTwiddles(t.Sin2 + 4));
  }

  // A whole transform of 2^Log2 <= 16 points in the lanes of r[0..].
  template <bool Inverse, unsigned Log2>
  static void Run(V* r, const TPassTwiddles* tables) {
    if constexpr (Log2 == 1)
      r[0] = Butterfly2(r[0]);
    else if constexpr (Log2 == 2)
      Inverse ? Inverse4(r[0], r[1]) : Forward4(r[0], r[1]);
    else if constexpr (Log2 == 3)
      Inverse ? Inverse8(r, tables[3]) : Forward8(r, tables[3]);
    else
      Inverse ? Inverse16(r, tables) : Forward16(r, tables);
  }
};

inline __m128 Load(const TComplex32* x) { return _mm_loadu_ps(&x->Re); }
inline void Store(TComplex32* x, __m128 v) { _mm_storeu_ps(&x->Re, v); }

// LeafInput (QXFastFourierKernels.h) two points at a time.
template <class TIO>
inline __m128 LoadLeafInput(const TIO& io, const TComplex32* x) {
  if constexpr (TIO::Scaled) {
    return Load(x) * _mm_set1_ps(io.Factor);
  } else {
    return Load(x);
  }
}

// A whole transform of 2^Log2 <= 16 points, loaded into registers once. Out
// of line: the recursion calls each leaf from many places, and its passes,
// which need their lengths known where they run, are the ones to inline.
template <bool Inverse, unsigned Log2, class TIO>
[[gnu::noinline, gnu::flatten]] void Leaf(TComplex32* x, const TPassTwiddles* tables, const TIO& io) {
  constexpr unsigned registers = 1u << (Log2 - 1);
  __m128 r[registers];
  for (unsigned i = 0; i < registers; ++i) r[i] = LoadLeafInput(io, x + 2 * i);
  TLeaves<TOps>::Run<Inverse, Log2>(r, tables);
  for (unsigned i = 0; i < registers; ++i) Store(x + 2 * i, r[i]);
}

// Everything the split-radix recursion needs from a kernel set whose passes
// are TVectorPass<TPassOps>, with these leaves, one leaf at a time.
template <class TPassOps>
struct TLeafPass : TVectorPass<TPassOps> {
  static constexpr unsigned LeafLog2 = 4;
  template <unsigned Log2>
  static void ForwardLeaf(TComplex32* x, const TPassTwiddles* t) {
    Leaf<false, Log2>(x, t, TInPlace{});
  }
  template <unsigned Log2, class TIO>
  static void InverseLeaf(TComplex32* x, const TPassTwiddles* t, const TIO& io) {
    Leaf<true, Log2>(x, t, io);
  }
  template <unsigned Log2>
  static void ForwardLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* t) {
    ForwardLeaf<Log2>(a, t), ForwardLeaf<Log2>(b, t);
  }
  template <unsigned Log2, class TIO>
  static void InverseLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles* t, const TIO& io) {
    InverseLeaf<Log2>(a, t, io), InverseLeaf<Log2>(b, t, io);
  }

  // Transposes four rows of four complex values, two registers a row: each
  // output register pairs the same point of two rows.
  static void MoveTile(const TComplex32* const rows[4], TComplex32* const columns[4]) {
    const auto load = [](const TComplex32* x) { return _mm_castps_pd(Load(x)); };
    const auto store = [](TComplex32* x, __m128d v) { Store(x, _mm_castpd_ps(v)); };
    __m128d r[4][2];
    for (size_t d = 0; d < 4; ++d) r[d][0] = load(rows[d]), r[d][1] = load(rows[d] + 2);
    for (size_t half = 0; half < 2; ++half) {
      TComplex32* even = columns[2 * half];
      TComplex32* odd = columns[2 * half + 1];
      store(even, _mm_unpacklo_pd(r[0][half], r[1][half]));
      store(even + 2, _mm_unpacklo_pd(r[2][half], r[3][half]));
      store(odd, _mm_unpackhi_pd(r[0][half], r[1][half]));
      store(odd + 2, _mm_unpackhi_pd(r[2][half], r[3][half]));
    }
  }
};

}  // namespace sse

}  // namespace

}  // namespace qx::fft
