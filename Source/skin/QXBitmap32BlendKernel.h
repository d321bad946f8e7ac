// The vector kernel of row blending, written once with GCC vector types and
// compiled twice: for the baseline instruction set (QXBitmap32Blend.cpp) and
// for AVX2 (QXBitmap32BlendAvx2.cpp, chosen at run time). Include it inside a
// namespace of its own so the two compilations stay apart, after <cstddef>,
// <cstdint> and <cstring>.
//
// Eight pixels go through at a time, one channel per unsigned 16-bit lane.
// The intermediate (Cs - Cd) * w + 256 * Cd + 128 lies in 0..65535, so lane
// arithmetic modulo 2^16 gives the exact formula; weight 256 returns the
// source and weight 0 the destination, so BlendLine's copy and skip cases
// need no branch.

typedef uint8_t TBytes __attribute__((vector_size(32)));
typedef uint16_t TLanes __attribute__((vector_size(64)));
typedef uint32_t TPixels __attribute__((vector_size(32)));

// Kind 0: BlendLine (w = As, 256 where As is 255); kind 1: BlendLineEx
// (w = (M * (As + 1)) >> 8). Returns how many pixels were done (a multiple of 8).
inline std::size_t BlendKernel(const uint32_t* Src, uint32_t* Dst, std::size_t Count, int Kind, uint32_t Master) {
  std::size_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    TPixels S32, D32;
    std::memcpy(&S32, Src + I, 32);
    const TPixels Alpha = S32 >> 24;
    std::uint64_t Any[4];
    std::memcpy(Any, &Alpha, 32);
    if ((Any[0] | Any[1] | Any[2] | Any[3]) == 0) continue;  // eight transparent pixels
    std::memcpy(&D32, Dst + I, 32);
    const TLanes S = __builtin_convertvector((TBytes)S32, TLanes);
    const TLanes D = __builtin_convertvector((TBytes)D32, TLanes);
    // The source alpha in all four channels of its pixel: byte copies by multiplication.
    const TLanes A = __builtin_convertvector((TBytes)(Alpha * 0x01010101u), TLanes);
    TLanes W;
    if (Kind == 0) W = A + ((A + 1) >> 8);  // 256 where As is 255
    else W = (TLanes)(((A + 1) * (uint16_t)Master) >> 8);
    const TLanes R = ((S - D) * W + (D << 8) + 128) >> 8;
    const TBytes Out = __builtin_convertvector(R, TBytes);
    std::memcpy(Dst + I, &Out, 32);
  }
  return I;
}
