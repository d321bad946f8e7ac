#pragma once
// Inside the FFT: the shared tables and the split-radix recursion that every
// kernel set instantiates with its own pass functions. Each kernel source file
// is compiled with its own instruction set, so everything here has internal
// linkage: no inline function compiled for AVX2 can stand in for the portable
// one at link time.

#include <type_traits>

#include "QXFastFourier.h"

namespace qx::fft {

constexpr unsigned MaxLog2 = 13;

// Twiddles of one length N, for k = 0..N/4-1, w = e^(2*pi*i/N):
//   W[k]     = w^k
//   Cos2[2k] = Cos2[2k+1] = cos,  Sin2[2k] = -sin, Sin2[2k+1] = +sin
// The doubled layout lets a vector multiply interleaved (re, im) pairs by w^k
// with two multiplies and one add: x * Cos2 + swap(x) * Sin2.
struct TPassTwiddles {
  const TComplex32* W;
  const float* Cos2;
  const float* Sin2;
};

// Built once; index by log2 of the length.
const TPassTwiddles* PassTwiddles();

namespace {

inline TComplex32 Add(TComplex32 a, TComplex32 b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline TComplex32 Sub(TComplex32 a, TComplex32 b) { return {a.Re - b.Re, a.Im - b.Im}; }
inline TComplex32 Mul(TComplex32 a, TComplex32 w) { return {a.Re * w.Re - a.Im * w.Im, a.Re * w.Im + a.Im * w.Re}; }
inline TComplex32 MulConj(TComplex32 a, TComplex32 w) { return {a.Re * w.Re + a.Im * w.Im, a.Im * w.Re - a.Re * w.Im}; }
// a + i*b and a - i*b.
inline TComplex32 AddI(TComplex32 a, TComplex32 b) { return {a.Re - b.Im, a.Im + b.Re}; }
inline TComplex32 SubI(TComplex32 a, TComplex32 b) { return {a.Re + b.Im, a.Im - b.Re}; }

// One forward butterfly of the pass over x[k], x[k+q], x[k+2q], x[k+3q]:
// the sums go to the first half (even bins), (t1 + i*t2)*w^k to the third
// quarter (bins 4m+1) and (t1 - i*t2)*w^-k to the fourth (bins 4m-1).
inline void ForwardButterfly(TComplex32* x, size_t k, size_t q, TComplex32 w) {
  const TComplex32 a = x[k], b = x[k + q], c = x[k + 2 * q], d = x[k + 3 * q];
  const TComplex32 t1 = Sub(a, c), t2 = Sub(b, d);
  x[k] = Add(a, c);
  x[k + q] = Add(b, d);
  x[k + 2 * q] = Mul(AddI(t1, t2), w);
  x[k + 3 * q] = MulConj(SubI(t1, t2), w);
}

// The exact reverse of ForwardButterfly, times 2 (the unscaled inverse).
inline void InverseButterfly(TComplex32* x, size_t k, size_t q, TComplex32 w) {
  const TComplex32 e0 = x[k], e1 = x[k + q];
  const TComplex32 u = MulConj(x[k + 2 * q], w), z = Mul(x[k + 3 * q], w);
  const TComplex32 s = Add(u, z), d = Sub(u, z);
  x[k] = Add(e0, s);
  x[k + 2 * q] = Sub(e0, s);
  x[k + q] = SubI(e1, d);
  x[k + 3 * q] = AddI(e1, d);
}

inline void ScalarForwardPass(TComplex32* x, size_t from, size_t q, const TPassTwiddles& t) {
  for (size_t k = from; k < q; ++k) ForwardButterfly(x, k, q, t.W[k]);
}

inline void ScalarInversePass(TComplex32* x, size_t from, size_t q, const TPassTwiddles& t) {
  for (size_t k = from; k < q; ++k) InverseButterfly(x, k, q, t.W[k]);
}

inline void Butterfly2(TComplex32* x) {
  const TComplex32 a = x[0], b = x[1];
  x[0] = Add(a, b);
  x[1] = Sub(a, b);
}

// F(4): the pass with w = 1, then F(2) on the first half.
inline void Forward4(TComplex32* x) {
  const TComplex32 t1 = Sub(x[0], x[2]), t2 = Sub(x[1], x[3]);
  const TComplex32 s0 = Add(x[0], x[2]), s1 = Add(x[1], x[3]);
  x[0] = Add(s0, s1);
  x[1] = Sub(s0, s1);
  x[2] = AddI(t1, t2);
  x[3] = SubI(t1, t2);
}

inline void Inverse4(TComplex32* x) {
  const TComplex32 e0 = Add(x[0], x[1]), e1 = Sub(x[0], x[1]);
  const TComplex32 s = Add(x[2], x[3]), d = Sub(x[2], x[3]);
  x[0] = Add(e0, s);
  x[2] = Sub(e0, s);
  x[1] = SubI(e1, d);
  x[3] = AddI(e1, d);
}

inline void ScalarForwardLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles*) {
  return log2n == 1 ? Butterfly2(x) : Forward4(x);
}

inline void ScalarInverseLeaf(TComplex32* x, unsigned log2n, const TPassTwiddles*) {
  return log2n == 1 ? Butterfly2(x) : Inverse4(x);
}

// The butterflies and passes on vectors of TOps::Width complex values,
// interleaved (re, im), shared by the SIMD kernel sets. TOps supplies the
// vector type TVector (with +, - and * element by element), Width, Load,
// Store, Splat, TimesI, and Mul and MulConj by twiddles given as (cos, cos)
// and (-sin, sin) pairs. Passes shorter than one vector use the scalar
// butterfly.
template <class TOps>
struct TVectorPass {
  using V = typename TOps::TVector;

  static void ForwardStep(V& a, V& b, V& c, V& d, V wc, V ws) {
    const V t1 = a - c, it2 = TOps::TimesI(b - d);
    a = a + c;
    b = b + d;
    c = TOps::Mul(t1 + it2, wc, ws);
    d = TOps::MulConj(t1 - it2, wc, ws);
  }

  static void InverseStep(V& a, V& b, V& c, V& d, V wc, V ws) {
    const V u = TOps::MulConj(c, wc, ws), z = TOps::Mul(d, wc, ws);
    const V s = u + z, id = TOps::TimesI(u - z);
    c = a - s;
    a = a + s;
    d = b + id;
    b = b - id;
  }

  template <void (*Step)(V&, V&, V&, V&, V, V)>
  static size_t VectorPass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    float* f = reinterpret_cast<float*>(x);
    size_t k = 0;
    for (; k + TOps::Width <= q; k += TOps::Width) {
      float* p = f + 2 * k;
      V a = TOps::Load(p), b = TOps::Load(p + 2 * q), c = TOps::Load(p + 4 * q), d = TOps::Load(p + 6 * q);
      Step(a, b, c, d, TOps::Load(t.Cos2 + 2 * k), TOps::Load(t.Sin2 + 2 * k));
      TOps::Store(p, a), TOps::Store(p + 2 * q, b), TOps::Store(p + 4 * q, c), TOps::Store(p + 6 * q, d);
    }
    return k;
  }

  static void ForwardPass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    ScalarForwardPass(x, VectorPass<ForwardStep>(x, q, t), q, t);
  }

  static void InversePass(TComplex32* x, size_t q, const TPassTwiddles& t) {
    ScalarInversePass(x, VectorPass<InverseStep>(x, q, t), q, t);
  }

  static void Scale(TComplex32* data, size_t count, float factor) {
    float* f = reinterpret_cast<float*>(data);
    const size_t floats = 2 * count, step = 2 * TOps::Width;
    const V scale = TOps::Splat(factor);
    size_t i = 0;
    for (; i + step <= floats; i += step) TOps::Store(f + i, TOps::Load(f + i) * scale);
    for (; i < floats; ++i) f[i] *= factor;
  }
};

// TPass supplies ForwardPass(x, q, twiddles) and InversePass(x, q, twiddles)
// over the whole array of length 4q; ForwardLeaf(x, log2n, tables) and
// InverseLeaf for the lengths up to 2^LeafLog2 (at least 4); and
// ForwardLeafPair(a, b, log2n, tables) and InverseLeafPair, the same leaf on
// two separate arrays at once.
//
// The third and fourth quarters of every length are two transforms of the
// same length, and so are their own quarters and halves: the recursion keeps
// them together as a pair down to the leaves, so that a kernel set whose
// vectors hold two leaves side by side (AVX2) runs every leaf but one of the
// chain of first halves at full width.
//
// Lengths up to 2^FixedLog2 are expanded at compile time into one function
// each: no calls and no branches on the length inside them, which the many
// small sub-transforms of a split radix would otherwise pay for.
constexpr unsigned FixedLog2 = 8;

template <class TPass, unsigned Log2>
inline void ForwardFixedPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables) {
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::ForwardLeafPair(a, b, Log2, tables);
  } else {
    constexpr size_t q = size_t{1} << (Log2 - 2);
    TPass::ForwardPass(a, q, tables[Log2]);
    TPass::ForwardPass(b, q, tables[Log2]);
    ForwardFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 1>(a, b, tables);
  }
}

template <class TPass, unsigned Log2>
inline void InverseFixedPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables) {
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::InverseLeafPair(a, b, Log2, tables);
  } else {
    constexpr size_t q = size_t{1} << (Log2 - 2);
    InverseFixedPair<TPass, Log2 - 1>(a, b, tables);
    InverseFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables);
    InverseFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables);
    TPass::InversePass(a, q, tables[Log2]);
    TPass::InversePass(b, q, tables[Log2]);
  }
}

template <class TPass, unsigned Log2>
inline void ForwardFixed(TComplex32* x, const TPassTwiddles* tables) {
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::ForwardLeaf(x, Log2, tables);
  } else {
    constexpr size_t q = size_t{1} << (Log2 - 2);
    TPass::ForwardPass(x, q, tables[Log2]);
    ForwardFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables);
    ForwardFixed<TPass, Log2 - 1>(x, tables);
  }
}

template <class TPass, unsigned Log2>
inline void InverseFixed(TComplex32* x, const TPassTwiddles* tables) {
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::InverseLeaf(x, Log2, tables);
  } else {
    constexpr size_t q = size_t{1} << (Log2 - 2);
    InverseFixed<TPass, Log2 - 1>(x, tables);
    InverseFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables);
    TPass::InversePass(x, q, tables[Log2]);
  }
}

// Calls Fixed(std::integral_constant<unsigned, log2n>) for the lengths
// expanded at compile time and returns false for the longer ones.
template <class TFixed>
inline bool WithFixedLength(unsigned log2n, TFixed Fixed) {
  static_assert(FixedLog2 == 8, "the switch below lists every fixed length");
  switch (log2n) {
    case 1: return Fixed(std::integral_constant<unsigned, 1>{}), true;
    case 2: return Fixed(std::integral_constant<unsigned, 2>{}), true;
    case 3: return Fixed(std::integral_constant<unsigned, 3>{}), true;
    case 4: return Fixed(std::integral_constant<unsigned, 4>{}), true;
    case 5: return Fixed(std::integral_constant<unsigned, 5>{}), true;
    case 6: return Fixed(std::integral_constant<unsigned, 6>{}), true;
    case 7: return Fixed(std::integral_constant<unsigned, 7>{}), true;
    case 8: return Fixed(std::integral_constant<unsigned, 8>{}), true;
  }
  return false;
}

template <class TPass>
void ForwardPairRecursive(TComplex32* a, TComplex32* b, unsigned log2n, const TPassTwiddles* tables) {
  if (WithFixedLength(log2n, [&](auto l) { ForwardFixedPair<TPass, l>(a, b, tables); })) return;
  const size_t q = size_t{1} << (log2n - 2);
  TPass::ForwardPass(a, q, tables[log2n]);
  TPass::ForwardPass(b, q, tables[log2n]);
  ForwardPairRecursive<TPass>(a + 2 * q, a + 3 * q, log2n - 2, tables);
  ForwardPairRecursive<TPass>(b + 2 * q, b + 3 * q, log2n - 2, tables);
  ForwardPairRecursive<TPass>(a, b, log2n - 1, tables);
}

template <class TPass>
void InversePairRecursive(TComplex32* a, TComplex32* b, unsigned log2n, const TPassTwiddles* tables) {
  if (WithFixedLength(log2n, [&](auto l) { InverseFixedPair<TPass, l>(a, b, tables); })) return;
  const size_t q = size_t{1} << (log2n - 2);
  InversePairRecursive<TPass>(a, b, log2n - 1, tables);
  InversePairRecursive<TPass>(a + 2 * q, a + 3 * q, log2n - 2, tables);
  InversePairRecursive<TPass>(b + 2 * q, b + 3 * q, log2n - 2, tables);
  TPass::InversePass(a, q, tables[log2n]);
  TPass::InversePass(b, q, tables[log2n]);
}

template <class TPass>
void ForwardRecursive(TComplex32* x, unsigned log2n, const TPassTwiddles* tables) {
  if (WithFixedLength(log2n, [&](auto l) { ForwardFixed<TPass, l>(x, tables); })) return;
  const size_t q = size_t{1} << (log2n - 2);
  TPass::ForwardPass(x, q, tables[log2n]);
  ForwardPairRecursive<TPass>(x + 2 * q, x + 3 * q, log2n - 2, tables);
  ForwardRecursive<TPass>(x, log2n - 1, tables);
}

template <class TPass>
void InverseRecursive(TComplex32* x, unsigned log2n, const TPassTwiddles* tables) {
  if (WithFixedLength(log2n, [&](auto l) { InverseFixed<TPass, l>(x, tables); })) return;
  const size_t q = size_t{1} << (log2n - 2);
  InverseRecursive<TPass>(x, log2n - 1, tables);
  InversePairRecursive<TPass>(x + 2 * q, x + 3 * q, log2n - 2, tables);
  TPass::InversePass(x, q, tables[log2n]);
}

template <class TPass>
void Forward(TComplex32* data, unsigned log2n) {
  ForwardRecursive<TPass>(data, log2n, PassTwiddles());
}

template <class TPass>
void Inverse(TComplex32* data, unsigned log2n) {
  InverseRecursive<TPass>(data, log2n, PassTwiddles());
}

}  // namespace

// The SIMD sets; null when this build has none for the processor family.
const TFFTKernelSet* SSE2Kernels();
const TFFTKernelSet* AVX2Kernels();

}  // namespace qx::fft
