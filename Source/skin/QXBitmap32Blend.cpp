#include "QXBitmap32Blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

namespace {

inline uint32_t BlendChannel(uint32_t S, uint32_t D, uint32_t W) {
  return ((int32_t(S) - int32_t(D)) * int32_t(W) + 256 * int32_t(D) + 128) >> 8;
}

inline TColor32 BlendPixel(TColor32 S, TColor32 D, uint32_t W) {
  TColor32 Result = 0;
  for (int Shift = 0; Shift < 32; Shift += 8)
    Result |= BlendChannel((S >> Shift) & 0xFF, (D >> Shift) & 0xFF, W) << Shift;
  return Result;
}

#if defined(__SSE2__)
// Two pixels per half register, one channel per 16-bit lane. Weight 256
// makes the formula return the source exactly and weight 0 the destination,
// so BlendLine's copy and skip cases need no branch.
inline __m128i BlendHalf(__m128i S, __m128i D, __m128i W) {
  __m128i V = _mm_mullo_epi16(_mm_sub_epi16(S, D), W);
  V = _mm_add_epi16(V, _mm_slli_epi16(D, 8));
  return _mm_srli_epi16(_mm_add_epi16(V, _mm_set1_epi16(128)), 8);
}

// The source alpha of four pixels broadcast to the four lanes of each pixel,
// as 16-bit values: pixels 0,1 in Lo and 2,3 in Hi.
inline void AlphaLanes(__m128i S8, __m128i& Lo, __m128i& Hi) {
  const __m128i A = _mm_srli_epi32(S8, 24);           // 32-bit lanes: As
  const __m128i A16 = _mm_or_si128(A, _mm_slli_epi32(A, 16));  // As in both halves
  Lo = _mm_unpacklo_epi32(A16, A16);
  Hi = _mm_unpackhi_epi32(A16, A16);
}

template <typename TWeight>
void BlendRows4(const TColor32* Src, TColor32* Dst, size_t& I, size_t Count, TWeight Weight) {
  for (; I + 4 <= Count; I += 4) {
    const __m128i S8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + I));
    const __m128i AlphaBits = _mm_srli_epi32(S8, 24);
    const int Mask = _mm_movemask_epi8(_mm_cmpeq_epi32(AlphaBits, _mm_setzero_si128()));
    if (Mask == 0xFFFF) continue;  // four transparent source pixels
    __m128i* D = reinterpret_cast<__m128i*>(Dst + I);
    const __m128i D8 = _mm_loadu_si128(D);
    __m128i ALo, AHi;
    AlphaLanes(S8, ALo, AHi);
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Lo = BlendHalf(_mm_unpacklo_epi8(S8, Zero), _mm_unpacklo_epi8(D8, Zero), Weight(ALo));
    const __m128i Hi = BlendHalf(_mm_unpackhi_epi8(S8, Zero), _mm_unpackhi_epi8(D8, Zero), Weight(AHi));
    _mm_storeu_si128(D, _mm_packus_epi16(Lo, Hi));
  }
}
#endif

}  // namespace

void BlendLineScalar(const TColor32* Src, TColor32* Dst, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t A = Src[I] >> 24;
    if (A == 0) continue;
    Dst[I] = A == 255 ? Src[I] : BlendPixel(Src[I], Dst[I], A);
  }
}

void BlendLineExScalar(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t Product = Master * ((Src[I] >> 24) + 1);
    if (Product <= 255) continue;
    Dst[I] = BlendPixel(Src[I], Dst[I], Product >> 8);
  }
}

void BlendLine(const TColor32* Src, TColor32* Dst, size_t Count) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i Opaque = _mm_set1_epi16(255);
  BlendRows4(Src, Dst, I, Count, [&](__m128i A) { return _mm_sub_epi16(A, _mm_cmpeq_epi16(A, Opaque)); });
#endif
  BlendLineScalar(Src + I, Dst + I, Count - I);
}

void BlendLineEx(const TColor32* Src, TColor32* Dst, size_t Count, uint32_t Master) {
  if (Master == 0) return;
  Master = std::min<uint32_t>(Master, 255);
  size_t I = 0;
#if defined(__SSE2__)
  // M * (As + 1) is at most 255 * 256 and fits an unsigned 16-bit lane.
  const __m128i M = _mm_set1_epi16(int16_t(Master));
  const __m128i One = _mm_set1_epi16(1);
  BlendRows4(Src, Dst, I, Count,
             [&](__m128i A) { return _mm_srli_epi16(_mm_mullo_epi16(M, _mm_add_epi16(A, One)), 8); });
#endif
  BlendLineExScalar(Src + I, Dst + I, Count - I, Master);
}

bool ClipDraw(int SrcWidth, int SrcHeight, int DstWidth, int DstHeight, int DstX, int DstY,
              const TRect32& SrcRect, TRect32& Src, int& OutX, int& OutY) {
  const TRect32 Clip{std::max(DstX, 0), std::max(DstY, 0), DstWidth, DstHeight};
  TRect32 R{std::max(SrcRect.Left, 0), std::max(SrcRect.Top, 0), std::min(SrcRect.Right, SrcWidth),
            std::min(SrcRect.Bottom, SrcHeight)};
  // 64-bit offsets: skin values may be anywhere in the 32-bit range.
  const int64_t Dx = int64_t(DstX) - SrcRect.Left;
  const int64_t Dy = int64_t(DstY) - SrcRect.Top;
  const int64_t L = std::max<int64_t>(R.Left + Dx, Clip.Left);
  const int64_t T = std::max<int64_t>(R.Top + Dy, Clip.Top);
  const int64_t Rt = std::min<int64_t>(R.Right + Dx, Clip.Right);
  const int64_t B = std::min<int64_t>(R.Bottom + Dy, Clip.Bottom);
  if (Rt <= L || B <= T) return false;
  Src = TRect32{int(L - Dx), int(T - Dy), int(Rt - Dx), int(B - Dy)};
  OutX = int(L);
  OutY = int(T);
  return true;
}

}  // namespace qx
