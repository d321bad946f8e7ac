#include "QXFastFourier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "QXFastFourierKernels.h"
#include "UDebug.h"

namespace qx {

namespace fft {

namespace {

struct TTables {
  std::array<std::vector<uint16_t>, MaxLog2 + 1> Order;
  std::array<TReorderPlan, MaxLog2 + 1> Reorder;
  std::array<std::vector<float>, MaxLog2 + 1> Cos2, Sin2;
  std::array<TPassTwiddles, MaxLog2 + 1> Pass{};
};

// T(2a) from T(a): both halves get 2*T(a), then the a entries starting at
// s(2a) = 2*s(a) - t get one more, t alternating 0, 1, 0, ... from T4 on.
void BuildOrderTables(TTables& tables) {
  tables.Order[1] = {0, 1};
  unsigned s = 1, t = 0;
  for (unsigned log2n = 2; log2n <= MaxLog2; ++log2n, t ^= 1) {
    const std::vector<uint16_t>& half = tables.Order[log2n - 1];
    const size_t a = half.size();
    std::vector<uint16_t> order(2 * a);
    for (size_t i = 0; i < a; ++i) order[i] = order[i + a] = static_cast<uint16_t>(2 * half[i]);
    s = 2 * s - t;
    for (size_t j = s; j < s + a; ++j) ++order[j];
    tables.Order[log2n] = std::move(order);
  }
}

using TTile = std::array<uint16_t, 8>;  // as in TReorderPlan

// The tiles of a length, in the order of their blocks: natural groups keyed
// by the four blocks holding their bins 4g + 0..3; a key shared by four
// groups, each with its four bins at one block position and the four
// positions different, is a tile.
std::vector<TTile> FindTiles(const std::vector<uint16_t>& order) {
  std::map<std::array<uint16_t, 4>, std::vector<uint16_t>> byBlocks;
  for (size_t g = 0; g < order.size() / 4; ++g) {
    std::array<uint16_t, 4> blocks;
    for (size_t d = 0; d < 4; ++d) blocks[d] = static_cast<uint16_t>(order[4 * g + d] & ~3u);
    byBlocks[blocks].push_back(static_cast<uint16_t>(4 * g));
  }
  const auto inOnePosition = [&order](size_t start) {
    for (size_t d = 1; d < 4; ++d)
      if ((order[start + d] & 3u) != (order[start] & 3u)) return false;
    return true;
  };
  std::vector<TTile> tiles;
  for (const auto& [blocks, starts] : byBlocks) {
    if (starts.size() != 4) continue;
    TTile tile{};
    std::copy(blocks.begin(), blocks.end(), tile.begin());
    uint16_t* atPosition = tile.data() + 4;
    unsigned filled = 0;
    for (uint16_t start : starts) {
      const unsigned p = order[start] & 3u;
      if (!inOnePosition(start) || (filled >> p & 1)) break;
      atPosition[p] = start;
      filled |= 1u << p;
    }
    if (filled == 0xF) tiles.push_back(tile);
  }
  return tiles;
}

// Tiles that share a 64-byte line of either array (8 entries), as sets: each
// tile's loads share their lines with one other tile and its stores with
// another, so the sets are of four tiles (two of three, or of one at 64 points,
// where the loose bins leave gaps). Moving a set's tiles one after another
// brings each of their lines into the cache once; at 8 192 points, whose data
// and work array outgrow the first-level cache, moving the tiles by either
// array's order alone fetched every line of the other array twice.
std::vector<std::vector<TTile>> TilesSharingLines(const std::vector<TTile>& tiles) {
  std::vector<size_t> parent(tiles.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  const auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::map<unsigned, size_t> tileOfLine;  // line << 1 | array
  for (size_t i = 0; i < tiles.size(); ++i) {
    for (size_t p = 0; p < 8; ++p) {
      const unsigned line = (tiles[i][p] >> 3) << 1 | (p >= 4);
      const auto [at, isNew] = tileOfLine.emplace(line, i);
      if (!isNew) parent[root(i)] = root(at->second);
    }
  }
  std::map<size_t, std::vector<TTile>> sets;
  for (size_t i = 0; i < tiles.size(); ++i) sets[root(i)].push_back(tiles[i]);
  std::vector<std::vector<TTile>> result;
  for (auto& [rootIndex, set] : sets) result.push_back(std::move(set));
  return result;
}

// The tiles set by set, the sets and the tiles inside each ordered by the
// first entry they store (a tile's natural groups from offset 4 on, its
// blocks from offset 0), so that the stores fill lines one after another.
std::vector<uint16_t> TilesInStoreOrder(std::vector<std::vector<TTile>> sets, size_t stored) {
  const auto firstStore = [stored](const TTile& tile) {
    return *std::min_element(tile.begin() + stored, tile.begin() + stored + 4);
  };
  const auto byFirstStore = [&firstStore](const TTile& a, const TTile& b) { return firstStore(a) < firstStore(b); };
  for (auto& set : sets) std::sort(set.begin(), set.end(), byFirstStore);
  std::sort(sets.begin(), sets.end(),
            [&byFirstStore](const auto& a, const auto& b) { return byFirstStore(a[0], b[0]); });
  std::vector<uint16_t> list;
  for (const auto& set : sets)
    for (const TTile& tile : set) list.insert(list.end(), tile.begin(), tile.end());
  return list;
}

TReorderPlan BuildReorderPlan(const std::vector<uint16_t>& order) {
  const std::vector<TTile> tiles = FindTiles(order);
  const std::vector<std::vector<TTile>> sets = TilesSharingLines(tiles);
  TReorderPlan plan;
  plan.ToNatural = TilesInStoreOrder(sets, 4);
  plan.FromNatural = TilesInStoreOrder(sets, 0);
  std::vector<bool> tiled(order.size(), false);
  for (const TTile& tile : tiles)
    for (size_t p = 4; p < 8; ++p) std::fill_n(tiled.begin() + tile[p], 4, true);
  for (size_t k = 0; k < order.size(); ++k) {
    if (tiled[k]) continue;
    plan.Loose.push_back(static_cast<uint16_t>(k));
    plan.Loose.push_back(order[k]);
  }
  return plan;
}

// The angle step is rounded to double once, then multiplied, so every kernel
// set sees the same single-precision twiddles.
void BuildTwiddles(TTables& tables) {
  for (unsigned log2n = 3; log2n <= MaxLog2; ++log2n) {
    const size_t n = size_t{1} << log2n, q = n / 4;
    const double step = 2.0 * M_PI / static_cast<double>(n);
    auto& cos2 = tables.Cos2[log2n];
    auto& sin2 = tables.Sin2[log2n];
    cos2.resize(2 * q);
    sin2.resize(2 * q);
    for (size_t k = 0; k < q; ++k) {
      const double angle = step * static_cast<double>(k);
      const float cos = static_cast<float>(std::cos(angle)), sin = static_cast<float>(std::sin(angle));
      cos2[2 * k] = cos2[2 * k + 1] = cos;
      sin2[2 * k] = -sin;
      sin2[2 * k + 1] = sin;
    }
    tables.Pass[log2n] = {cos2.data(), sin2.data()};
  }
}

const TTables& Tables() {
  static const TTables tables = [] {
    TTables built;
    BuildOrderTables(built);
    for (unsigned log2n = 1; log2n <= MaxLog2; ++log2n) built.Reorder[log2n] = BuildReorderPlan(built.Order[log2n]);
    BuildTwiddles(built);
    return built;
  }();
  return tables;
}

// One complex value as the vector of TVectorPass: the portable set runs the
// same passes as the SIMD sets, one butterfly at a time.
struct TScalarVector {
  float Re, Im;
  friend TScalarVector operator+(TScalarVector a, TScalarVector b) { return {a.Re + b.Re, a.Im + b.Im}; }
  friend TScalarVector operator-(TScalarVector a, TScalarVector b) { return {a.Re - b.Re, a.Im - b.Im}; }
  friend TScalarVector operator*(TScalarVector a, TScalarVector b) { return {a.Re * b.Re, a.Im * b.Im}; }
};

struct TScalarOps {
  using TVector = TScalarVector;
  static constexpr size_t Width = 1;
  static TVector Load(const float* p) { return {p[0], p[1]}; }
  static void Store(float* p, TVector v) { p[0] = v.Re, p[1] = v.Im; }
  static TVector Swap(TVector x) { return {x.Im, x.Re}; }
  static TVector AddI(TVector a, TVector b) { return {a.Re - b.Im, a.Im + b.Re}; }
  static TVector SubI(TVector a, TVector b) { return {a.Re + b.Im, a.Im - b.Re}; }
  static TVector Mul(TVector x, TVector c, TVector s) { return x * c + Swap(x) * s; }
  static TVector MulConj(TVector x, TVector c, TVector s) { return x * c - Swap(x) * s; }
};

struct TPortablePass : TVectorPass<TScalarOps> {
  static constexpr unsigned LeafLog2 = 2;
  template <unsigned Log2>
  static void ForwardLeaf(TComplex32* x, const TPassTwiddles*) {
    ScalarForwardLeaf<Log2>(x);
  }
  template <unsigned Log2, class TIO>
  static void InverseLeaf(TComplex32* x, const TPassTwiddles*, const TIO& io) {
    ScalarInverseLeaf<Log2>(x, io);
  }
  template <unsigned Log2>
  static void ForwardLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles*) {
    ScalarForwardLeaf<Log2>(a), ScalarForwardLeaf<Log2>(b);
  }
  template <unsigned Log2, class TIO>
  static void InverseLeafPair(TComplex32* a, TComplex32* b, const TPassTwiddles*, const TIO& io) {
    ScalarInverseLeaf<Log2>(a, io), ScalarInverseLeaf<Log2>(b, io);
  }
  static void MoveTile(const TComplex32* const rows[4], TComplex32* const columns[4]) {
    for (size_t p = 0; p < 4; ++p)
      for (size_t d = 0; d < 4; ++d) columns[p][d] = rows[d][p];
  }
};

const TFFTKernelSet kPortable{"portable", Forward<TPortablePass>, Inverse<TPortablePass>};

// 64-byte alignment keeps every vector load of a power-of-two sub-array
// inside one cache line.
TComplex32* AllocateBuffer() {
  void* memory = ::operator new(sizeof(TComplex32) * TQXFFT::MaxSize, std::align_val_t{64});
  std::memset(memory, 0, sizeof(TComplex32) * TQXFFT::MaxSize);
  return static_cast<TComplex32*>(memory);
}

void FreeBuffer(TComplex32* buffer) { ::operator delete(buffer, std::align_val_t{64}); }

}  // namespace

const TPassTwiddles* PassTwiddles() { return Tables().Pass.data(); }

const TReorderPlan& ReorderPlan(unsigned log2n) { return Tables().Reorder[log2n]; }

}  // namespace fft

namespace {

// Every processor with AVX2 that we know of has FMA too, but the two are
// reported apart, so the AVX2 kernels (which use both) check both.
bool HasFMA() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

}  // namespace

const TFFTKernelSet& PortableFFTKernels() { return fft::kPortable; }

std::vector<const TFFTKernelSet*> SupportedFFTKernels() {
  std::vector<const TFFTKernelSet*> sets{&fft::kPortable};
  const TCPUCaps& caps = CPUCaps();
  if (caps.SSE2 && fft::SSE2Kernels()) sets.push_back(fft::SSE2Kernels());
  if (caps.AVX2 && HasFMA() && fft::AVX2Kernels()) sets.push_back(fft::AVX2Kernels());
  return sets;
}

const TFFTKernelSet& SelectedFFTKernels() {
  static const TFFTKernelSet& selected = *SupportedFFTKernels().back();
  return selected;
}

const uint16_t* OrderTable(unsigned Log2Size) { return fft::Tables().Order[Log2Size].data(); }

TQXFFT::TQXFFT()
    : FData(fft::AllocateBuffer()), FScratch(fft::AllocateBuffer()), FKernels(&SelectedFFTKernels()) {
  fft::PassTwiddles();  // builds the shared tables before the first transform
}

TQXFFT::~TQXFFT() {
  fft::FreeBuffer(FData);
  fft::FreeBuffer(FScratch);
}

void TQXFFT::SetFFTSize(TQXFFTSize Size) { FFFTSize = Size <= fts8192 ? Size : fts8192; }

void TQXFFT::Forward() { FKernels->Forward(FData, FScratch, Log2Size(), FReOrder); }

void TQXFFT::Inverse() {
  const unsigned log2n = Log2Size();
  const float factor = FScale ? 1.0f / static_cast<float>(1u << log2n) : 1.0f;
  FKernels->Inverse(FData, FScratch, log2n, FReOrder, factor);
}

void TQXFFT::Clear() { std::memset(FData, 0, sizeof(TComplex32) * MaxSize); }

}  // namespace qx
