#pragma once
// 32-bit ARGB surfaces with straight (not premultiplied) alpha: the picture
// every skinned element is composed from.
//
// A pixel is A<<24 | R<<16 | G<<8 | B, the same layout as QImage's
// Format_ARGB32, so the user interface can wrap a surface's pixels without a
// copy. Drawing clips against both surfaces; primitives clip to the surface.
// Loading never throws: a failed load returns false with a reason and leaves
// the surface as it was.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "UTypes.h"

namespace qx {

using TColor32 = uint32_t;

struct TDecodedImage;  // QXImageCodecs.h

constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) {
  return (TColor32(A) << 24) | (TColor32(R) << 16) | (TColor32(G) << 8) | B;
}
constexpr uint8_t AlphaComponent(TColor32 C) { return C >> 24; }
constexpr uint8_t RedComponent(TColor32 C) { return (C >> 16) & 0xFF; }
constexpr uint8_t GreenComponent(TColor32 C) { return (C >> 8) & 0xFF; }
constexpr uint8_t BlueComponent(TColor32 C) { return C & 0xFF; }
// The pixel with its alpha replaced by clamp(A, 0, 255).
constexpr TColor32 SetAlphaOf(TColor32 C, int A) {
  return (C & 0x00FFFFFF) | (TColor32(A < 0 ? 0 : A > 255 ? 255 : A) << 24);
}

// An update count and a change event. Changed() fires OnChange only while no
// update is open, so a batch of changes can be announced once.
class TQXNotifiablePersistent {
 public:
  virtual ~TQXNotifiablePersistent() = default;
  void BeginUpdate() { ++FUpdateCount; }
  // Throws std::logic_error("Unpaired TQXNotifiablePersistent.EndUpdate") when no update is open.
  void EndUpdate();
  void Changed();
  int UpdateCount() const { return FUpdateCount; }
  std::function<void()> OnChange;

 private:
  int FUpdateCount = 0;
};

// Adds a lock so that a surface can be handed to another thread.
class TQXPersistent : public TQXNotifiablePersistent {
 public:
  void Lock();
  void Unlock();
  int LockCount() const { return FLockCount.load(); }

 private:
  std::recursive_mutex FLock;
  std::atomic<int> FLockCount{0};
};

class TQXCustomMap : public TQXPersistent {
 public:
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::function<void()> OnResize;

 protected:
  int FWidth = 0;
  int FHeight = 0;
};

class TQXBitmap32 : public TQXCustomMap {
 public:
  // The largest surface accepted (width × height); larger sizes fail like an
  // allocation failure instead of exhausting memory on a damaged header.
  static constexpr int64_t MaxPixels = int64_t(1) << 26;

  TQXBitmap32() = default;
  TQXBitmap32(int Width, int Height) { SetSize(Width, Height); }
  TQXBitmap32(const TQXBitmap32& Other) { Assign(Other); }
  TQXBitmap32& operator=(const TQXBitmap32& Other) {
    Assign(Other);
    return *this;
  }
  // Moves take the pixels and opacity; events stay with each object.
  TQXBitmap32(TQXBitmap32&& Other) noexcept { Swap(Other); }
  TQXBitmap32& operator=(TQXBitmap32&& Other) noexcept {
    if (this != &Other) {
      TQXBitmap32 Old;
      Old.Swap(*this);
      Swap(Other);
    }
    return *this;
  }
  ~TQXBitmap32() override;

  // Negative sizes count as 0. A new pixel array is zero-filled (transparent
  // black). Returns whether the size changed. Throws std::runtime_error("Can't
  // allocate DIB handle") when the array cannot be had.
  bool SetSize(int Width, int Height);
  void Delete() { SetSize(0, 0); }
  bool Empty() const { return FPixels.empty(); }
  void Assign(const TQXBitmap32& Source);

  uint32_t Opacity() const { return FOpacity; }
  void SetOpacity(uint32_t Value);

  // Reads a PNG when the extension is ".png" (any case), else a Windows bitmap.
  bool LoadFromFile(const std::string& Path, std::string* Error = nullptr);
  bool LoadPNGFromMemory(std::string_view Data, std::string* Error = nullptr);
  bool LoadBMPFromMemory(std::string_view Data, std::string* Error = nullptr);

  TColor32* Bits() { return FPixels.data(); }
  const TColor32* Bits() const { return FPixels.data(); }
  TColor32* Scanline(int Y) { return FPixels.data() + size_t(Y) * FWidth; }
  const TColor32* Scanline(int Y) const { return FPixels.data() + size_t(Y) * FWidth; }
  TColor32* PixelAt(int X, int Y) { return Scanline(Y) + X; }
  // 0 outside the surface.
  TColor32 Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor32 Colour);  // ignored outside the surface

  void Clear(TColor32 Colour = 0xFF000000);
  void SetAlpha(uint8_t Alpha);
  void HorzLine(int X1, int Y, int X2, TColor32 Colour);  // X1..X2 inclusive
  void VertLine(int X, int Y1, int Y2, TColor32 Colour);  // Y1..Y2 inclusive
  void FillRect(int X1, int Y1, int X2, int Y2, TColor32 Colour);  // X2, Y2 exclusive
  void MoveTo(int X, int Y) {
    FPenX = X;
    FPenY = Y;
  }
  // From the pen to (X, Y) without the end point; the pen then moves there.
  void LineTo(int X, int Y, TColor32 Colour);

  // Adds the amounts to every pixel's red, green and blue (clamped to 0..255),
  // alpha kept. All three 0: nothing happens. Target, when given, must have
  // this surface's size and receives the result instead of this surface.
  void ApplyColorShift(int Red, int Green, int Blue, TQXBitmap32* Target = nullptr);

  // Blends onto Dst with this surface's Opacity (or Alpha) as master alpha.
  // SrcRect is in this surface's coordinates; everything clips.
  void DrawTo(TQXBitmap32& Dst, int DstX, int DstY) const;
  void DrawTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect) const;
  void DrawTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect, uint32_t Alpha) const;
  // Nearest-neighbour scaling into DstRect of Dst.
  void StretchDrawTo(TQXBitmap32& Dst, const TRect& DstRect, uint32_t Alpha) const;
  // Copies SrcRect's pixels unchanged (no blending), clipped.
  void CopyTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect) const;

 private:
  void ReplacePixels(int Width, int Height, std::vector<TColor32>&& Pixels);
  void Swap(TQXBitmap32& Other) noexcept;
  // Takes a decoder's result, or passes its reason on.
  bool Adopt(bool Decoded, TDecodedImage& Image, const std::string& Reason, std::string* Error);
  std::vector<TColor32> FPixels;
  uint32_t FOpacity = 255;
  int FPenX = 0;
  int FPenY = 0;
};

}  // namespace qx
