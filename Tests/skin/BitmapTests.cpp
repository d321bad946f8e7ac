// Surfaces: the blending formulas to the byte, clipping, primitives, the
// colour shift, and the image decoders on good and damaged files.

#include <gtest/gtest.h>

#include <random>

#include "QXBitmap32.h"
#include "QXBitmap32Blend.h"
#include "QXImageCodecs.h"
#include "QXRegion.h"

using namespace qx;

namespace {

TQXBitmap32 Filled(int W, int H, TColor32 C) {
  TQXBitmap32 B(W, H);
  B.Clear(C);
  return B;
}

std::vector<std::pair<int, int>> Painted(const TQXBitmap32& B) {
  std::vector<std::pair<int, int>> Out;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      if (B.Pixel(X, Y)) Out.push_back({X, Y});
  return Out;
}

}  // namespace

// The worked examples of the blend: half-transparent over opaque, skip, copy, master alpha.
TEST(Blend, WorkedExamplesToTheByte) {
  TColor32 Dst = Color32(100, 0, 0, 255);
  const TColor32 Src = Color32(200, 0, 0, 128);
  BlendLine(&Src, &Dst, 1);
  EXPECT_EQ(RedComponent(Dst), 150);
  EXPECT_EQ(AlphaComponent(Dst), 192);

  TColor32 Kept = 0x12345678;
  const TColor32 Clear = 0x00FFFFFF;
  BlendLine(&Clear, &Kept, 1);
  EXPECT_EQ(Kept, 0x12345678u);
  const TColor32 Opaque = 0xFF102030;
  BlendLine(&Opaque, &Kept, 1);
  EXPECT_EQ(Kept, 0xFF102030u);

  // Master 127 over an opaque source: weight (127 * 256) >> 8 = 127.
  TColor32 D = Color32(0, 0, 0, 255);
  const TColor32 S = Color32(255, 255, 255, 255);
  BlendLineEx(&S, &D, 1, 127);
  EXPECT_EQ(RedComponent(D), (255 * 127 + 128) >> 8);
  TColor32 Untouched = 0xFF000000;
  BlendLineEx(&S, &Untouched, 1, 0);
  EXPECT_EQ(Untouched, 0xFF000000u);
  // M * (As + 1) <= 255 leaves the destination.
  const TColor32 Faint = Color32(255, 255, 255, 0);
  BlendLineEx(&Faint, &Untouched, 1, 200);
  EXPECT_EQ(Untouched, 0xFF000000u);
}

// The vector paths give the scalar formulas' bytes for every alpha and odd lengths.
TEST(Blend, VectorPathMatchesScalarFormulas) {
  std::mt19937 Rng(7);
  for (size_t Count : {1u, 3u, 4u, 7u, 64u, 1027u}) {
    std::vector<TColor32> Src(Count), Dst(Count);
    for (size_t I = 0; I < Count; ++I) {
      Src[I] = Rng();
      Dst[I] = Rng();
      if (I % 5 == 0) Src[I] |= 0xFF000000;
      if (I % 7 == 0) Src[I] &= 0x00FFFFFF;
    }
    for (uint32_t Master : {255u, 254u, 128u, 1u}) {
      auto Scalar = [&](const TColor32* S, TColor32* D, size_t N) {
        if (Master == 255) BlendLineScalar(S, D, N);
        else BlendLineExScalar(S, D, N, Master);
      };
      std::vector<TColor32> Expected = Dst;
      Scalar(Src.data(), Expected.data(), Count);
      std::vector<TColor32> Line = Dst;
      if (Master == 255) BlendLine(Src.data(), Line.data(), Count);
      else BlendLineEx(Src.data(), Line.data(), Count, Master);
      ASSERT_EQ(Line, Expected) << "count " << Count << " master " << Master;
      // Each kernel on its own, the rest of the row by the formulas.
      for (auto Kernel : {BlendVectorBaseline, BlendVectorAvx2}) {
        std::vector<TColor32> Out = Dst;
        const size_t Done = Kernel(Src.data(), Out.data(), Count, Master);
        Scalar(Src.data() + Done, Out.data() + Done, Count - Done);
        ASSERT_EQ(Out, Expected) << "count " << Count << " master " << Master;
      }
    }
  }
}

// DrawTo clips the source rectangle to both surfaces and keeps positions matched.
TEST(Draw, ClipsSourceRectangleAndDestination) {
  TQXBitmap32 Src(4, 4);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Src.SetPixel(X, Y, Color32(uint8_t(X * 10), uint8_t(Y * 10), 0));
  TQXBitmap32 Dst = Filled(6, 6, 0xFF000000);
  // Source rectangle reaching left of and beyond the source: only (0..1, 2..3) is drawn,
  // shifted right by the negative left.
  Src.DrawTo(Dst, 1, 1, TRect{-2, 2, 2, 9});
  EXPECT_EQ(Dst.Pixel(3, 1), Src.Pixel(0, 2));
  EXPECT_EQ(Dst.Pixel(4, 2), Src.Pixel(1, 3));
  EXPECT_EQ(Dst.Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(Dst.Pixel(3, 3), 0xFF000000u);
  // Off the destination's edges: no write outside, the overlap lands right.
  Src.DrawTo(Dst, 4, -2, TRect{0, 0, 4, 4});
  EXPECT_EQ(Dst.Pixel(4, 0), Src.Pixel(0, 2));
  EXPECT_EQ(Dst.Pixel(5, 1), Src.Pixel(1, 3));
  // Opacity 0 and empty surfaces draw nothing.
  TQXBitmap32 Before = Dst;
  Src.SetOpacity(0);
  Src.DrawTo(Dst, 0, 0);
  TQXBitmap32 Empty;
  Empty.DrawTo(Dst, 0, 0);
  EXPECT_EQ(std::vector<TColor32>(Dst.Bits(), Dst.Bits() + 36), std::vector<TColor32>(Before.Bits(), Before.Bits() + 36));
}

// StretchDrawTo maps columns by truncation, and its own size is a plain draw.
TEST(Draw, StretchMapsNearestPixels) {
  TQXBitmap32 Src(2, 1);
  Src.SetPixel(0, 0, 0xFF0000FF);
  Src.SetPixel(1, 0, 0xFFFF0000);
  TQXBitmap32 Dst = Filled(5, 2, 0xFF000000);
  Src.StretchDrawTo(Dst, TRect{0, 0, 4, 2}, 255);
  EXPECT_EQ(Dst.Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(Dst.Pixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(Dst.Pixel(4, 0), 0xFF000000u);
  // A one-pixel-wide target takes the middle column (sw - 1) div 2.
  Src.StretchDrawTo(Dst, TRect{4, 0, 5, 2}, 255);
  EXPECT_EQ(Dst.Pixel(4, 1), 0xFF0000FFu);
}

// FillRect excludes its right and bottom; lines include both ends.
TEST(Primitives, RectanglesAndLines) {
  TQXBitmap32 B(5, 3);
  B.FillRect(0, 0, 3, 1, 0xFFFFFFFF);
  EXPECT_EQ(Painted(B), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
  B.Clear(0);
  B.HorzLine(3, 2, 1, 0xFFFFFFFF);
  B.VertLine(4, 0, 1, 0xFFFFFFFF);
  EXPECT_EQ(Painted(B), (std::vector<std::pair<int, int>>{{4, 0}, {4, 1}, {1, 2}, {2, 2}, {3, 2}}));
  B.Clear(0);
  B.FillRect(-10, -10, 100, 100, 0xFF00FF00);  // clipped, never outside
  EXPECT_EQ(Painted(B).size(), 15u);
}

// LineTo leaves out the end point, in the documented walk, and moves the pen.
TEST(Primitives, LineToWalk) {
  struct TCase {
    int X0, Y0, X1, Y1;
    std::vector<std::pair<int, int>> Pixels;
  };
  const TCase Cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
      {0, 3, 0, 0, {{0, 1}, {0, 2}, {0, 3}}},
      {3, 0, 0, 0, {{1, 0}, {2, 0}, {3, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}}},
      {0, 0, 3, 5, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {2, 2, 2, 2, {}},
  };
  for (const TCase& C : Cases) {
    TQXBitmap32 B(6, 6);
    B.MoveTo(C.X0, C.Y0);
    B.LineTo(C.X1, C.Y1, 0xFFFFFFFF);
    EXPECT_EQ(Painted(B), C.Pixels) << C.X0 << "," << C.Y0 << " to " << C.X1 << "," << C.Y1;
  }
  TQXBitmap32 B(4, 4);
  B.MoveTo(-100000, -3);
  B.LineTo(100000, 3, 0xFFFFFFFF);  // long lines outside cost nothing and write nothing outside
  B.LineTo(3, 3, 0xFFFFFFFF);
  EXPECT_FALSE(Painted(B).empty());
}

// The colour shift clamps each channel, keeps alpha, and a zero shift signals nothing.
TEST(ColorShift, ClampsAndKeepsAlpha) {
  TQXBitmap32 B(1, 1);
  B.SetPixel(0, 0, Color32(121, 175, 66, 77));
  int Signals = 0;
  B.OnChange = [&] { ++Signals; };
  B.ApplyColorShift(0, 0, 0);
  EXPECT_EQ(Signals, 0);
  B.ApplyColorShift(69, -14, -123);
  EXPECT_EQ(B.Pixel(0, 0), Color32(190, 161, 0, 77));
  EXPECT_EQ(Signals, 1);
  B.ApplyColorShift(127, 127, 127);
  EXPECT_EQ(B.Pixel(0, 0), Color32(255, 255, 127, 77));
}

// The update count pairs BeginUpdate and EndUpdate and holds back change events.
TEST(Notification, UpdateCountAndUnpairedEnd) {
  TQXBitmap32 B;
  int Signals = 0;
  B.OnChange = [&] { ++Signals; };
  B.BeginUpdate();
  B.SetSize(2, 2);
  EXPECT_EQ(Signals, 0);
  B.EndUpdate();
  B.Changed();
  EXPECT_EQ(Signals, 1);
  EXPECT_THROW(B.EndUpdate(), std::logic_error);
  EXPECT_THROW(B.SetSize(1 << 14, 1 << 14), std::runtime_error);
  EXPECT_EQ(B.Width(), 2);
}

// Fully opaque runs make the window shape; none gives an empty shape.
TEST(Region, RunsOfOpaquePixels) {
  TQXBitmap32 B(5, 2);
  B.SetPixel(0, 0, 0xFF000000);
  B.SetPixel(1, 0, 0xFF000000);
  B.SetPixel(3, 0, 0xFE000000);
  B.SetPixel(4, 0, 0xFF000000);
  EXPECT_EQ(RegionFromAlpha(B), (TRegion{{0, 0, 2, 1}, {4, 0, 5, 1}}));
  EXPECT_TRUE(RegionFromAlpha(TQXBitmap32(3, 3)).empty());
  EXPECT_EQ(CornerShape(B, TRect{2, 0, 5, 1}), (TRegion{{0, 0, 2, 1}}));
}

// --- Image files -------------------------------------------------------------

namespace {

// A tiny PNG written by our own encoder, then reshaped by hand where needed.
std::string PngOf(const TQXBitmap32& B) { return EncodePNG(B); }

uint32_t Crc(const std::string& Data) {
  uint32_t C = 0xFFFFFFFF;
  for (unsigned char Byte : Data) {
    C ^= Byte;
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320 & (0 - (C & 1)));
  }
  return ~C;
}

std::string Chunk(const std::string& Type, const std::string& Data) {
  auto Be = [](uint32_t V) {
    return std::string{char(V >> 24), char(V >> 16), char(V >> 8), char(V)};
  };
  return Be(uint32_t(Data.size())) + Type + Data + Be(Crc(Type + Data));
}

// A 2 × 1 palette image (red, green) whose tRNS makes red transparent.
std::string PalettePngWithTransparency() {
  const std::string Ihdr{0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0};
  const std::string Plte{'\xFF', 0, 0, 0, '\xFF', 0};
  const std::string Trns{0};
  // zlib stream of the raw rows "\0\0\1" (filter 0, indexes 0 and 1), stored.
  const std::string Raw{0, 0, 1};
  std::string Z{0x78, 0x01, 1, 3, 0, '\xFC', '\xFF'};
  Z += Raw;
  uint32_t A = 1, B = 0;
  for (unsigned char C : Raw) A = (A + C) % 65521, B = (B + A) % 65521;
  const uint32_t Adler = (B << 16) | A;
  Z += std::string{char(Adler >> 24), char(Adler >> 16), char(Adler >> 8), char(Adler)};
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", Ihdr) + Chunk("PLTE", Plte) + Chunk("tRNS", Trns) +
         Chunk("IDAT", Z) + Chunk("IEND", "");
}

}  // namespace

// PNG: alpha comes through; palette transparency and alpha-less images load opaque.
TEST(ImageFiles, PngAlphaOpaqueAndPalette) {
  TQXBitmap32 Src(3, 2);
  Src.SetPixel(0, 0, Color32(10, 20, 30, 40));
  Src.SetPixel(2, 1, Color32(200, 100, 50, 255));
  TQXBitmap32 Loaded;
  ASSERT_TRUE(Loaded.LoadPNGFromMemory(PngOf(Src)));
  EXPECT_EQ(Loaded.Width(), 3);
  EXPECT_EQ(Loaded.Pixel(0, 0), Color32(10, 20, 30, 40));
  EXPECT_EQ(Loaded.Pixel(1, 0), 0u);
  EXPECT_EQ(Loaded.Pixel(2, 1), Color32(200, 100, 50, 255));

  std::string Error;
  ASSERT_TRUE(Loaded.LoadPNGFromMemory(PalettePngWithTransparency(), &Error)) << Error;
  EXPECT_EQ(Loaded.Pixel(0, 0), Color32(255, 0, 0, 255));
  EXPECT_EQ(Loaded.Pixel(1, 0), Color32(0, 255, 0, 255));
}

// Damaged PNGs fail with a reason and leave the surface as it was.
TEST(ImageFiles, DamagedPngFailsCleanly) {
  TQXBitmap32 Src(16, 16);
  std::mt19937 Rng(3);
  for (int I = 0; I < 256; ++I) Src.Bits()[I] = Rng();
  const std::string Good = PngOf(Src);
  TQXBitmap32 Kept = Filled(2, 2, 0xFFABCDEF);
  for (size_t Cut : {size_t(0), size_t(8), size_t(30), Good.size() / 2, Good.size() - 40}) {
    std::string Error;
    EXPECT_FALSE(Kept.LoadPNGFromMemory(std::string_view(Good).substr(0, Cut), &Error)) << Cut;
    EXPECT_FALSE(Error.empty());
    EXPECT_EQ(Kept.Width(), 2);
    EXPECT_EQ(Kept.Pixel(1, 1), 0xFFABCDEFu);
  }
}

// A header alone cannot make the decoder fill a large image: a file smaller
// than its rows can be compressed fails at once. A uniform image packed as
// tightly as deflate allows still loads.
TEST(ImageFiles, PngSizeMustFitItsData) {
  const std::string Ihdr{0, 0, 0x20, 0, 0, 0, 0x19, 0x20, 8, 4, 0, 0, 0};  // 8192 x 6432, grey and alpha
  const std::string HeaderOnly = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", Ihdr);
  TQXBitmap32 Loaded;
  std::string Error;
  EXPECT_FALSE(Loaded.LoadPNGFromMemory(HeaderOnly, &Error));
  EXPECT_NE(Error.find("too little data"), std::string::npos) << Error;

  const std::string Uniform = PngOf(Filled(1024, 1024, 0));
  ASSERT_LT(Uniform.size(), size_t(8000));  // about 1000 : 1
  ASSERT_TRUE(Loaded.LoadPNGFromMemory(Uniform, &Error)) << Error;
  EXPECT_EQ(Loaded.Height(), 1024);
}

namespace {

std::string Le(uint32_t V, int Bytes) {
  std::string S;
  for (int I = 0; I < Bytes; ++I) S += char((V >> (8 * I)) & 0xFF);
  return S;
}

std::string Bmp(int W, int H, int Bpp, const std::string& Palette, const std::string& Pixels) {
  const uint32_t Offset = 14 + 40 + uint32_t(Palette.size());
  return "BM" + Le(Offset + uint32_t(Pixels.size()), 4) + Le(0, 4) + Le(Offset, 4) + Le(40, 4) + Le(uint32_t(W), 4) +
         Le(uint32_t(H), 4) + Le(1, 2) + Le(uint32_t(Bpp), 2) + Le(0, 4) + Le(uint32_t(Pixels.size()), 4) + Le(0, 4) +
         Le(0, 4) + Le(0, 4) + Le(0, 4) + Palette + Pixels;
}

}  // namespace

// Windows bitmaps: bottom-up rows, 24-bit opaque, 8-bit palette, 32-bit alpha; damage fails.
TEST(ImageFiles, WindowsBitmaps) {
  TQXBitmap32 B;
  // 2 × 2, 24-bit, rows padded to 8 bytes, bottom row first.
  const std::string Rows = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) + std::string("\x0A\x0B\x0C\x0D\x0E\x0F\0\0", 8);
  ASSERT_TRUE(B.LoadBMPFromMemory(Bmp(2, 2, 24, "", Rows)));
  EXPECT_EQ(B.Pixel(0, 1), Color32(3, 2, 1, 255));
  EXPECT_EQ(B.Pixel(1, 0), Color32(0x0F, 0x0E, 0x0D, 255));
  const std::string Palette = std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
  ASSERT_TRUE(B.LoadBMPFromMemory(Bmp(2, 1, 8, Palette, std::string("\x01\x00\0\0", 4))));
  EXPECT_EQ(B.Pixel(0, 0), Color32(0x60, 0x50, 0x40, 255));
  ASSERT_TRUE(B.LoadBMPFromMemory(Bmp(1, 1, 32, "", std::string("\x01\x02\x03\x80", 4))));
  EXPECT_EQ(B.Pixel(0, 0), Color32(3, 2, 1, 0x80));
  ASSERT_TRUE(B.LoadBMPFromMemory(Bmp(1, 1, 32, "", std::string("\x01\x02\x03\x00", 4))));
  EXPECT_EQ(B.Pixel(0, 0), Color32(3, 2, 1, 255));  // no alpha anywhere: opaque
  const std::string Whole = Bmp(2, 2, 24, "", Rows);
  for (size_t Cut : {size_t(2), size_t(20), Whole.size() - 1}) EXPECT_FALSE(B.LoadBMPFromMemory(Whole.substr(0, Cut)));
  EXPECT_FALSE(B.LoadBMPFromMemory(Bmp(1 << 30, 1 << 30, 24, "", Rows)));
}
