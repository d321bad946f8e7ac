#pragma once
// Image files to and from straight-alpha ARGB pixels: PNG through libspng
// (read and write) and Windows bitmaps (read, and 24-bit write). Decoders check every size and
// offset against the data they were given and report damage as false with a
// reason; they never throw and never read outside the input.

#include <string>
#include <string_view>
#include <vector>

#include "QXBitmap32.h"

namespace qx {

struct TDecodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<TColor32> Pixels;  // rows top to bottom
};

// Colour from the image; alpha from its alpha channel when it has one (grey
// or RGB with alpha), otherwise opaque, palette transparency included.
bool DecodePNG(std::string_view Data, TDecodedImage& Image, std::string& Error);
// Uncompressed and bit-field bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel,
// bottom-up or top-down. Only 32-bit bitmaps carry alpha, and only when some
// pixel's fourth byte is not 0 (many writers leave it 0 for opaque images).
bool DecodeBMP(std::string_view Data, TDecodedImage& Image, std::string& Error);
bool ReadImageFile(const std::string& Path, bool IsPNG, TDecodedImage& Image, std::string& Error);

// An RGBA PNG of the surface; empty when the surface is empty. Compression
// level 0..9 (9: smallest, for the small pictures of skins; video-sized
// pictures want a fast level).
std::string EncodePNG(const TQXBitmap32& Bitmap, int CompressionLevel = 9);
// A 24-bit Windows bitmap of the surface (alpha dropped), bottom-up rows;
// empty when the surface is empty.
std::string EncodeBMP(const TQXBitmap32& Bitmap);

}  // namespace qx
