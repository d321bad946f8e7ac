#pragma once
// SSE leaf kernels F(2)..F(16) and I(2)..I(16), kept in registers: two complex
// values per register, interleaved (re, im). Shared by the SSE2 and AVX2
// kernel sets (the AVX2 file compiles them with VEX encoding); internal
// linkage keeps the two builds apart.

#include <emmintrin.h>

#include "QXFastFourierKernels.h"

namespace qx::fft {

namespace {

namespace sse {

inline __m128 Load(const TComplex32* x) { return _mm_loadu_ps(&x->Re); }
inline void Store(TComplex32* x, __m128 v) { _mm_storeu_ps(&x->Re, v); }
// (re, im) -> (im, re) in each pair.
inline __m128 Swap(__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }
// i*x: (re, im) -> (-im, re).
inline __m128 TimesI(__m128 x) { return _mm_xor_ps(Swap(x), _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f)); }
// x*w and x*conj(w) with w as (cos, cos) and (-sin, sin) pairs.
inline __m128 Mul(__m128 x, __m128 c, __m128 s) { return _mm_add_ps(_mm_mul_ps(x, c), _mm_mul_ps(Swap(x), s)); }
inline __m128 MulConj(__m128 x, __m128 c, __m128 s) { return _mm_sub_ps(_mm_mul_ps(x, c), _mm_mul_ps(Swap(x), s)); }
// The second complex value of v times i.
inline __m128 HighTimesI(__m128 v) { return _mm_shuffle_ps(v, TimesI(v), _MM_SHUFFLE(3, 2, 1, 0)); }
// The second complex value of v times -i.
inline __m128 HighTimesMinusI(__m128 v) {
  return _mm_shuffle_ps(v, _mm_xor_ps(TimesI(v), _mm_set1_ps(-0.0f)), _MM_SHUFFLE(3, 2, 1, 0));
}

// [a, b] -> [a + b, a - b]
inline __m128 Butterfly2(__m128 v) {
  const __m128 a = _mm_movelh_ps(v, v), b = _mm_movehl_ps(v, v);
  return _mm_add_ps(a, _mm_xor_ps(b, _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f)));
}

// The forward pass of one butterfly pair (two k at once).
inline void ForwardStep(__m128& a, __m128& b, __m128& c, __m128& d, __m128 wc, __m128 ws) {
  const __m128 t1 = _mm_sub_ps(a, c), it2 = TimesI(_mm_sub_ps(b, d));
  a = _mm_add_ps(a, c);
  b = _mm_add_ps(b, d);
  c = Mul(_mm_add_ps(t1, it2), wc, ws);
  d = MulConj(_mm_sub_ps(t1, it2), wc, ws);
}

inline void InverseStep(__m128& a, __m128& b, __m128& c, __m128& d, __m128 wc, __m128 ws) {
  const __m128 u = MulConj(c, wc, ws), z = Mul(d, wc, ws);
  const __m128 s = _mm_add_ps(u, z), id = TimesI(_mm_sub_ps(u, z));
  c = _mm_sub_ps(a, s);
  a = _mm_add_ps(a, s);
  d = _mm_add_ps(b, id);
  b = _mm_sub_ps(b, id);
}

// F(4) of [x0 x1][x2 x3]: the pass (w = 1) gives sums [s0 s1] and differences
// [t1 t2]; the sums take F(2), the differences become t1 + i*t2, t1 - i*t2.
inline void Forward4(__m128& lo, __m128& hi) {
  const __m128 s = _mm_add_ps(lo, hi), t = _mm_sub_ps(lo, hi);
  lo = Butterfly2(s);
  hi = Butterfly2(HighTimesI(t));
}

// I(4): I(2) on both halves, then the inverse pass with w = 1.
inline void Inverse4(__m128& lo, __m128& hi) {
  const __m128 e = Butterfly2(lo), m = HighTimesMinusI(Butterfly2(hi));
  lo = _mm_add_ps(e, m);
  hi = _mm_sub_ps(e, m);
}

inline void Forward8(__m128& r0, __m128& r1, __m128& r2, __m128& r3, const TPassTwiddles& t) {
  ForwardStep(r0, r1, r2, r3, _mm_loadu_ps(t.Cos2), _mm_loadu_ps(t.Sin2));
  r2 = Butterfly2(r2);
  r3 = Butterfly2(r3);
  Forward4(r0, r1);
}

inline void Inverse8(__m128& r0, __m128& r1, __m128& r2, __m128& r3, const TPassTwiddles& t) {
  Inverse4(r0, r1);
  r2 = Butterfly2(r2);
  r3 = Butterfly2(r3);
  InverseStep(r0, r1, r2, r3, _mm_loadu_ps(t.Cos2), _mm_loadu_ps(t.Sin2));
}

inline void ForwardLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* tables) {
  switch (log2n) {
    case 1: return Store(x, Butterfly2(Load(x)));
    case 2: {
      __m128 lo = Load(x), hi = Load(x + 2);
      Forward4(lo, hi);
      Store(x, lo), Store(x + 2, hi);
      return;
    }
    case 3: {
      __m128 r0 = Load(x), r1 = Load(x + 2), r2 = Load(x + 4), r3 = Load(x + 6);
      Forward8(r0, r1, r2, r3, tables[3]);
      Store(x, r0), Store(x + 2, r1), Store(x + 4, r2), Store(x + 6, r3);
      return;
    }
    default: {
      __m128 r[8];
      for (int i = 0; i < 8; ++i) r[i] = Load(x + 2 * i);
      const TPassTwiddles& t = tables[4];
      ForwardStep(r[0], r[2], r[4], r[6], _mm_loadu_ps(t.Cos2), _mm_loadu_ps(t.Sin2));
      ForwardStep(r[1], r[3], r[5], r[7], _mm_loadu_ps(t.Cos2 + 4), _mm_loadu_ps(t.Sin2 + 4));
      Forward4(r[6], r[7]);
      Forward4(r[4], r[5]);
      Forward8(r[0], r[1], r[2], r[3], tables[3]);
      for (int i = 0; i < 8; ++i) Store(x + 2 * i, r[i]);
    }
  }
}

inline void InverseLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles* tables) {
  switch (log2n) {
    case 1: return Store(x, Butterfly2(Load(x)));
    case 2: {
      __m128 lo = Load(x), hi = Load(x + 2);
      Inverse4(lo, hi);
      Store(x, lo), Store(x + 2, hi);
      return;
    }
    case 3: {
      __m128 r0 = Load(x), r1 = Load(x + 2), r2 = Load(x + 4), r3 = Load(x + 6);
      Inverse8(r0, r1, r2, r3, tables[3]);
      Store(x, r0), Store(x + 2, r1), Store(x + 4, r2), Store(x + 6, r3);
      return;
    }
    default: {
      __m128 r[8];
      for (int i = 0; i < 8; ++i) r[i] = Load(x + 2 * i);
      const TPassTwiddles& t = tables[4];
      Inverse8(r[0], r[1], r[2], r[3], tables[3]);
      Inverse4(r[4], r[5]);
      Inverse4(r[6], r[7]);
      InverseStep(r[0], r[2], r[4], r[6], _mm_loadu_ps(t.Cos2), _mm_loadu_ps(t.Sin2));
      InverseStep(r[1], r[3], r[5], r[7], _mm_loadu_ps(t.Cos2 + 4), _mm_loadu_ps(t.Sin2 + 4));
      for (int i = 0; i < 8; ++i) Store(x + 2 * i, r[i]);
    }
  }
}

}  // namespace sse

}  // namespace

}  // namespace qx::fft
