#include "QXVideoFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace qx {

namespace {

constexpr int kHueRange = 180;

struct THueTables {
  std::array<int, 2 * kHueRange + 1> Sin{};
  std::array<int, 2 * kHueRange + 1> Cos{};
  THueTables() {
    for (int h = -kHueRange; h <= kHueRange; ++h) {
      // The constant's own digits, so that the tables hold the same truncated values everywhere.
      const double radians = h * 3.1415926 / 180;
      Sin[h + kHueRange] = static_cast<int>(std::trunc(std::sin(radians) * 128));
      Cos[h + kHueRange] = static_cast<int>(std::trunc(std::cos(radians) * 128));
    }
  }
};

const THueTables& HueTables() {
  static const THueTables tables;
  return tables;
}

inline uint8_t Clamp8(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Views of a row that let the loops below work on whole pixels and
// macropixels in vector registers: a unit is one pixel (luma in the low
// byte, chroma in the high byte), a macropixel Y0 U Y1 V from the low byte up.
typedef uint16_t TUnit __attribute__((may_alias));
typedef uint32_t TMacropixel __attribute__((may_alias));
static_assert(std::endian::native == std::endian::little, "the unit views assume little-endian bytes");

inline TUnit* Units(const TYUY2Frame& frame, int r) { return reinterpret_cast<TUnit*>(frame.Row(r)); }
inline TMacropixel* Macropixels(const TYUY2Frame& frame, int r) { return reinterpret_cast<TMacropixel*>(frame.Row(r)); }

inline int LumaOf(TUnit unit) { return unit & 0xFF; }
inline TUnit WithLuma(TUnit unit, int luma) { return static_cast<TUnit>((unit & 0xFF00) | luma); }

// Processors with AVX2 get a second build of the effects, with vectors
// twice as wide as the x86-64 baseline's.
#if defined(__x86_64__) && defined(__GNUC__)
#define QX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_VECTOR_CLONES
#endif

// Neighbourhood walks shared by soften and sharpen: each luma of rows 0..H-2
// and columns 0..W-2 from itself, its right, lower and lower-right neighbours,
// none of which has been changed yet.
template <typename Kernel>
void WalkTopLeftSquares(const TYUY2Frame& frame, Kernel kernel) {
  const int last = frame.EvenWidth() - 1;
  for (int r = 0; r + 1 < frame.Height; ++r) {
    TUnit* __restrict row = Units(frame, r);
    const TUnit* __restrict below = Units(frame, r + 1);
    for (int x = 0; x < last; ++x)
      row[x] = WithLuma(row[x], kernel(LumaOf(row[x]), LumaOf(row[x + 1]), LumaOf(below[x]), LumaOf(below[x + 1])));
  }
}

// Applies Op to every luma of rows FirstRow, FirstRow + RowStep, ...
template <typename Op>
void ForEachLuma(const TYUY2Frame& frame, int firstRow, int rowStep, Op op) {
  const int width = frame.EvenWidth();
  for (int r = firstRow; r < frame.Height; r += rowStep) {
    TUnit* row = Units(frame, r);
    for (int x = 0; x < width; ++x) row[x] = WithLuma(row[x], op(LumaOf(row[x])));
  }
}

}  // namespace

TNoiseSource::TNoiseSource(uint32_t seed) {
  for (uint32_t& state : FState) {
    // splitmix-style spreading keeps the lanes apart and never zero.
    seed += 0x9E3779B9u;
    uint32_t z = seed;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    state = (z ^ (z >> 16)) | 1u;
  }
}

int HueSin(int degrees) { return HueTables().Sin[std::clamp(degrees, -kHueRange, kHueRange) + kHueRange]; }
int HueCos(int degrees) { return HueTables().Cos[std::clamp(degrees, -kHueRange, kHueRange) + kHueRange]; }

QX_VECTOR_CLONES
void Soften(const TYUY2Frame& frame) {
  WalkTopLeftSquares(frame,
                     [](int y, int right, int down, int diagonal) { return (y + right + down + diagonal) >> 2; });
}

QX_VECTOR_CLONES
void Sharpen(const TYUY2Frame& frame) {
  WalkTopLeftSquares(
      frame, [](int y, int right, int down, int diagonal) { return Clamp8((5 * y - right - down - diagonal) >> 1); });
}

QX_VECTOR_CLONES
void Grayscale(const TYUY2Frame& frame) {
  const int macropixels = frame.EvenWidth() / 2;
  for (int r = 0; r < frame.Height; ++r) {
    TMacropixel* row = Macropixels(frame, r);
    // U 112 in the second byte, V 144 in the fourth.
    for (int m = 0; m < macropixels; ++m) row[m] = (row[m] & 0x00FF00FFu) | 0x90007000u;
  }
}

QX_VECTOR_CLONES
void Negative(const TYUY2Frame& frame) {
  const int bytes = 2 * frame.EvenWidth();
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
  }
}

void FlipVertical(const TYUY2Frame& frame) {
  const int bytes = 2 * frame.EvenWidth();
  for (int r = 0; r < frame.Height / 2; ++r)
    std::swap_ranges(frame.Row(r), frame.Row(r) + bytes, frame.Row(frame.Height - 1 - r));
}

QX_VECTOR_CLONES
void FlipHorizontal(const TYUY2Frame& frame) {
  const int macropixels = frame.EvenWidth() / 2;
  for (int r = 0; r < frame.Height; ++r) {
    TMacropixel* row = Macropixels(frame, r);
    // Macropixel m takes the place of macropixel M - 1 - m with its two luma
    // bytes exchanged; its U and V stay U and V.
    std::reverse(row, row + macropixels);
    for (int m = 0; m < macropixels; ++m)
      row[m] = (row[m] & 0xFF00FF00u) | ((row[m] & 0xFFu) << 16) | ((row[m] >> 16) & 0xFFu);
  }
}

QX_VECTOR_CLONES
void Scanlines(const TYUY2Frame& frame) {
  ForEachLuma(frame, 0, 2, [](int y) { return y >> 1; });
}

// The colour effects below compute in 16-bit lanes (twice as many per
// vector as 32-bit ones). Their values are limited to the documented ranges
// first, which keeps every intermediate result within 16 bits: with hue in
// -180..180 the sine and cosine stay within +-127 except cos 0 = 128, so a
// rotated chroma stays within +-254 and times a saturation of at most 128
// within +-32512.
inline int16_t DivideBy64(int x) { return static_cast<int16_t>(static_cast<int16_t>(x) / 64); }
inline int16_t DivideBy128(int x) { return static_cast<int16_t>(static_cast<int16_t>(x) / 128); }
inline int16_t Clamp16To8(int x) { return static_cast<int16_t>(std::clamp<int16_t>(static_cast<int16_t>(x), 0, 255)); }

QX_VECTOR_CLONES
void BrightnessContrast(const TYUY2Frame& frame, int brightness, int contrast) {
  const int16_t offset = static_cast<int16_t>(std::clamp(brightness, -128, 128));
  if (contrast == NeutralContrast) {
    ForEachLuma(frame, 0, 1, [offset](int y) { return Clamp16To8(y + offset); });
    return;
  }
  const int16_t factor = static_cast<int16_t>(std::clamp(contrast, 0, 128));
  const int width = frame.EvenWidth();
  for (int r = 0; r < frame.Height; ++r) {
    TUnit* row = Units(frame, r);
    for (int x = 0; x < width; ++x) {
      // (luma + offset - 128) lies in -256..256, times the factor within 16 bits.
      const int16_t y = static_cast<int16_t>(LumaOf(row[x]) + offset - 128);
      const int16_t c = static_cast<int16_t>((row[x] >> 8) - 128);
      const int16_t newY = Clamp16To8((static_cast<int16_t>(y * factor) >> 6) + 128);
      const int16_t newC = Clamp16To8((static_cast<int16_t>(c * factor) >> 6) + 128);
      row[x] = static_cast<TUnit>(newY | (newC << 8));
    }
  }
}

QX_VECTOR_CLONES
void HueSaturation(const TYUY2Frame& frame, int hue, int saturation) {
  const int16_t sine = static_cast<int16_t>(HueSin(hue));
  const int16_t cosine = static_cast<int16_t>(HueCos(hue));
  const int16_t factor = static_cast<int16_t>(std::clamp(saturation, 0, 128));
  const int macropixels = frame.EvenWidth() / 2;
  for (int r = 0; r < frame.Height; ++r) {
    TUnit* row = Units(frame, r);
    for (int m = 0; m < macropixels; ++m) {
      const int16_t u = static_cast<int16_t>((row[2 * m] >> 8) - 128);
      const int16_t v = static_cast<int16_t>((row[2 * m + 1] >> 8) - 128);
      // Every division truncates toward zero, term by term.
      const int16_t t1 = static_cast<int16_t>(DivideBy128(u * cosine) + DivideBy128(v * sine));
      const int16_t t2 = static_cast<int16_t>(DivideBy128(v * cosine) - DivideBy128(u * sine));
      const int16_t newU = Clamp16To8(DivideBy64(t1 * factor) + 128);
      const int16_t newV = Clamp16To8(DivideBy64(t2 * factor) + 128);
      row[2 * m] = static_cast<TUnit>((row[2 * m] & 0xFF) | (newU << 8));
      row[2 * m + 1] = static_cast<TUnit>((row[2 * m + 1] & 0xFF) | (newV << 8));
    }
  }
}

QX_VECTOR_CLONES
void Noise(const TYUY2Frame& frame, int amount, TNoiseSource& source) {
  const uint16_t scale = static_cast<uint16_t>(std::clamp(amount, 0, 128));
  if (!scale) return;
  const int16_t half = static_cast<int16_t>(scale / 2);
  const int width = frame.EvenWidth();
  constexpr int lanes = TNoiseSource::Lanes;
  auto add = [scale, half](TUnit unit, uint32_t random) {
    // The low 16 bits scaled into 0 .. amount - 1.
    const int16_t n = static_cast<int16_t>((static_cast<uint32_t>(static_cast<uint16_t>(random)) * scale) >> 16);
    return WithLuma(unit, Clamp16To8(LumaOf(unit) + n - half));
  };
  for (int r = 0; r < frame.Height; ++r) {
    TUnit* row = Units(frame, r);
    int x = 0;
    for (; x + lanes <= width; x += lanes) {
      const std::array<uint32_t, lanes>& values = source.Next();
      for (int j = 0; j < lanes; ++j) row[x + j] = add(row[x + j], values[j]);
    }
    if (x < width) {
      const std::array<uint32_t, lanes>& values = source.Next();
      for (int j = 0; x + j < width; ++j) row[x + j] = add(row[x + j], values[j]);
    }
  }
}

void ApplyVideoEffects(const TYUY2Frame& frame, const TVideoEffectValues& v, TNoiseSource& source) {
  if (v.Soften) Soften(frame);
  if (v.Sharpen) Sharpen(frame);
  if (v.Grayscale) Grayscale(frame);
  if (v.Negative) Negative(frame);
  if (v.FlipVertical) FlipVertical(frame);
  if (v.FlipHorizontal) FlipHorizontal(frame);
  if (v.Scanlines) Scanlines(frame);
  if (v.ChangesLumaLevels()) BrightnessContrast(frame, v.Brightness, v.Contrast);
  if (v.ChangesColours()) HueSaturation(frame, v.Hue, v.Saturation);
  if (v.Noise) Noise(frame, v.Noise, source);
}

}  // namespace qx
