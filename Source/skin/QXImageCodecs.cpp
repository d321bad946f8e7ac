/*
 * Turns PNG and BMP bytes into 32-bit colour arrays and writes surfaces back out in either format.
 * Both decoders read the header, bound the dimensions and compare the data's length with what the
 * picture needs before they allocate pixels. They fill Image only after their last check, so a
 * false result leaves it as it was. ReadImageFile loads a file, picks the decoder by its flag
 * rather than by the content, and puts the path in front of the reason.
 */
#include "QXImageCodecs.h"

#include <spng.h>

#include <cstring>
#include <memory>

#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t MaxImageFileBytes = size_t(64) << 20;
constexpr uint32_t MaxSide = 16384;

// Lets the unique_ptr free the context on every early return.
struct TSpngFree {
  void operator()(spng_ctx* Ctx) const { spng_ctx_free(Ctx); }
};
using TSpng = std::unique_ptr<spng_ctx, TSpngFree>;

bool Fail(std::string& Error, std::string Text) {
  Error = std::move(Text);
  return false;
}

// Starts at the highest byte and shifts down, so the bytes 34 12 give 0x1234. The range is not
// checked here: callers must know that Offset + Bytes fits in Data.
uint32_t ReadLE(std::string_view Data, size_t Offset, int Bytes) {
  uint32_t V = 0;
  for (int I = Bytes - 1; I >= 0; --I) V = (V << 8) | uint8_t(Data[Offset + size_t(I)]);
  return V;
}

// A bit-field mask turned into a shift and width, so any mask maps to 0..255.
struct TMask {
  int Shift = 0;
  int Bits = 0;
  uint8_t Get(uint32_t Value, uint32_t Mask) const {
    // An absent channel reads as 0; this also keeps Max below from being a zero divisor.
    if (Bits == 0) return 0;
    const uint32_t V = (Value & Mask) >> Shift;
    // Shifting a 32-bit value by 32 is undefined, so a full-width mask needs its own case.
    const uint32_t Max = Bits >= 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;
    // Adding half of Max rounds to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31 gives
    // 255. The product is 64-bit because a wide field times 255 overflows 32 bits.
    return uint8_t((uint64_t(V) * 255 + Max / 2) / Max);
  }
};

TMask MaskOf(uint32_t Mask) {
  TMask M;
  // A zero mask must leave here, since the next loop stops only at a set bit. For 0x07E0 the loops
  // find shift 5 and width 6.
  if (Mask == 0) return M;
  while (!((Mask >> M.Shift) & 1)) ++M.Shift;
  while (M.Shift + M.Bits < 32 && ((Mask >> (M.Shift + M.Bits)) & 1)) ++M.Bits;
  return M;
}

// Deflate cannot pack more than 1032 bytes into one, so a file smaller than
// its rows divided by that cannot hold them: a few header bytes must not make
// the decoder fill hundreds of megabytes before it finds the data missing.
uint64_t MinimumCompressedSize(const spng_ihdr& Header) {
  uint64_t Channels = 1;
  switch (Header.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR: Channels = 3; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: Channels = 2; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: Channels = 4; break;
    default: break;
  }
  const uint64_t RowBytes = 1 + (uint64_t(Header.width) * Channels * Header.bit_depth + 7) / 8;  // with its filter byte
  // The division rounds down, so the bound errs towards accepting. A 1000 × 1000 RGBA image of 8
  // bits has rows of 4001 bytes and needs at least 3876 bytes of file.
  return RowBytes * Header.height / 1032;
}

}  // namespace

bool DecodePNG(std::string_view Data, TDecodedImage& Image, std::string& Error) {
  TSpng Ctx(spng_ctx_new(0));
  if (!Ctx) return Fail(Error, "out of memory");
  // The limits have to be in place before the header is read, so that spng_get_ihdr itself rejects
  // an oversized side.
  spng_set_image_limits(Ctx.get(), MaxSide, MaxSide);
  spng_set_chunk_limits(Ctx.get(), 1 << 22, 1 << 24);
  // A wrong chunk checksum does not reject the image, whether the chunk is critical or ancillary.
  spng_set_crc_action(Ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  // libspng reads from this buffer in place, so Data must stay alive as long as the context.
  if (int E = spng_set_png_buffer(Ctx.get(), Data.data(), Data.size())) return Fail(Error, spng_strerror(E));
  spng_ihdr Header{};
  if (int E = spng_get_ihdr(Ctx.get(), &Header)) return Fail(Error, std::string("not a PNG image: ") + spng_strerror(E));
  // Two sides that each pass MaxSide can still multiply to 268,435,456 pixels, so the area needs
  // its own limit.
  if (uint64_t(Header.width) * Header.height > uint64_t(TQXBitmap32::MaxPixels))
    return Fail(Error, "PNG image too large");
  if (Data.size() < MinimumCompressedSize(Header)) return Fail(Error, "damaged PNG image: too little data for its size");
  size_t Size = 0;
  if (int E = spng_decoded_image_size(Ctx.get(), SPNG_FMT_RGBA8, &Size)) return Fail(Error, spng_strerror(E));
  // Decoded as RGBA bytes straight into the pixel array, then turned into
  // ARGB values in place.
  std::vector<TColor32> Pixels(Size / 4);
  uint8_t* Bytes = reinterpret_cast<uint8_t*>(Pixels.data());
  // No SPNG_DECODE_TRNS: images without an alpha channel stay opaque.
  if (int E = spng_decode_image(Ctx.get(), Bytes, Pixels.size() * 4, SPNG_FMT_RGBA8, 0))
    return Fail(Error, std::string("damaged PNG image: ") + spng_strerror(E));
  const bool HasAlpha =
      Header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || Header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  for (size_t I = 0; I < Pixels.size(); ++I) {
    const uint8_t* P = Bytes + I * 4;
    // The four bytes are read as arguments before the result is stored over them, which makes the
    // in-place conversion work.
    Pixels[I] = Color32(P[0], P[1], P[2], HasAlpha ? P[3] : 255);
  }
  Image.Width = int(Header.width);
  Image.Height = int(Header.height);
  Image.Pixels = std::move(Pixels);
  return true;
}

bool DecodeBMP(std::string_view Data, TDecodedImage& Image, std::string& Error) {
  // 26 bytes are the 14-byte file header plus the smallest info header of 12, which covers the
  // fixed reads up to the core header's depth field.
  if (Data.size() < 26 || Data.substr(0, 2) != "BM") return Fail(Error, "not a Windows bitmap");
  const uint32_t PixelOffset = ReadLE(Data, 10, 4);
  const uint32_t HeaderSize = ReadLE(Data, 14, 4);
  // The sum is 64-bit so that a huge HeaderSize cannot wrap round and pass.
  if (HeaderSize < 12 || 14 + uint64_t(HeaderSize) > Data.size()) return Fail(Error, "damaged bitmap header");
  int64_t Width, Height;
  uint32_t Bpp, Compression = 0, PaletteCount = 0;
  size_t PaletteEntry = 4;
  if (HeaderSize == 12) {  // OS/2 core header
    Width = int16_t(ReadLE(Data, 18, 2));
    Height = int16_t(ReadLE(Data, 20, 2));
    Bpp = ReadLE(Data, 24, 2);
    PaletteEntry = 3;
  } else {
    if (HeaderSize < 40) return Fail(Error, "damaged bitmap header");
    Width = int32_t(ReadLE(Data, 18, 4));
    Height = int32_t(ReadLE(Data, 22, 4));
    Bpp = ReadLE(Data, 28, 2);
    Compression = ReadLE(Data, 30, 4);
    PaletteCount = ReadLE(Data, 46, 4);
  }
  const bool TopDown = Height < 0;
  // Height is 64-bit, so even -2147483648 can be negated.
  if (TopDown) Height = -Height;
  if (Width <= 0 || Height <= 0 || Width > MaxSide || Height > MaxSide || Width * Height > TQXBitmap32::MaxPixels)
    return Fail(Error, "bitmap size out of range");
  if (Compression != 0 && Compression != 3) return Fail(Error, "compressed bitmaps are not supported");
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32)
    return Fail(Error, "unsupported bitmap depth");
  // Masks: the defaults, or the three after a 40-byte header (bit fields),
  // which newer headers hold in place.
  uint32_t Masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  if (Bpp == 32) Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF, Masks[3] = 0xFF000000;
  if (Compression == 3) {
    if (Bpp != 16 && Bpp != 32) return Fail(Error, "bit fields need 16 or 32 bits per pixel");
    // A 40-byte header guarantees only 54 bytes of data, while the three masks occupy bytes 54 to
    // 65.
    if (14 + 40 + 12 > Data.size()) return Fail(Error, "damaged bitmap header");
    for (int I = 0; I < 3; ++I) Masks[I] = ReadLE(Data, 54 + size_t(I) * 4, 4);
    // Only a header of 56 bytes or more holds an alpha mask; after a shorter one these bytes
    // belong to something else.
    Masks[3] = HeaderSize >= 56 && 14 + 56 <= Data.size() ? ReadLE(Data, 66, 4) : 0;
  }
  std::vector<TColor32> Palette;
  if (Bpp <= 8) {
    // A count of 0 means the full palette, and a larger count than the depth can index is cut to
    // it: 16 entries at 4 bits.
    const uint32_t Count = PaletteCount == 0 || PaletteCount > (1u << Bpp) ? (1u << Bpp) : PaletteCount;
    const size_t Start = 14 + size_t(HeaderSize) + (Compression == 3 && HeaderSize == 40 ? 12 : 0);
    for (uint32_t I = 0; I < Count; ++I) {
      const size_t At = Start + I * PaletteEntry;
      // A cut-off palette just ends early; pixels that index past it become opaque black below.
      if (At + 3 > Data.size()) break;
      Palette.push_back(Color32(uint8_t(Data[At + 2]), uint8_t(Data[At + 1]), uint8_t(Data[At])));
    }
  }
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which makes 12 bytes.
  const uint64_t Stride = ((uint64_t(Width) * Bpp + 31) / 32) * 4;
  // The first test keeps the subtraction from wrapping. The pixel loop reads without further
  // checks and relies on this one.
  if (PixelOffset > Data.size() || Stride * uint64_t(Height) > Data.size() - PixelOffset)
    return Fail(Error, "bitmap data is truncated");
  const TMask M[4] = {MaskOf(Masks[0]), MaskOf(Masks[1]), MaskOf(Masks[2]), MaskOf(Masks[3])};
  Image.Width = int(Width);
  Image.Height = int(Height);
  Image.Pixels.assign(size_t(Width * Height), 0);
  bool AnyAlpha = false;
  for (int64_t Row = 0; Row < Height; ++Row) {
    const size_t Line = PixelOffset + size_t(Stride * uint64_t(Row));
    TColor32* Out = Image.Pixels.data() + size_t((TopDown ? Row : Height - 1 - Row) * Width);
    for (int64_t X = 0; X < Width; ++X) {
      if (Bpp <= 8) {
        const size_t Bit = size_t(X) * Bpp;
        const uint8_t Byte = uint8_t(Data[Line + Bit / 8]);
        // The leftmost pixel sits in the highest bits: at 4 bits per pixel, X = 0 shifts by 4 and
        // X = 1 by 0.
        const uint32_t Index = (Byte >> (8 - Bpp - Bit % 8)) & ((1u << Bpp) - 1);
        Out[X] = Index < Palette.size() ? Palette[Index] : 0xFF000000;
      } else if (Bpp == 24) {
        const size_t At = Line + size_t(X) * 3;
        Out[X] = Color32(uint8_t(Data[At + 2]), uint8_t(Data[At + 1]), uint8_t(Data[At]));
      } else {
        const uint32_t V = ReadLE(Data, Line + size_t(X) * (Bpp / 8), int(Bpp / 8));
        const uint8_t A = Bpp == 32 ? M[3].Get(V, Masks[3]) : 255;
        AnyAlpha |= A != 0;
        Out[X] = Color32(M[0].Get(V, Masks[0]), M[1].Get(V, Masks[1]), M[2].Get(V, Masks[2]), A);
      }
    }
  }
  // This also covers 32-bit files without an alpha mask, for which every pixel's alpha came out as
  // 0.
  if (Bpp == 32 && !AnyAlpha)
    for (TColor32& P : Image.Pixels) P |= 0xFF000000;
  return true;
}

bool ReadImageFile(const std::string& Path, bool IsPNG, TDecodedImage& Image, std::string& Error) {
  std::string Data;
  if (!ReadFileBytes(Path, MaxImageFileBytes, Data)) return Fail(Error, "cannot read " + Path);
  const bool Ok = IsPNG ? DecodePNG(Data, Image, Error) : DecodeBMP(Data, Image, Error);
  if (!Ok) Error = Path + ": " + Error;
  return Ok;
}

std::string EncodePNG(const TQXBitmap32& Bitmap, int CompressionLevel) {
  if (Bitmap.Empty()) return {};
  std::vector<uint8_t> Rgba(size_t(Bitmap.Width()) * Bitmap.Height() * 4);
  // Writing the components one by one gives the byte order R, G, B, A whatever the machine's own
  // order is.
  for (size_t I = 0; I < Rgba.size() / 4; ++I) {
    const TColor32 P = Bitmap.Bits()[I];
    Rgba[I * 4] = RedComponent(P);
    Rgba[I * 4 + 1] = GreenComponent(P);
    Rgba[I * 4 + 2] = BlueComponent(P);
    Rgba[I * 4 + 3] = AlphaComponent(P);
  }
  TSpng Ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!Ctx) return {};
  spng_set_option(Ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(Ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, CompressionLevel);
  spng_ihdr Header{};
  Header.width = uint32_t(Bitmap.Width());
  Header.height = uint32_t(Bitmap.Height());
  Header.bit_depth = 8;
  Header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(Ctx.get(), &Header);
  // SPNG_FMT_PNG says that the rows already have the header's format, and finalizing writes the
  // end chunk that makes the buffer a complete file.
  if (spng_encode_image(Ctx.get(), Rgba.data(), Rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) return {};
  size_t Size = 0;
  int E = 0;
  void* Buffer = spng_get_png_buffer(Ctx.get(), &Size, &E);
  if (!Buffer) return {};
  std::string Out(static_cast<const char*>(Buffer), Size);
  // spng_get_png_buffer hands ownership to the caller, so the buffer is released once it has been
  // copied.
  free(Buffer);
  return Out;
}

std::string EncodeBMP(const TQXBitmap32& Bitmap) {
  if (Bitmap.Empty()) return {};
  constexpr uint32_t HeadersBytes = 14 + 40;
  // Rounds up to a multiple of 4: a width of 5 gives 15 + 3 = 18, masked to 16.
  const uint32_t RowBytes = (uint32_t(Bitmap.Width()) * 3 + 3) & ~3u;
  const uint32_t ImageBytes = RowBytes * uint32_t(Bitmap.Height());
  // The zero fill supplies the row padding and the header fields that are not written below, such
  // as compression.
  std::string Out(HeadersBytes + ImageBytes, '\0');
  // Stores the lowest byte first, the reverse of ReadLE.
  auto Put = [&Out](size_t Offset, uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out[Offset + I] = char((Value >> (8 * I)) & 0xFF);
  };
  Out[0] = 'B';
  Out[1] = 'M';
  Put(2, HeadersBytes + ImageBytes, 4);
  Put(10, HeadersBytes, 4);
  Put(14, 40, 4);
  Put(18, uint32_t(Bitmap.Width()), 4);
  Put(22, uint32_t(Bitmap.Height()), 4);  // positive: bottom-up
  Put(26, 1, 2);
  Put(28, 24, 2);
  Put(34, ImageBytes, 4);
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    const TColor32* Source = Bitmap.Scanline(Bitmap.Height() - 1 - Y);
    char* Target = Out.data() + HeadersBytes + size_t(Y) * RowBytes;
    for (int X = 0; X < Bitmap.Width(); ++X) {
      Target[3 * X] = char(BlueComponent(Source[X]));
      Target[3 * X + 1] = char(GreenComponent(Source[X]));
      Target[3 * X + 2] = char(RedComponent(Source[X]));
    }
  }
  return Out;
}

}  // namespace qx
