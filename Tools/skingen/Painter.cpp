/*
 * Draws shapes and text by blending one pixel at a time. A shape is a function that tells whether
 * a point lies inside, and a paint is a function that gives the colour at a point. Fill samples
 * the shape to get a pixel's coverage and hands colour and coverage to Over, which does the
 * blending. The shape makers return closures that own copies of their arguments, so they can be
 * nested freely and outlive the call that made them. Text takes a shorter path, from the glyph
 * table straight to Over.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace skingen {

void Over(TQXBitmap32& B, int X, int Y, TColor32 Colour, double Coverage) {
  // Clipping happens here, so callers may draw partly outside the bitmap.
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height() || Coverage <= 0) return;
  TColor32& D = *B.PixelAt(X, Y);
  const double Sa = qx::AlphaComponent(Colour) / 255.0 * std::min(Coverage, 1.0);
  const double Da = qx::AlphaComponent(D) / 255.0;
  // Colours are stored unmultiplied, so the weighted sum is divided by the resulting alpha. Opaque
  // white at coverage 0.5 over opaque black gives Oa = 1 and channels of 127.5, rounded to 128.
  // Over a fully transparent pixel the new colour is kept unchanged and only its alpha is scaled.
  const double Oa = Sa + Da * (1 - Sa);
  if (Oa <= 0) return;
  auto Channel = [&](int Shift) {
    const double Sc = ((Colour >> Shift) & 0xFF), Dc = ((D >> Shift) & 0xFF);
    return uint8_t(std::lround((Sc * Sa + Dc * Da * (1 - Sa)) / Oa));
  };
  D = qx::Color32(Channel(16), Channel(8), Channel(0), uint8_t(std::lround(Oa * 255)));
}

void Fill(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, const TInside& Inside, const TPaint& Paint) {
  for (int Y = Y0; Y < Y1; ++Y)
    for (int X = X0; X < X1; ++X) {
      int Hits = 0;
      // The 16 samples sit at offsets 0.125, 0.375, 0.625 and 0.875 on both axes, so coverage
      // moves in steps of 1/16. The paint is asked once, at the pixel centre.
      for (int Sy = 0; Sy < 4; ++Sy)
        for (int Sx = 0; Sx < 4; ++Sx) Hits += Inside(X + (Sx + 0.5) / 4, Y + (Sy + 0.5) / 4);
      if (Hits) Over(B, X, Y, Paint(X + 0.5, Y + 0.5), Hits / 16.0);
    }
}

void Fill(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, const TInside& Inside, TColor32 Colour) {
  Fill(B, X0, Y0, X1, Y1, Inside, [Colour](double, double) { return Colour; });
}

TInside RoundRect(double X0, double Y0, double X1, double Y1, double Radius) {
  return [=](double X, double Y) {
    if (X < X0 || X > X1 || Y < Y0 || Y > Y1) return false;
    // Clamping finds the nearest point of the inner box whose corners are the arc centres; away
    // from the corners that distance is below Radius. Radius must not exceed half the shorter
    // side, or clamp gets its bounds reversed.
    const double Cx = std::clamp(X, X0 + Radius, X1 - Radius), Cy = std::clamp(Y, Y0 + Radius, Y1 - Radius);
    return (X - Cx) * (X - Cx) + (Y - Cy) * (Y - Cy) <= Radius * Radius;
  };
}

TInside Circle(double Cx, double Cy, double R) {
  return [=](double X, double Y) { return (X - Cx) * (X - Cx) + (Y - Cy) * (Y - Cy) <= R * R; };
}

// R is the outer radius; Width grows inward.
TInside Ring(double Cx, double Cy, double R, double Width) { return Minus(Circle(Cx, Cy, R), Circle(Cx, Cy, R - Width)); }

TInside Polygon(std::vector<TPoint> Points) {
  return [Points = std::move(Points)](double X, double Y) {
    bool In = false;
    // Counts the edges crossed to the right of the point; an odd count means inside. J starts at
    // the last point, which closes the outline.
    for (size_t I = 0, J = Points.size() - 1; I < Points.size(); J = I++) {
      const TPoint &A = Points[I], &B = Points[J];
      // The first test passes only if the edge ends lie on different sides of Y, so the division
      // never sees B.Y equal to A.Y.
      if ((A.Y > Y) != (B.Y > Y) && X < (B.X - A.X) * (Y - A.Y) / (B.Y - A.Y) + A.X) In = !In;
    }
    return In;
  };
}

TInside Segment(TPoint A, TPoint B, double HalfWidth) {
  return [=](double X, double Y) {
    const double Dx = B.X - A.X, Dy = B.Y - A.Y;
    // T is the nearest position along the line, and clamping it to the ends makes them round. A
    // and B must differ, as the divisor is the squared length.
    const double T = std::clamp(((X - A.X) * Dx + (Y - A.Y) * Dy) / (Dx * Dx + Dy * Dy), 0.0, 1.0);
    const double Px = A.X + T * Dx - X, Py = A.Y + T * Dy - Y;
    return Px * Px + Py * Py <= HalfWidth * HalfWidth;
  };
}

TInside Union(std::vector<TInside> Parts) {
  return [Parts = std::move(Parts)](double X, double Y) {
    // An empty list covers nothing.
    return std::any_of(Parts.begin(), Parts.end(), [&](const TInside& P) { return P(X, Y); });
  };
}

TInside Minus(TInside A, TInside B) {
  return [=](double X, double Y) { return A(X, Y) && !B(X, Y); };
}

// Blends alpha along with the colours. T must lie in 0..1, which VGradient ensures by clamping.
TColor32 Mix(TColor32 A, TColor32 B, double T) {
  auto C = [&](int Shift) {
    return uint8_t(std::lround(((A >> Shift) & 0xFF) * (1 - T) + ((B >> Shift) & 0xFF) * T));
  };
  return qx::Color32(C(16), C(8), C(0), C(24));
}

TColor32 WithAlpha(TColor32 C, int A) { return qx::SetAlphaOf(C, A); }

TPaint VGradient(double Y0, double Y1, TColor32 Top, TColor32 Bottom) {
  // The max keeps a zero-height span from dividing by zero.
  return [=](double, double Y) { return Mix(Top, Bottom, std::clamp((Y - Y0) / std::max(Y1 - Y0, 1.0), 0.0, 1.0)); };
}

namespace {

// Rows of four pixels, top to bottom.
const std::map<char, const char*>& Glyphs() {
  // Each string needs 20 characters, because GlyphPixel reads up to index 4 * 4 + 3 = 19. There
  // are no lowercase letters, and keys are single bytes.
  static const std::map<char, const char*> G = {
      {'A', ".##.#..######..##..#"}, {'B', "###.#..####.#..####."}, {'C', ".####...#...#....###"},
      {'D', "###.#..##..##..####."}, {'E', "#####...###.#...####"}, {'F', "#####...###.#...#..."},
      {'G', ".####...#.###..#.###"}, {'H', "#..##..######..##..#"}, {'I', "###..#...#...#..###."},
      {'J', "...#...#...##..#.##."}, {'K', "#..##.#.##..#.#.#..#"}, {'L', "#...#...#...#...####"},
      {'M', "#..######..##..##..#"}, {'N', "#..###.##.###..##..#"}, {'O', ".##.#..##..##..#.##."},
      {'P', "###.#..####.#...#..."}, {'Q', ".##.#..##..##.##.###"}, {'R', "###.#..####.#.#.#..#"},
      {'S', ".####....##....####."}, {'T', "####.#...#...#...#.."}, {'U', "#..##..##..##..#.##."},
      {'V', "#..##..##..#.##..##."}, {'W', "#..##..##..#######.#"}, {'X', "#..#.##..##..##.#..#"},
      {'Y', "#..##..#.###...#.##."}, {'Z', "####..#..#..#...####"}, {'0', ".##.#.###..###.#.##."},
      {'1', ".#..##...#...#..###."}, {'2', "###....#.##.#...####"}, {'3', "###....#.##....####."},
      {'4', "#..##..#####...#...#"}, {'5', "#####...###....####."}, {'6', ".####...###.#..#.##."},
      {'7', "####...#..#..#...#.."}, {'8', ".##.#..#.##.#..#.##."}, {'9', ".##.#..#.###...###.."},
      {'.', "................#..."}, {':', ".....#.......#......"}, {'(', "..#..#...#...#....#."},
      {')', ".#....#...#...#..#.."}, {'-', "........####........"}, {'\'', ".#...#.............."},
      {'!', ".#...#...#.......#.."}, {'_', "................####"}, {'+', ".....#..###..#......"},
      {'\\', "#....#....#....#...."}, {'/', "...#..#..#..#......."}, {'[', ".##..#...#...#...##."},
      {']', ".##...#...#...#..##."}, {'^', ".#..#.#............."}, {'&', ".#..#.#..#.##.#..##."},
      {'%', "#..#..#..#..#..#...."}, {',', ".............#..#..."}, {'=', "....####....####...."},
      {'$', ".####.#..##..#.####."}, {'#', ".#.######.#.######.#"}, {'"', "#.#.#.#............."},
      {'@', ".##.#..##.###.#..##."}, {'?', "###....#.##.......#."}, {'*', "....#.#..#..#.#....."},
      {'\xC2', ".##.#..##..######..#"}, {'\xD6', "#..#.##.#..##..#.##."}, {'\xC4', "#..#.##.#..######..#"},
  };
  return G;
}

}  // namespace

bool HasGlyph(char C) { return Glyphs().count(C) != 0; }

bool GlyphPixel(char C, int X, int Y) {
  const auto It = Glyphs().find(C);
  // Unknown characters have no pixels, but DrawText still advances past them, so they act as
  // spaces.
  if (It == Glyphs().end() || X < 0 || X > 3 || Y < 0 || Y > 4) return false;
  return It->second[Y * 4 + X] == '#';
}

// The gap after the last character is left out: two characters at scale 1 give 2 * 5 - 1 = 9.
int TextWidth(std::string_view Text, int Scale) { return Text.empty() ? 0 : (int(Text.size()) * 5 - 1) * Scale; }

void DrawText(TQXBitmap32& B, int X, int Y, std::string_view Text, TColor32 Colour, int Scale) {
  for (size_t I = 0; I < Text.size(); ++I)
    for (int Gy = 0; Gy < 5; ++Gy)
      for (int Gx = 0; Gx < 4; ++Gx)
        if (GlyphPixel(Text[I], Gx, Gy))
          for (int Sy = 0; Sy < Scale; ++Sy)
            for (int Sx = 0; Sx < Scale; ++Sx)
              Over(B, X + (int(I) * 5 + Gx) * Scale + Sx, Y + Gy * Scale + Sy, Colour);
}

}  // namespace skingen
