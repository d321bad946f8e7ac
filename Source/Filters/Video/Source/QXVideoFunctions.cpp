#include "QXVideoFunctions.h"

#include <algorithm>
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

// Neighbourhood walks shared by soften and sharpen: each luma of rows 0..H-2
// and columns 0..W-2 from itself, its right, lower and lower-right neighbours,
// none of which has been changed yet.
template <typename Kernel>
void WalkTopLeftSquares(const TYUY2Frame& frame, Kernel kernel) {
  const int last = frame.EvenWidth() - 1;
  for (int r = 0; r + 1 < frame.Height; ++r) {
    uint8_t* __restrict row = frame.Row(r);
    const uint8_t* __restrict below = frame.Row(r + 1);
    for (int x = 0; x < last; ++x) row[2 * x] = kernel(row[2 * x], row[2 * x + 2], below[2 * x], below[2 * x + 2]);
  }
}

// Applies Op to every luma byte of rows FirstRow, FirstRow + RowStep, ...
template <typename Op>
void ForEachLuma(const TYUY2Frame& frame, int firstRow, int rowStep, Op op) {
  const int width = frame.EvenWidth();
  for (int r = firstRow; r < frame.Height; r += rowStep) {
    uint8_t* row = frame.Row(r);
    for (int x = 0; x < width; ++x) row[2 * x] = op(row[2 * x]);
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

const std::array<uint32_t, TNoiseSource::Lanes>& TNoiseSource::Next() {
  for (uint32_t& s : FState) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
  }
  return FState;
}

int HueSin(int degrees) { return HueTables().Sin[std::clamp(degrees, -kHueRange, kHueRange) + kHueRange]; }
int HueCos(int degrees) { return HueTables().Cos[std::clamp(degrees, -kHueRange, kHueRange) + kHueRange]; }

void Soften(const TYUY2Frame& frame) {
  WalkTopLeftSquares(frame, [](int y, int right, int down, int diagonal) {
    return static_cast<uint8_t>((y + right + down + diagonal) >> 2);
  });
}

void Sharpen(const TYUY2Frame& frame) {
  WalkTopLeftSquares(
      frame, [](int y, int right, int down, int diagonal) { return Clamp8((5 * y - right - down - diagonal) >> 1); });
}

void Grayscale(const TYUY2Frame& frame) {
  const int macropixels = frame.EvenWidth() / 2;
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int m = 0; m < macropixels; ++m) {
      row[4 * m + 1] = 112;
      row[4 * m + 3] = 144;
    }
  }
}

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

void FlipHorizontal(const TYUY2Frame& frame) {
  const int macropixels = frame.EvenWidth() / 2;
  // Macropixel m takes the place of macropixel M - 1 - m with its two luma
  // bytes exchanged; its U and V stay U and V.
  auto mirrored = [](const uint8_t* p) { return std::array<uint8_t, 4>{p[2], p[1], p[0], p[3]}; };
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int left = 0, right = macropixels - 1; left <= right; ++left, --right) {
      const std::array<uint8_t, 4> a = mirrored(row + 4 * left);
      const std::array<uint8_t, 4> b = mirrored(row + 4 * right);
      std::memcpy(row + 4 * left, b.data(), 4);
      std::memcpy(row + 4 * right, a.data(), 4);
    }
  }
}

void Scanlines(const TYUY2Frame& frame) {
  ForEachLuma(frame, 0, 2, [](uint8_t y) { return static_cast<uint8_t>(y >> 1); });
}

void BrightnessContrast(const TYUY2Frame& frame, int brightness, int contrast) {
  if (contrast == NeutralContrast) {
    ForEachLuma(frame, 0, 1, [brightness](uint8_t y) { return Clamp8(y + brightness); });
    return;
  }
  const int bytes = 2 * frame.EvenWidth();
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int i = 0; i < bytes; i += 2) {
      row[i] = Clamp8((((row[i] + brightness - 128) * contrast) >> 6) + 128);
      row[i + 1] = Clamp8((((row[i + 1] - 128) * contrast) >> 6) + 128);
    }
  }
}

void HueSaturation(const TYUY2Frame& frame, int hue, int saturation) {
  const int sine = HueSin(hue);
  const int cosine = HueCos(hue);
  const int macropixels = frame.EvenWidth() / 2;
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int m = 0; m < macropixels; ++m) {
      const int u = row[4 * m + 1] - 128;
      const int v = row[4 * m + 3] - 128;
      // Every division truncates toward zero, term by term.
      const int t1 = (u * cosine) / 128 + (v * sine) / 128;
      const int t2 = (v * cosine) / 128 - (u * sine) / 128;
      row[4 * m + 1] = Clamp8((t1 * saturation) / 64 + 128);
      row[4 * m + 3] = Clamp8((t2 * saturation) / 64 + 128);
    }
  }
}

void Noise(const TYUY2Frame& frame, int amount, TNoiseSource& source) {
  if (amount <= 0) return;
  const int width = frame.EvenWidth();
  const int half = amount / 2;
  constexpr int lanes = TNoiseSource::Lanes;
  for (int r = 0; r < frame.Height; ++r) {
    uint8_t* row = frame.Row(r);
    for (int x = 0; x < width; x += lanes) {
      const std::array<uint32_t, lanes>& values = source.Next();
      const int count = std::min(lanes, width - x);
      for (int j = 0; j < count; ++j) {
        // The low 16 bits scaled into 0 .. amount - 1.
        const int n = static_cast<int>(((values[j] & 0xFFFF) * static_cast<uint32_t>(amount)) >> 16);
        row[2 * (x + j)] = Clamp8(row[2 * (x + j)] + n - half);
      }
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
