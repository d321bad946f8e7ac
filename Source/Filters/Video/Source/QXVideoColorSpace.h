#pragma once
// YUY2 frames to RGB pictures for snapshots, with integer tables built once:
// luma 16..235 and chroma around 128 (video range), truncated coefficients.

#include <cstdint>
#include <string>

#include "QXBitmap32.h"
#include "QXVideoFunctions.h"

namespace qx {

// The table entries, signed 16-bit values truncated toward zero:
// Ytab (i - 16) * 1.164, Ubtab (i - 128) * 2.018, Ugtab (i - 128) * 0.391,
// Vgtab (i - 128) * 0.813, Vrtab (i - 128) * 1.596.
struct TYUVTables {
  int16_t Y[256];
  int16_t Ub[256];
  int16_t Ug[256];
  int16_t Vg[256];
  int16_t Vr[256];
};
const TYUVTables& YUVTables();

// An opaque picture of the frame (every pixel from its own luma and its
// macropixel's chroma).
TQXBitmap32 YUY2ToBitmap(const TYUY2Frame& Frame);

// Writes Picture to FileName as PNG when the name ends in ".png" (any case),
// else as a 24-bit Windows bitmap; through a temporary file renamed over the
// target. False when it cannot be written.
bool WriteSnapshotFile(const TQXBitmap32& Picture, const std::string& FileName);

}  // namespace qx
