#include "QXVideoColorSpace.h"

#include <algorithm>

#include "QXConfig.h"
#include "QXImageCodecs.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr int kSnapshotPNGLevel = 1;

TYUVTables MakeTables() {
  TYUVTables t{};
  for (int i = 0; i < 256; ++i) {
    // Conversion to an integer truncates toward zero, as the tables are defined.
    t.Y[i] = static_cast<int16_t>((i - 16) * 1.164);
    t.Ub[i] = static_cast<int16_t>((i - 128) * 2.018);
    t.Ug[i] = static_cast<int16_t>((i - 128) * 0.391);
    t.Vg[i] = static_cast<int16_t>((i - 128) * 0.813);
    t.Vr[i] = static_cast<int16_t>((i - 128) * 1.596);
  }
  return t;
}

inline uint8_t Clamp8(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

const TYUVTables& YUVTables() {
  static const TYUVTables tables = MakeTables();
  return tables;
}

TQXBitmap32 YUY2ToBitmap(const TYUY2Frame& frame) {
  const TYUVTables& t = YUVTables();
  TQXBitmap32 picture(frame.EvenWidth(), frame.Height);
  for (int r = 0; r < frame.Height; ++r) {
    const uint8_t* row = frame.Row(r);
    TColor32* target = picture.Scanline(r);
    for (int x = 0; x < frame.EvenWidth(); ++x) {
      const uint8_t* macropixel = row + 4 * (x / 2);
      const int y = t.Y[row[2 * x]];
      const int u = macropixel[1];
      const int v = macropixel[3];
      target[x] = Color32(Clamp8(y + t.Vr[v]), Clamp8(y - t.Ug[u] - t.Vg[v]), Clamp8(y + t.Ub[u]));
    }
  }
  return picture;
}

bool WriteSnapshotFile(const TQXBitmap32& picture, const std::string& fileName) {
  const bool png = LowerCase(fileName).ends_with(".png");
  // A fast level: the user waits for the file, and a frame's size makes the
  // smallest level take seconds.
  const std::string data = png ? EncodePNG(picture, kSnapshotPNGLevel) : EncodeBMP(picture);
  return !data.empty() && WriteFileAtomically(fileName, data);
}

}  // namespace qx
