#pragma once
// Anti-aliased drawing on TQXBitmap32 for the skin generator: shapes given as
// inside-tests are sampled 4×4 per pixel and composited with straight-alpha
// "over", so pictures keep soft edges on transparent backgrounds too.

#include <functional>
#include <string_view>
#include <vector>

#include "QXBitmap32.h"

namespace skingen {

using qx::TColor32;
using qx::TQXBitmap32;

struct TPoint {
  double X, Y;
};

using TInside = std::function<bool(double X, double Y)>;
using TPaint = std::function<TColor32(double X, double Y)>;

// Straight-alpha "over" of Colour with extra Coverage (0..1) onto one pixel.
void Over(TQXBitmap32& B, int X, int Y, TColor32 Colour, double Coverage = 1.0);
// Fills the shape within the pixel box [X0, X1) × [Y0, Y1).
void Fill(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, const TInside& Inside, const TPaint& Paint);
void Fill(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, const TInside& Inside, TColor32 Colour);

TInside RoundRect(double X0, double Y0, double X1, double Y1, double Radius);
TInside Circle(double Cx, double Cy, double R);
TInside Ring(double Cx, double Cy, double R, double Width);
TInside Polygon(std::vector<TPoint> Points);
TInside Segment(TPoint A, TPoint B, double HalfWidth);  // a thick line with round ends
TInside Union(std::vector<TInside> Parts);
TInside Minus(TInside A, TInside B);

// A vertical gradient from Top (at Y0) to Bottom (at Y1).
TPaint VGradient(double Y0, double Y1, TColor32 Top, TColor32 Bottom);
TColor32 Mix(TColor32 A, TColor32 B, double T);
TColor32 WithAlpha(TColor32 C, int A);

// A 4×5 pixel font; Width of a text is 5 pixels a character minus one.
bool GlyphPixel(char C, int X, int Y);
bool HasGlyph(char C);
int TextWidth(std::string_view Text, int Scale = 1);
void DrawText(TQXBitmap32& B, int X, int Y, std::string_view Text, TColor32 Colour, int Scale = 1);

}  // namespace skingen
