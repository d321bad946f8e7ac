// Blending a 1024 × 1024 surface with per-pixel alpha and with a master alpha,
// side by side with pixman's OVER on the same sizes; and reading the whole
// base skin (document and every picture it names).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <set>

#include "QXBitmap32Blend.h"
#include "QXSkinReader.h"
#include "QXSkinSource.h"

namespace {

// The blend benchmarks fill their surfaces from fixed seeds before the timed loop, so each starts
// from the same random values, and report bytes so that their rates compare directly. The
// destination is not restored between iterations: each pass blends onto the result of the one
// before. The skin benchmark instead repeats the whole way from locating the skin to loading its
// pictures in every iteration.
constexpr int Side = 1024;

qx::TQXBitmap32 RandomSurface(uint32_t Seed) {
  qx::TQXBitmap32 B(Side, Side);
  std::mt19937 Rng(Seed);
  for (int I = 0; I < Side * Side; ++I) B.Bits()[I] = Rng();
  return B;
}

void SetBytes(benchmark::State& State) {
  // One pass covers 4 MiB, so 512 passes already reach 2^31 bytes; the product has to be 64-bit.
  State.SetBytesProcessed(int64_t(State.iterations()) * Side * Side * 4);
}

void BM_BlendPerPixelAlpha(benchmark::State& State) {
  const qx::TQXBitmap32 Src = RandomSurface(1);
  qx::TQXBitmap32 Dst = RandomSurface(2);
  for (auto _ : State) {
    Src.DrawTo(Dst, 0, 0);
    benchmark::DoNotOptimize(Dst.Bits());
  }
  SetBytes(State);
}

// The baseline (SSE2) kernel alone, as on processors without AVX2.
void BM_BlendPerPixelAlphaBaseline(benchmark::State& State) {
  const qx::TQXBitmap32 Src = RandomSurface(1);
  qx::TQXBitmap32 Dst = RandomSurface(2);
  for (auto _ : State) {
    // Calls the kernel row by row instead of going through DrawTo, so the kernel is fixed here.
    for (int Y = 0; Y < Side; ++Y) qx::BlendVectorBaseline(Src.Scanline(Y), Dst.Scanline(Y), Side, 255);
    benchmark::DoNotOptimize(Dst.Bits());
  }
  SetBytes(State);
}

void BM_BlendMasterAlpha(benchmark::State& State) {
  qx::TQXBitmap32 Src = RandomSurface(1);
  Src.SetOpacity(128);
  qx::TQXBitmap32 Dst = RandomSurface(2);
  for (auto _ : State) {
    Src.DrawTo(Dst, 0, 0);
    benchmark::DoNotOptimize(Dst.Bits());
  }
  SetBytes(State);
}

// pixman works on premultiplied pixels; the random source is premultiplied once.
struct TPixman {
  // The vectors own the pixels and the images only point into them, so neither vector may be
  // resized while the images live.
  std::vector<uint32_t> SrcBits, DstBits;
  pixman_image_t* Src = nullptr;
  pixman_image_t* Dst = nullptr;
  TPixman() {
    const qx::TQXBitmap32 S = RandomSurface(1), D = RandomSurface(2);
    SrcBits.assign(S.Bits(), S.Bits() + Side * Side);
    DstBits.assign(D.Bits(), D.Bits() + Side * Side);
    for (uint32_t& P : SrcBits) {
      const uint32_t A = P >> 24;
      // Scales one channel by alpha, rounding down: 200 at alpha 128 gives 25600 / 255 = 100. No
      // channel can then exceed alpha, as premultiplied pixels require.
      auto Pre = [&](int Shift) { return (((P >> Shift) & 0xFF) * A / 255) << Shift; };
      P = (A << 24) | Pre(16) | Pre(8) | Pre(0);
    }
    Src = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, SrcBits.data(), Side * 4);
    Dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, DstBits.data(), Side * 4);
  }
  ~TPixman() {
    pixman_image_unref(Src);
    pixman_image_unref(Dst);
  }
};

void BM_PixmanOverPerPixelAlpha(benchmark::State& State) {
  TPixman P;
  for (auto _ : State) {
    pixman_image_composite32(PIXMAN_OP_OVER, P.Src, nullptr, P.Dst, 0, 0, 0, 0, 0, 0, Side, Side);
    benchmark::DoNotOptimize(P.DstBits.data());
  }
  SetBytes(State);
}

void BM_PixmanOverMasterAlpha(benchmark::State& State) {
  TPixman P;
  // pixman colours have 16 bits per channel: 0x8080 / 0xFFFF equals 128 / 255, the opacity set in
  // BM_BlendMasterAlpha. Only the mask's alpha counts here, so its colour stays zero.
  const pixman_color_t Half{0, 0, 0, 0x8080};
  pixman_image_t* Mask = pixman_image_create_solid_fill(&Half);
  for (auto _ : State) {
    pixman_image_composite32(PIXMAN_OP_OVER, P.Src, Mask, P.Dst, 0, 0, 0, 0, 0, 0, Side, Side);
    benchmark::DoNotOptimize(P.DstBits.data());
  }
  pixman_image_unref(Mask);
  SetBytes(State);
}

void BM_ReadBaseSkin(benchmark::State& State) {
  for (auto _ : State) {
    const qx::TSkinSource Source = qx::OpenSkin(qx::LocateSkin("Base", true));
    const qx::TSkinDescription Skin = qx::ReadSkinDescription(Source.Xml);
    // A set, so a picture named by several controls is loaded once per iteration.
    std::set<std::string> Files;
    for (const auto& W : Skin.Windows) {
      if (!W) continue;
      Files.insert(W->File);
      for (const qx::TSkinControl& C : W->Controls) Files.insert(C.File);
      Files.insert(W->List.ScrollBar);
      Files.insert(W->List.DragDrop);
      Files.insert(W->Logo);
    }
    // Windows and controls that name no picture leave an empty entry, which is no file to load.
    Files.erase("");
    for (const std::string& F : Files) {
      qx::TQXBitmap32 Image;
      std::string Error;
      if (!qx::LoadSkinImage(Source.Location, F, Image, Error)) State.SkipWithError(Error.c_str());
      benchmark::DoNotOptimize(Image.Bits());
    }
  }
}

BENCHMARK(BM_BlendPerPixelAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverPerPixelAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendPerPixelAlphaBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendMasterAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverMasterAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBaseSkin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
