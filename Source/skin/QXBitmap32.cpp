/*
 * Keeps a 32-bit pixel surface and does its sizing, loading, drawing and copying onto other
 * surfaces. Loads and assignments end in ReplacePixels, which sets the array and both sizes before
 * any event fires. Draws between surfaces are clipped first and then blended or copied row by row.
 * Drawing calls that get past their early exits report through Changed(), which stays silent while
 * an update is open. Only the destructor takes the lock by itself, so code that shares a surface
 * between threads must hold Lock() around its calls.
 */
#include "QXBitmap32.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "QXBitmap32Blend.h"
#include "QXImageCodecs.h"
#include "UFunctions.h"

namespace qx {

// Only lowers the count and announces nothing: a batch needs its own Changed() after the last
// EndUpdate.
void TQXNotifiablePersistent::EndUpdate() {
  if (FUpdateCount <= 0) throw std::logic_error("Unpaired TQXNotifiablePersistent.EndUpdate");
  --FUpdateCount;
}

void TQXNotifiablePersistent::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}

// The count moves only while the mutex is held; it is atomic so that LockCount() can be read
// without the lock. The mutex is recursive, so one thread may nest calls, each with its Unlock.
void TQXPersistent::Lock() {
  FLock.lock();
  ++FLockCount;
}

void TQXPersistent::Unlock() {
  --FLockCount;
  FLock.unlock();
}

TQXBitmap32::~TQXBitmap32() {
  Lock();
  FPixels.clear();
  FPixels.shrink_to_fit();
  Unlock();
}

// The new array is built before any member changes, so a throw leaves the old size and pixels in
// place. The old picture is not carried over to the new size.
bool TQXBitmap32::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == FWidth && Height == FHeight) return false;
  std::vector<TColor32> Pixels;
  if (Width > 0 && Height > 0) {
    // The product is taken in 64 bits because two large int sizes would overflow 32. 8192 x 8192
    // is exactly the limit and still passes.
    if (int64_t(Width) * Height > MaxPixels) throw std::runtime_error("Can't allocate DIB handle");
    try {
      Pixels.assign(size_t(Width) * size_t(Height), 0);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("Can't allocate DIB handle");
    }
  }
  FPixels = std::move(Pixels);
  FWidth = Width;
  FHeight = Height;
  Changed();
  // OnResize fires after the change event and, unlike it, also while an update is open.
  if (OnResize) OnResize();
  return true;
}

// Pixels must hold exactly Width * Height entries, since Scanline computes its addresses from
// FWidth without a check.
void TQXBitmap32::ReplacePixels(int Width, int Height, std::vector<TColor32>&& Pixels) {
  const bool Resized = Width != FWidth || Height != FHeight;
  FPixels = std::move(Pixels);
  FWidth = Width;
  FHeight = Height;
  Changed();
  if (Resized && OnResize) OnResize();
}

// Fires no events and leaves callbacks, update count and lock with their objects, which lets the
// moves be noexcept.
void TQXBitmap32::Swap(TQXBitmap32& Other) noexcept {
  std::swap(FPixels, Other.FPixels);
  std::swap(FWidth, Other.FWidth);
  std::swap(FHeight, Other.FHeight);
  std::swap(FOpacity, Other.FOpacity);
  std::swap(FPenX, Other.FPenX);
  std::swap(FPenY, Other.FPenY);
}

// Copies pixels, size and opacity but not the pen. Opacity is set first, so a change handler
// already sees the new value.
void TQXBitmap32::Assign(const TQXBitmap32& Source) {
  if (&Source == this) return;
  FOpacity = Source.FOpacity;
  ReplacePixels(Source.FWidth, Source.FHeight, std::vector<TColor32>(Source.FPixels));
}

void TQXBitmap32::SetOpacity(uint32_t Value) {
  if (Value == FOpacity) return;
  FOpacity = Value;
  Changed();
}

// Decoders fill a separate image, so the surface is touched only after a success. Error may be
// null.
bool TQXBitmap32::Adopt(bool Decoded, TDecodedImage& Image, const std::string& Reason, std::string* Error) {
  if (!Decoded) {
    if (Error) *Error = Reason;
    return false;
  }
  ReplacePixels(Image.Width, Image.Height, std::move(Image.Pixels));
  return true;
}

bool TQXBitmap32::LoadFromFile(const std::string& Path, std::string* Error) {
  TDecodedImage Image;
  std::string Reason;
  const bool IsPNG = LowerCase(ExtractFileExt(Path)) == ".png";
  // Image and Reason go in by reference, so the decoder has filled them before Adopt's body reads
  // them.
  return Adopt(ReadImageFile(Path, IsPNG, Image, Reason), Image, Reason, Error);
}

bool TQXBitmap32::LoadPNGFromMemory(std::string_view Data, std::string* Error) {
  TDecodedImage Image;
  std::string Reason;
  return Adopt(DecodePNG(Data, Image, Reason), Image, Reason, Error);
}

bool TQXBitmap32::LoadBMPFromMemory(std::string_view Data, std::string* Error) {
  TDecodedImage Image;
  std::string Reason;
  return Adopt(DecodeBMP(Data, Image, Reason), Image, Reason, Error);
}

TColor32 TQXBitmap32::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return Scanline(Y)[X];
}

void TQXBitmap32::SetPixel(int X, int Y, TColor32 Colour) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  Scanline(Y)[X] = Colour;
  Changed();
}

void TQXBitmap32::Clear(TColor32 Colour) {
  std::fill(FPixels.begin(), FPixels.end(), Colour);
  Changed();
}

void TQXBitmap32::SetAlpha(uint8_t Alpha) {
  for (TColor32& P : FPixels) P = (P & 0x00FFFFFF) | (TColor32(Alpha) << 24);
  Changed();
}

// Turns the inclusive end into FillRect's exclusive one: 2..5 becomes 2 and 6, four pixels.
// INT32_MAX is passed unchanged because adding 1 would overflow.
void TQXBitmap32::HorzLine(int X1, int Y, int X2, TColor32 Colour) {
  if (X1 > X2) std::swap(X1, X2);
  FillRect(X1, Y, X2 == INT32_MAX ? X2 : X2 + 1, Y == INT32_MAX ? Y : Y + 1, Colour);
}

void TQXBitmap32::VertLine(int X, int Y1, int Y2, TColor32 Colour) {
  if (Y1 > Y2) std::swap(Y1, Y2);
  FillRect(X, Y1, X == INT32_MAX ? X : X + 1, Y2 == INT32_MAX ? Y2 : Y2 + 1, Colour);
}

// Reversed corners are not swapped; they count as empty, draw nothing and fire no event.
void TQXBitmap32::FillRect(int X1, int Y1, int X2, int Y2, TColor32 Colour) {
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, FWidth);
  Y2 = std::min(Y2, FHeight);
  if (X1 >= X2 || Y1 >= Y2) return;
  for (int Y = Y1; Y < Y2; ++Y) std::fill(Scanline(Y) + X1, Scanline(Y) + X2, Colour);
  Changed();
}

void TQXBitmap32::LineTo(int X, int Y, TColor32 Colour) {
  const int X1 = FPenX, Y1 = FPenY;
  // The pen moves before any drawing, so the early returns below also leave it at the new point.
  FPenX = X;
  FPenY = Y;
  const int64_t Dx = int64_t(X) - X1, Dy = int64_t(Y) - Y1;
  if (Dx == 0) {
    if (Dy > 0) VertLine(X1, Y1, Y - 1, Colour);
    // Going up or left, the range starts one past the end point, so the start is drawn and the end
    // is not: from 5 to 2 gives 3..5. A zero-length line draws nothing.
    if (Dy < 0) VertLine(X1, Y + 1, Y1, Colour);
    return;
  }
  if (Dy == 0) {
    if (Dx > 0) HorzLine(X1, Y1, X - 1, Colour);
    else HorzLine(X + 1, Y1, X1, Colour);
    return;
  }
  const int Sx = Dx > 0 ? 1 : -1, Sy = Dy > 0 ? 1 : -1;
  const int64_t Ax = std::llabs(Dx), Ay = std::llabs(Dy);
  // The walk plots the major axis one pixel per step; steps outside the
  // surface are skipped, so a huge line costs its length, not memory.
  int64_t Px = X1, Py = Y1;
  auto Plot = [&] {
    if (Px >= 0 && Py >= 0 && Px < FWidth && Py < FHeight) Scanline(int(Py))[Px] = Colour;
  };
  if (Ay < Ax) {
    // The error starts at half the major length, which centres the minor steps. From (0,0) to
    // (4,2) it runs 2, 4, then 6, which exceeds 4, so Y steps and 2 remains; the pixels are (0,0),
    // (1,0), (2,1), (3,1).
    int64_t Error = Ax / 2;
    for (int64_t I = 0; I < Ax; ++I) {
      Plot();
      Error += Ay;
      Px += Sx;
      if (Ax < Error) {
        Py += Sy;
        Error -= Ax;
      }
    }
  } else {
    // Exact diagonals come here too, as Ax equals Ay.
    int64_t Error = Ay / 2;
    for (int64_t I = 0; I < Ay; ++I) {
      Plot();
      Error += Ax;
      Py += Sy;
      if (Ay < Error) {
        Px += Sx;
        Error -= Ay;
      }
    }
  }
  Changed();
}

void TQXBitmap32::ApplyColorShift(int Red, int Green, int Blue, TQXBitmap32* Target) {
  if (Red == 0 && Green == 0 && Blue == 0) return;
  TQXBitmap32& Out = Target ? *Target : *this;
  // A target of another size is left untouched, since both arrays are walked with one index.
  if (Out.FWidth != FWidth || Out.FHeight != FHeight) return;
  auto Shift = [](TColor32 P, int Pos, int Amount) {
    return TColor32(std::clamp(int((P >> Pos) & 0xFF) + Amount, 0, 255)) << Pos;
  };
  for (size_t I = 0; I < FPixels.size(); ++I) {
    const TColor32 P = FPixels[I];
    Out.FPixels[I] = (P & 0xFF000000) | Shift(P, 16, Red) | Shift(P, 8, Green) | Shift(P, 0, Blue);
  }
  Out.Changed();
}

void TQXBitmap32::DrawTo(TQXBitmap32& Dst, int DstX, int DstY) const {
  DrawTo(Dst, DstX, DstY, TRect{0, 0, FWidth, FHeight}, FOpacity);
}

void TQXBitmap32::DrawTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect) const {
  DrawTo(Dst, DstX, DstY, SrcRect, FOpacity);
}

void TQXBitmap32::DrawTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect, uint32_t Alpha) const {
  if (Empty() || Dst.Empty() || Alpha == 0) return;
  TRect Src;
  int X, Y;
  if (!ClipDraw(FWidth, FHeight, Dst.FWidth, Dst.FHeight, DstX, DstY, SrcRect, Src, X, Y)) return;
  for (int Row = 0; Row < Src.Height(); ++Row) {
    const TColor32* S = Scanline(Src.Top + Row) + Src.Left;
    TColor32* D = Dst.Scanline(Y + Row) + X;
    // Full alpha takes BlendLine because it copies opaque pixels exactly, which the weighted
    // formula does not.
    if (Alpha >= 255) BlendLine(S, D, size_t(Src.Width()));
    else BlendLineEx(S, D, size_t(Src.Width()), Alpha);
  }
  Dst.Changed();
}

// Alpha bytes are copied like the colours, and FOpacity plays no part.
void TQXBitmap32::CopyTo(TQXBitmap32& Dst, int DstX, int DstY, const TRect& SrcRect) const {
  if (Empty() || Dst.Empty()) return;
  TRect Src;
  int X, Y;
  if (!ClipDraw(FWidth, FHeight, Dst.FWidth, Dst.FHeight, DstX, DstY, SrcRect, Src, X, Y)) return;
  for (int Row = 0; Row < Src.Height(); ++Row)
    std::copy_n(Scanline(Src.Top + Row) + Src.Left, Src.Width(), Dst.Scanline(Y + Row) + X);
  Dst.Changed();
}

void TQXBitmap32::StretchDrawTo(TQXBitmap32& Dst, const TRect& DstRect, uint32_t Alpha) const {
  if (Empty() || Dst.Empty() || Alpha == 0) return;
  const int64_t Dw = int64_t(DstRect.Right) - DstRect.Left, Dh = int64_t(DstRect.Bottom) - DstRect.Top;
  // An equal size needs no mapping and goes through DrawTo, which blends by source alpha.
  if (Dw == FWidth && Dh == FHeight) {
    DrawTo(Dst, DstRect.Left, DstRect.Top, TRect{0, 0, FWidth, FHeight}, Alpha);
    return;
  }
  const TRect Clip{std::max(DstRect.Left, 0), std::max(DstRect.Top, 0), std::min(DstRect.Right, Dst.FWidth),
                     std::min(DstRect.Bottom, Dst.FHeight)};
  if (Clip.Empty()) return;
  // The factors are held in single precision and the products taken wider,
  // which is the mapping the skins were drawn against.
  const double Fx = Dw >= 2 ? double(float(FWidth) / float(Dw)) : 0.0;
  const double Fy = Dh >= 2 ? double(float(FHeight) / float(Dh)) : 0.0;
  // Measured from the unclipped left edge, so clipping does not shift the picture. Ten source
  // pixels onto four give a factor of 2.5 and columns 0, 2, 5, 7; a target one pixel wide takes
  // the middle column. The clamp keeps rounding inside the source.
  auto MapX = [&](int X) {
    return Dw < 2 ? (FWidth - 1) / 2 : std::clamp(int((double(X) - DstRect.Left) * Fx), 0, FWidth - 1);
  };
  auto MapY = [&](int Y) {
    return Dh < 2 ? (FHeight - 1) / 2 : std::clamp(int((double(Y) - DstRect.Top) * Fy), 0, FHeight - 1);
  };
  std::vector<TColor32> Row(size_t(Clip.Width()));
  // No source row is -1, so the first pass fills Row; when enlarging, repeated source rows then
  // reuse it.
  int LastSrcY = -1;
  for (int Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    const int SrcY = MapY(Y);
    if (SrcY != LastSrcY) {
      const TColor32* S = Scanline(SrcY);
      for (int X = Clip.Left; X < Clip.Right; ++X) Row[size_t(X - Clip.Left)] = S[MapX(X)];
      LastSrcY = SrcY;
    }
    TColor32* D = Dst.Scanline(Y) + Clip.Left;
    // Here full alpha replaces the destination pixels, alpha included, without blending.
    if (Alpha >= 255) std::copy(Row.begin(), Row.end(), D);
    else BlendLineEx(Row.data(), D, Row.size(), Alpha);
  }
  Dst.Changed();
}

}  // namespace qx
