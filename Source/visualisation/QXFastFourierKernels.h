#pragma once
// Inside the FFT: the shared tables and the split-radix recursion that every
// kernel set instantiates with its own pass functions. Each kernel source file
// is compiled with its own instruction set, so everything here has internal
// linkage: no inline function compiled for AVX2 can stand in for the portable
// one at link time.

#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "QXFastFourier.h"

namespace qx::fft {

constexpr unsigned MaxLog2 = 13;

// Twiddles of one length N, for k = 0..N/4-1, w^k = e^(2*pi*i*k/N):
//   Cos2[2k] = Cos2[2k+1] = cos,  Sin2[2k] = -sin, Sin2[2k+1] = +sin
// The doubled layout lets a vector multiply interleaved (re, im) pairs by w^k
// with two multiplies and one add: x * Cos2 + swap(x) * Sin2.
struct TPassTwiddles {
  const float* Cos2;
  const float* Sin2;
};

// Built once; index by log2 of the length. The passes take a length's
// TPassTwiddles by value: held in registers, its pointers need no reload after
// every store through the data (which the compiler must assume could alias
// them).
const TPassTwiddles* PassTwiddles();
// The moves between the kernels' order and natural order, as 4 x 4 tiles:
// the four natural bins 4g..4g+3 of almost every g sit at one position of
// four 4-entry blocks of the kernels' order, and four such g share the same
// four blocks. So a tile is four block loads, a transpose in registers and
// four stores of whole natural groups, where moving bin by bin would load an
// index, a bin and store it for every bin. A tile is 8 entries: the starts of
// the blocks holding bins 4g + 0, 1, 2, 3 (in that order), then the starts of
// the natural groups at block positions 0..3. Each direction lists the tiles
// in sets of four that share their cache lines, each line being read or
// written whole within its set, and orders the sets by the entries it stores,
// so that its stores fill lines one after another. Loose holds (natural bin,
// entry) pairs for the few bins (32 at every length from 64 on) that no tile
// covers.
struct TReorderPlan {
  std::vector<uint16_t> ToNatural, FromNatural;
  std::vector<uint16_t> Loose;
};

const TReorderPlan& ReorderPlan(unsigned log2n);

// Where the leaves of an inverse transform find their points: each loads from
// where it computes (TInPlaceScaled multiplies as it loads, so that scaling
// costs no sweep of its own).
struct TInPlace {
  static constexpr bool Scaled = false;
  float Factor = 1;
};

struct TInPlaceScaled {
  static constexpr bool Scaled = true;
  float Factor;
};

namespace {

inline TComplex32 Add(TComplex32 a, TComplex32 b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline TComplex32 Sub(TComplex32 a, TComplex32 b) { return {a.Re - b.Re, a.Im - b.Im}; }
// a + i*b and a - i*b.
inline TComplex32 AddI(TComplex32 a, TComplex32 b) { return {a.Re - b.Im, a.Im + b.Re}; }
inline TComplex32 SubI(TComplex32 a, TComplex32 b) { return {a.Re + b.Im, a.Im - b.Re}; }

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

// A leaf's point as the leaves of an inverse transform load it.
template <class TIO>
inline TComplex32 LeafInput(const TIO& io, const TComplex32* x) {
  if constexpr (TIO::Scaled) {
    return {x->Re * io.Factor, x->Im * io.Factor};
  } else {
    return *x;
  }
}

template <unsigned Log2>
inline void ScalarForwardLeaf(TComplex32* x) {
  if constexpr (Log2 == 1)
    Butterfly2(x);
  else
    Forward4(x);
}

template <unsigned Log2, class TIO>
inline void ScalarInverseLeaf(TComplex32* x, const TIO& io) {
  TComplex32 r[1u << Log2];
  for (size_t j = 0; j < std::size(r); ++j) r[j] = LeafInput(io, x + j);
  if constexpr (Log2 == 1)
    Butterfly2(r);
  else
    Inverse4(r);
  for (size_t j = 0; j < std::size(r); ++j) x[j] = r[j];
}

// The butterflies and passes on vectors of TOps::Width complex values,
// interleaved (re, im), shared by every kernel set (the portable one's vector
// is a single complex value). TOps supplies the vector type TVector (with +, -
// and * element by element), Width, Load, Store, AddI and SubI (a + i*b and
// a - i*b), and Mul and MulConj by twiddles given as (cos, cos) and (-sin, sin)
// pairs.
template <class TOps>
struct TVectorPass {
  using V = typename TOps::TVector;

  // One forward butterfly of a pass over a, b, c, d (quarter by quarter):
  // the sums go to the first half (even bins), (t1 + i*t2)*w^k to the third
  // quarter (bins 4m+1) and (t1 - i*t2)*w^-k to the fourth (bins 4m-1).
  [[gnu::always_inline]] static void ForwardStep(V& a, V& b, V& c, V& d, V wc, V ws) {
    const V t1 = a - c, t2 = b - d;
    a = a + c;
    b = b + d;
    c = TOps::Mul(TOps::AddI(t1, t2), wc, ws);
    d = TOps::MulConj(TOps::SubI(t1, t2), wc, ws);
  }

  // The exact reverse of ForwardStep, times 2 (the unscaled inverse).
  [[gnu::always_inline]] static void InverseStep(V& a, V& b, V& c, V& d, V wc, V ws) {
    const V u = TOps::MulConj(c, wc, ws), z = TOps::Mul(d, wc, ws);
    const V s = u + z, d2 = u - z;
    c = a - s;
    a = a + s;
    d = TOps::AddI(b, d2);
    b = TOps::SubI(b, d2);
  }

  [[gnu::always_inline]] static V Cos(const TPassTwiddles& t, size_t k) { return TOps::Load(t.Cos2 + 2 * k); }
  [[gnu::always_inline]] static V Sin(const TPassTwiddles& t, size_t k) { return TOps::Load(t.Sin2 + 2 * k); }

  // Count vectors stride floats apart from entry k of x on, loaded and stored
  // back.
  template <size_t Count>
  struct TPoints {
    V r[Count];
    [[gnu::always_inline]] TPoints(const TComplex32* x, size_t k, size_t stride) {
      const float* p = reinterpret_cast<const float*>(x + k);
      for (size_t j = 0; j < Count; ++j) r[j] = TOps::Load(p + j * stride);
    }
    [[gnu::always_inline]] void Store(TComplex32* x, size_t k, size_t stride) const {
      float* p = reinterpret_cast<float*>(x + k);
      for (size_t j = 0; j < Count; ++j) TOps::Store(p + j * stride, r[j]);
    }
  };

  // A pass over the 4q points reads them from `from` and stores its results
  // to `to`, the same array or another one (the outermost pass of a
  // transform that lands elsewhere moves the data on the way). The passes
  // need q (and for the double passes q / 2) to be a multiple of Width, which
  // the recursion guarantees from its leaf length up. Each is inlined where
  // its length is known (the compiler's growth limits would stop that among
  // the recursion's many instantiations).
  [[gnu::always_inline]] static void ForwardPass(const TComplex32* from, TComplex32* to, size_t q, TPassTwiddles t) {
    for (size_t k = 0; k < q; k += TOps::Width) {
      TPoints<4> p(from, k, 2 * q);
      ForwardStep(p.r[0], p.r[1], p.r[2], p.r[3], Cos(t, k), Sin(t, k));
      p.Store(to, k, 2 * q);
    }
  }

  [[gnu::always_inline]] static void InversePass(const TComplex32* from, TComplex32* to, size_t q, TPassTwiddles t) {
    for (size_t k = 0; k < q; k += TOps::Width) {
      TPoints<4> p(from, k, 2 * q);
      InverseStep(p.r[0], p.r[1], p.r[2], p.r[3], Cos(t, k), Sin(t, k));
      p.Store(to, k, 2 * q);
    }
  }

  // Two levels in one sweep: the pass over the whole array (quarter q) and
  // the pass of its first half. The butterflies at k and k + q/2 of the first
  // produce exactly the four points of the butterfly at k of the second, so
  // the eight points of the same k stay in registers for both and each point
  // of the first half is loaded and stored once instead of twice.
  [[gnu::always_inline]] static void ForwardDoublePass(const TComplex32* from, TComplex32* to, size_t q,
                                                       TPassTwiddles outer, TPassTwiddles inner) {
    const size_t h = q / 2;
    for (size_t k = 0; k < h; k += TOps::Width) {
      TPoints<8> p(from, k, q);
      V* r = p.r;
      ForwardStep(r[0], r[2], r[4], r[6], Cos(outer, k), Sin(outer, k));
      ForwardStep(r[1], r[3], r[5], r[7], Cos(outer, k + h), Sin(outer, k + h));
      ForwardStep(r[0], r[1], r[2], r[3], Cos(inner, k), Sin(inner, k));
      p.Store(to, k, q);
    }
  }

  [[gnu::always_inline]] static void InverseDoublePass(const TComplex32* from, TComplex32* to, size_t q,
                                                       TPassTwiddles outer, TPassTwiddles inner) {
    const size_t h = q / 2;
    for (size_t k = 0; k < h; k += TOps::Width) {
      TPoints<8> p(from, k, q);
      V* r = p.r;
      InverseStep(r[0], r[1], r[2], r[3], Cos(inner, k), Sin(inner, k));
      InverseStep(r[0], r[2], r[4], r[6], Cos(outer, k), Sin(outer, k));
      InverseStep(r[1], r[3], r[5], r[7], Cos(outer, k + h), Sin(outer, k + h));
      p.Store(to, k, q);
    }
  }
};

// TPass supplies ForwardPass(from, to, q, twiddles) and InversePass over the
// whole array of length 4q; ForwardDoublePass(from, to, q, outer, inner) and
// InverseDoublePass, the pass and the pass of the first half in one sweep (for
// lengths of at least 2^(LeafLog2 + 2)); ForwardLeaf<Log2>(x, tables) and
// InverseLeaf<Log2>(x, tables, io) for the lengths up to 2^LeafLog2 (at least
// 4), the inverse one loading its points as io says (TInPlace); and
// ForwardLeafPair<Log2>(a, b, tables) and InverseLeafPair(a, b, tables, io),
// the same leaf on two separate arrays at once.
//
// F(N) = pass_N, then F(N/4) on the third and on the fourth quarter, then
// F(N/2) on the first half, whose own pass joins pass_N in one sweep. The
// third and fourth quarters of every length are two transforms of the same
// length, and so are their own quarters and halves: the recursion keeps them
// together as a pair down to the leaves, so that a kernel set whose vectors
// hold two leaves side by side (AVX2) runs every leaf but one of the chain of
// first halves at full width. I(N) runs the same steps backwards.
//
// Every length is expanded at compile time into one function: no branches on
// the length inside, and the small sub-transforms, which a split radix has
// many of, are inlined into their callers.

template <class TPass, unsigned Log2>
inline void ForwardFixedPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables) {
  constexpr size_t q = (size_t{1} << Log2) / 4;
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::template ForwardLeafPair<Log2>(a, b, tables);
  } else if constexpr (Log2 == TPass::LeafLog2 + 1) {
    TPass::ForwardPass(a, a, q, tables[Log2]);
    TPass::ForwardPass(b, b, q, tables[Log2]);
    ForwardFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 1>(a, b, tables);
  } else {
    TPass::ForwardDoublePass(a, a, q, tables[Log2], tables[Log2 - 1]);
    TPass::ForwardDoublePass(b, b, q, tables[Log2], tables[Log2 - 1]);
    ForwardFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 3>(a + q, a + q + q / 2, tables);
    ForwardFixedPair<TPass, Log2 - 3>(b + q, b + q + q / 2, tables);
    ForwardFixedPair<TPass, Log2 - 2>(a, b, tables);
  }
}

template <class TPass, unsigned Log2, class TIO>
inline void InverseFixedPair(TComplex32* a, TComplex32* b, const TPassTwiddles* tables, const TIO& io) {
  constexpr size_t q = (size_t{1} << Log2) / 4;
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::template InverseLeafPair<Log2>(a, b, tables, io);
  } else if constexpr (Log2 == TPass::LeafLog2 + 1) {
    InverseFixedPair<TPass, Log2 - 1>(a, b, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables, io);
    TPass::InversePass(a, a, q, tables[Log2]);
    TPass::InversePass(b, b, q, tables[Log2]);
  } else {
    InverseFixedPair<TPass, Log2 - 2>(a, b, tables, io);
    InverseFixedPair<TPass, Log2 - 3>(a + q, a + q + q / 2, tables, io);
    InverseFixedPair<TPass, Log2 - 3>(b + q, b + q + q / 2, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(a + 2 * q, a + 3 * q, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(b + 2 * q, b + 3 * q, tables, io);
    TPass::InverseDoublePass(a, a, q, tables[Log2], tables[Log2 - 1]);
    TPass::InverseDoublePass(b, b, q, tables[Log2], tables[Log2 - 1]);
  }
}

// The chain of first halves: F(N) reads its input from `from` and leaves its
// result in x (the same array or another one), its outermost pass moving the
// data; I(N) works in x and its outermost pass stores the result to `to`.
template <class TPass, unsigned Log2>
inline void ForwardFixed(const TComplex32* from, TComplex32* x, const TPassTwiddles* tables) {
  constexpr size_t q = (size_t{1} << Log2) / 4;
  if constexpr (Log2 <= TPass::LeafLog2) {
    if (from != x) std::memcpy(x, from, sizeof(TComplex32) << Log2);
    TPass::template ForwardLeaf<Log2>(x, tables);
  } else if constexpr (Log2 == TPass::LeafLog2 + 1) {
    TPass::ForwardPass(from, x, q, tables[Log2]);
    ForwardFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables);
    ForwardFixed<TPass, Log2 - 1>(x, x, tables);
  } else {
    TPass::ForwardDoublePass(from, x, q, tables[Log2], tables[Log2 - 1]);
    ForwardFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables);
    ForwardFixedPair<TPass, Log2 - 3>(x + q, x + q + q / 2, tables);
    ForwardFixed<TPass, Log2 - 2>(x, x, tables);
  }
}

template <class TPass, unsigned Log2, class TIO>
inline void InverseFixed(TComplex32* x, TComplex32* to, const TPassTwiddles* tables, const TIO& io) {
  constexpr size_t q = (size_t{1} << Log2) / 4;
  if constexpr (Log2 <= TPass::LeafLog2) {
    TPass::template InverseLeaf<Log2>(x, tables, io);
    if (to != x) std::memcpy(to, x, sizeof(TComplex32) << Log2);
  } else if constexpr (Log2 == TPass::LeafLog2 + 1) {
    InverseFixed<TPass, Log2 - 1>(x, x, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables, io);
    TPass::InversePass(x, to, q, tables[Log2]);
  } else {
    InverseFixed<TPass, Log2 - 2>(x, x, tables, io);
    InverseFixedPair<TPass, Log2 - 3>(x + q, x + q + q / 2, tables, io);
    InverseFixedPair<TPass, Log2 - 2>(x + 2 * q, x + 3 * q, tables, io);
    TPass::InverseDoublePass(x, to, q, tables[Log2], tables[Log2 - 1]);
  }
}

// Calls Fixed(std::integral_constant<unsigned, log2n>).
template <class TFixed>
inline void WithFixedLength(unsigned log2n, TFixed Fixed) {
  static_assert(MaxLog2 == 13, "the switch below lists every length");
  switch (log2n) {
    case 1: return Fixed(std::integral_constant<unsigned, 1>{});
    case 2: return Fixed(std::integral_constant<unsigned, 2>{});
    case 3: return Fixed(std::integral_constant<unsigned, 3>{});
    case 4: return Fixed(std::integral_constant<unsigned, 4>{});
    case 5: return Fixed(std::integral_constant<unsigned, 5>{});
    case 6: return Fixed(std::integral_constant<unsigned, 6>{});
    case 7: return Fixed(std::integral_constant<unsigned, 7>{});
    case 8: return Fixed(std::integral_constant<unsigned, 8>{});
    case 9: return Fixed(std::integral_constant<unsigned, 9>{});
    case 10: return Fixed(std::integral_constant<unsigned, 10>{});
    case 11: return Fixed(std::integral_constant<unsigned, 11>{});
    case 12: return Fixed(std::integral_constant<unsigned, 12>{});
    case 13: return Fixed(std::integral_constant<unsigned, 13>{});
  }
}

// Moves the bins of a length from the kernels' order into natural order
// (ToNatural) or back, tile by tile with TPass::MoveTile(rows, columns), which
// loads four rows of 4 entries, transposes them and stores column p to
// columns[p].
template <class TPass, bool ToNatural>
inline void Reorder(const TComplex32* from, TComplex32* to, unsigned log2n) {
  const TReorderPlan& plan = ReorderPlan(log2n);
  const std::vector<uint16_t>& tiles = ToNatural ? plan.ToNatural : plan.FromNatural;
  const uint16_t* tile = tiles.data();
  for (const uint16_t* end = tile + tiles.size(); tile != end; tile += 8) {
    const uint16_t* blocks = tile + (ToNatural ? 0 : 4);
    const uint16_t* groups = tile + (ToNatural ? 4 : 0);
    const TComplex32* rows[4] = {from + blocks[0], from + blocks[1], from + blocks[2], from + blocks[3]};
    TComplex32* columns[4] = {to + groups[0], to + groups[1], to + groups[2], to + groups[3]};
    TPass::MoveTile(rows, columns);
  }
  for (size_t i = 0; i < plan.Loose.size(); i += 2) {
    const size_t bin = plan.Loose[i], entry = plan.Loose[i + 1];
    if constexpr (ToNatural)
      to[bin] = from[entry];
    else
      to[entry] = from[bin];
  }
}

// The kernel set's entries (TFFTKernelSet). In natural order the transform
// runs in the work array and the bins move between it and the caller's array
// in one tiled sweep.
template <class TPass>
void Forward(TComplex32* data, TComplex32* work, unsigned log2n, bool natural) {
  WithFixedLength(log2n, [&](auto l) {
    if (natural) {
      ForwardFixed<TPass, l>(data, work, PassTwiddles());
      Reorder<TPass, true>(work, data, l);
    } else {
      ForwardFixed<TPass, l>(data, data, PassTwiddles());
    }
  });
}

template <class TPass>
void Inverse(TComplex32* data, TComplex32* work, unsigned log2n, bool natural, float factor) {
  WithFixedLength(log2n, [&](auto l) {
    if (natural) {
      Reorder<TPass, false>(data, work, l);
      if (factor != 1.0f)
        InverseFixed<TPass, l>(work, data, PassTwiddles(), TInPlaceScaled{factor});
      else
        InverseFixed<TPass, l>(work, data, PassTwiddles(), TInPlace{});
    } else if (factor != 1.0f) {
      InverseFixed<TPass, l>(data, data, PassTwiddles(), TInPlaceScaled{factor});
    } else {
      InverseFixed<TPass, l>(data, data, PassTwiddles(), TInPlace{});
    }
  });
}

}  // namespace

// The SIMD sets; null when this build has none for the processor family.
const TFFTKernelSet* SSE2Kernels();
const TFFTKernelSet* AVX2Kernels();

}  // namespace qx::fft
