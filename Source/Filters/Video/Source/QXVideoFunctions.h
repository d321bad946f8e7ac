#pragma once
// The software video effects on packed YUY2 frames: rows from the top, each
// row Width / 2 macropixels of four bytes Y0 U Y1 V. Every effect works in
// place with integer arithmetic; nothing allocates. A two-byte unit (Y, C) is
// one pixel: its luma and the chroma byte it carries (U for even pixels, V for
// odd ones).
//
// The hue rotation reads sine and cosine tables in 128ths, built once.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qx {

// Neutral colour values.
inline constexpr int16_t NeutralContrast = 64;
inline constexpr int16_t NeutralSaturation = 64;

// Everything one frame is processed with.
struct TVideoEffectValues {
  bool Soften = false;
  bool Sharpen = false;
  bool Grayscale = false;
  bool Negative = false;
  bool FlipVertical = false;
  bool FlipHorizontal = false;
  bool Scanlines = false;
  int16_t Brightness = 0;                  // luma offset, -128..128
  int16_t Contrast = NeutralContrast;      // in 64ths, 0..128
  int16_t Saturation = NeutralSaturation;  // in 64ths, 0..128
  int16_t Hue = 0;                         // degrees, -180..180
  uint8_t Noise = 0;                       // amplitude, 0..128

  bool Switches() const {
    return Soften || Sharpen || Grayscale || Negative || FlipVertical || FlipHorizontal || Scanlines;
  }
  bool ChangesLumaLevels() const { return Brightness != 0 || Contrast != NeutralContrast; }
  bool ChangesColours() const { return Hue != 0 || Saturation != NeutralSaturation; }
  // Nothing to do: frames pass untouched.
  bool Neutral() const { return !Switches() && !ChangesLumaLevels() && !ChangesColours() && Noise == 0; }
};

struct TYUY2Frame {
  uint8_t* Data = nullptr;
  int Width = 0;  // pixels; odd widths leave their last pixel alone
  int Height = 0;
  int Stride = 0;  // bytes per row, at least 2 * Width
  uint8_t* Row(int R) const { return Data + static_cast<ptrdiff_t>(R) * Stride; }
  int EvenWidth() const { return Width & ~1; }
};

// Uniform pseudo-random numbers for the noise effect: sixteen xorshift
// generators side by side, so that a row of noise is computed in vectors.
class TNoiseSource {
 public:
  static constexpr int Lanes = 16;
  explicit TNoiseSource(uint32_t Seed = 0x9E3779B9u);
  // Lanes fresh values; each one's low 16 bits are uniform in 0..65535.
  const std::array<uint32_t, Lanes>& Next() {
    for (uint32_t& s : FState) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
    }
    return FState;
  }

 private:
  std::array<uint32_t, Lanes> FState;
};

// trunc(sin(h degrees) * 128) and trunc(cos(h degrees) * 128) for h in -180..180.
int HueSin(int Degrees);
int HueCos(int Degrees);

// 2 x 2 box average anchored at each pixel's top-left; the last row and
// column keep their values; chroma unchanged.
void Soften(const TYUY2Frame& Frame);
// The same walk with 5 x centre - the three neighbours, halved and clamped.
void Sharpen(const TYUY2Frame& Frame);
// Every U to 112 and every V to 144: one warm tone.
void Grayscale(const TYUY2Frame& Frame);
// Every luma and chroma byte inverted.
void Negative(const TYUY2Frame& Frame);
void FlipVertical(const TYUY2Frame& Frame);
// A mirror image: luma mirrored pixel by pixel, chroma macropixel by
// macropixel, so that every colour stays what it was.
void FlipHorizontal(const TYUY2Frame& Frame);
// Luma halved in rows 0, 2, 4, ...
void Scanlines(const TYUY2Frame& Frame);
// Brightness is a luma offset; Contrast in 64ths scales luma and chroma
// around their middle (with Contrast 64 only the offset is applied).
void BrightnessContrast(const TYUY2Frame& Frame, int Brightness, int Contrast);
// Rotates the chroma by Hue degrees (clamped to -180..180) and scales it by
// Saturation in 64ths.
void HueSaturation(const TYUY2Frame& Frame, int Hue, int Saturation);
// Every luma moves by a fresh uniform value in -Amount/2 .. Amount - 1 - Amount/2.
void Noise(const TYUY2Frame& Frame, int Amount, TNoiseSource& Source);

// Every effect Values switch on, in the fixed order: soften, sharpen,
// grayscale, negative, vertical flip, horizontal flip, scanlines, brightness
// and contrast, hue and saturation, noise.
void ApplyVideoEffects(const TYUY2Frame& Frame, const TVideoEffectValues& Values, TNoiseSource& Source);

}  // namespace qx
