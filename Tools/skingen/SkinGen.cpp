// skingen: draws every picture of the built-in base skin, the splash picture
// and the menu icons, and writes them as PNG files.
//
//   skingen RESOURCES_FOLDER
//
// writes RESOURCES_FOLDER/skin/*.png, splash.png and menuicons.png. The output
// is committed; run it again after changing a picture here. The look: dark
// graphite bodies with soft vertical gradients, 1-pixel light and dark edges,
// LCD panels with green (#79AF42) segment digits, and window corners cut by
// the alpha channel.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "Painter.h"
#include "QXImageCodecs.h"

using namespace skingen;
using qx::Color32;

namespace {

// Colours are written as alpha, red, green, blue from the top byte down, so 0xFF at the front
// means opaque.
constexpr TColor32 Edge = 0xFF0B0D10;
constexpr TColor32 BodyTop = 0xFF343A43;
constexpr TColor32 BodyBottom = 0xFF1C1F24;
constexpr TColor32 BodyLight = 0xFF59616D;
constexpr TColor32 Lcd = 0xFF0A0E09;
constexpr TColor32 LcdEdge = 0xFF2C3A22;
constexpr TColor32 Green = 0xFF79AF42;
constexpr TColor32 GreenGhost = 0xFF131B0D;
constexpr TColor32 GreenBright = 0xFFA6DB6A;
constexpr TColor32 Ink = 0xFFC9CED6;
constexpr TColor32 InkDim = 0xFF7D8590;

// Set by main before the first picture is drawn; Save puts it in front of each file name.
std::string Out;

void Save(const TQXBitmap32& B, const std::string& Name) {
  const std::string Png = qx::EncodePNG(B);
  // The target folder, including its skin subfolder, must already exist, since ofstream creates no
  // folders. Binary mode keeps the PNG bytes from being altered by newline translation. The
  // temporary stream closes at the end of this statement.
  std::ofstream(Out + "/" + Name, std::ios::binary).write(Png.data(), std::streamsize(Png.size()));
  std::printf("%-22s %4d x %d\n", Name.c_str(), B.Width(), B.Height());
}

// --- Bodies and panels -----------------------------------------------------

// A window body: dark outline, gradient face, light top edge, round corners.
void Body(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, double R, TColor32 Top = BodyTop,
          TColor32 Bottom = BodyBottom) {
  // The three layers must go down in this order. The face starts at Y0 + 2 while the light layer
  // starts at Y0 + 1, so one light row stays visible under the outline. R should be at least 1,
  // because the inner layers use R - 1.
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0, Y0, X1, Y1, R), Edge);
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0 + 1, Y0 + 1, X1 - 1, Y1 - 1, R - 1), BodyLight);
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0 + 1, Y0 + 2, X1 - 1, Y1 - 1, R - 1), VGradient(Y0, Y1, Top, Bottom));
}

// A sunken panel: dark face, darker top-left edge, light bottom-right edge.
void Recess(TQXBitmap32& B, int X0, int Y0, int X1, int Y1, TColor32 Face, double R = 2) {
  // The translucent white blends with what is already there, so the window body has to be drawn
  // first. The dark layer stops one row short of Y1, which leaves the light row at the bottom.
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0, Y0, X1, Y1, R), 0x50FFFFFF);
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0, Y0, X1, Y1 - 1, R), Edge);
  // The floor of 0.5 keeps the inner radius positive when R is 1 or less.
  Fill(B, X0, Y0, X1, Y1, RoundRect(X0 + 1, Y0 + 1, X1 - 1, Y1 - 1, std::max(R - 1, 0.5)), Face);
}

void LcdPanel(TQXBitmap32& B, int X0, int Y0, int X1, int Y1) {
  Recess(B, X0, Y0, X1, Y1, Lcd, 3);
  // A tint fades from alpha 60 at the top to 0 at the bottom. In a panel from 17 to 67, row 41 is
  // painted at 41.5 and gets 60 * (1 - 24.5 / 50) = 30.6, cut to 30. The lambda may capture by
  // reference because Fill finishes with it before returning.
  Fill(B, X0 + 1, Y0 + 1, X1 - 1, Y1 - 1, RoundRect(X0 + 1.5, Y0 + 1.5, X1 - 1.5, Y1 - 1.5, 2),
       [&](double, double Y) { return WithAlpha(LcdEdge, int(60 * (1 - (Y - Y0) / (Y1 - Y0)))); });
}

void TitleBar(TQXBitmap32& B, int X0, int X1, std::string_view Title) {
  // The rows are fixed, so a title bar always sits at the top of its bitmap; X0 and X1 are the
  // window's outer edges.
  Fill(B, X0 + 2, 2, X1 - 2, 13, RoundRect(X0 + 2, 2, X1 - 2, 12, 2), VGradient(2, 12, 0xFF262A30, 0xFF1D2025));
  const int Tw = TextWidth(Title);
  // A title of seven characters is 34 wide, so in a 275-pixel window it starts at (275 - 34) / 2 =
  // 120. The ruler lines below then skip columns 115 to 159. An empty title still leaves a gap,
  // from 132 to 142.
  const int Tx = (X0 + X1 - Tw) / 2;
  for (int X = X0 + 16; X < X1 - 16; ++X) {
    if (X > Tx - 6 && X < Tx + Tw + 6) continue;
    Over(B, X, 6, 0xFF3C434D);
    Over(B, X, 8, 0xFF3C434D);
  }
  DrawText(B, Tx, 5, Title, InkDim);
}

// --- Buttons ---------------------------------------------------------------

enum class TState { Normal, Pressed, Highlighted, Checked };

// Normal has no case of its own and takes the default ink.
TColor32 InkOf(TState S) {
  switch (S) {
    case TState::Pressed: return GreenBright;
    case TState::Highlighted: return 0xFFFFFFFF;
    case TState::Checked: return Green;
    default: return Ink;
  }
}

// Paints one frame of a sheet at full width from x = 0, with Oy choosing the frame. It uses the
// same three layers as Body, so the order matters here too.
void Face(TQXBitmap32& B, int Oy, int W, int H, TState S, double R = 2.5) {
  TColor32 Top = 0xFF434A54, Bottom = 0xFF2A2F36;
  if (S == TState::Highlighted) Top = 0xFF545C68, Bottom = 0xFF363C45;
  if (S == TState::Pressed) Top = 0xFF1B1E22, Bottom = 0xFF2A2F35;
  if (S == TState::Checked) Top = 0xFF2F3A2A, Bottom = 0xFF20271D;
  Fill(B, 0, Oy, W, Oy + H, RoundRect(0, Oy, W, Oy + H, R), Edge);
  // This layer survives as a single row below the top outline. Making it dark instead of light
  // when pressed gives the sunken look.
  Fill(B, 0, Oy, W, Oy + H, RoundRect(1, Oy + 1, W - 1, Oy + H - 1, R - 1),
       S == TState::Pressed ? 0xFF15171A : 0xFF69717E);
  Fill(B, 0, Oy, W, Oy + H, RoundRect(1, Oy + 2, W - 1, Oy + H - 1, R - 1), VGradient(Oy, Oy + H, Top, Bottom));
}

using TIcon = std::function<void(TQXBitmap32&, double Ox, double Oy, TColor32 Ink)>;

// A sprite sheet of one button: one W × H picture per state, top to bottom.
void ButtonSheet(const std::string& Name, int W, int H, std::vector<TState> States, const TIcon& Icon,
                 double R = 2.5) {
  TQXBitmap32 B(W, H * int(States.size()));
  for (size_t I = 0; I < States.size(); ++I) {
    const int Oy = int(I) * H;
    Face(B, Oy, W, H, States[I], R);
    // Half a pixel down and to the right makes the icon follow the press. Icons that convert their
    // position to int mostly lose this shift.
    const double Shift = States[I] == TState::Pressed ? 0.5 : 0;
    Icon(B, Shift, Oy + Shift, InkOf(States[I]));
    // The checked state also gets a small bright dot in the top right corner, drawn last so that
    // it lies over the icon.
    if (States[I] == TState::Checked) Fill(B, W - 4, Oy + 2, W - 1, Oy + 5, Circle(W - 3, Oy + 3.5, 1.1), GreenBright);
  }
  Save(B, "skin/" + Name);
}

// Scans the whole sheet, not one frame, so nothing clips a shape to its own frame. Icons have to
// stay within W × H of the offset they are given.
void IconFill(TQXBitmap32& B, const TInside& Shape, TColor32 C) { Fill(B, 0, 0, B.Width(), B.Height(), Shape, C); }

// The tip lies at half height, on X1 when Right is true and on X0 otherwise.
TInside Tri(double X0, double Y0, double X1, double Y1, bool Right) {
  const double My = (Y0 + Y1) / 2;
  return Right ? Polygon({{X0, Y0}, {X1, My}, {X0, Y1}}) : Polygon({{X1, Y0}, {X0, My}, {X1, Y1}});
}

// Reuses RoundRect with a radius too small to see. Both sides must be at least 0.02 long to meet
// the radius limit there.
TInside Rect(double X0, double Y0, double X1, double Y1) { return RoundRect(X0, Y0, X1, Y1, 0.01); }

void TextIcon(TQXBitmap32& B, double Ox, double Oy, int W, int H, std::string_view Text, TColor32 C) {
  // Centres the text with whole-pixel arithmetic, so glyphs stay sharp. Six characters are 29
  // wide; in a 39 × 13 frame they start at (39 - 29) / 2 = 5 across and (13 - 5) / 2 = 4 down.
  DrawText(B, int(Ox) + (W - TextWidth(Text)) / 2, int(Oy) + (H - 5) / 2, Text, C);
}

void Buttons() {
  // These lists set the frame order of the sheets below. With Three and a height of 13, normal
  // starts at y = 0, pressed at 13 and highlighted at 26.
  const std::vector<TState> Three{TState::Normal, TState::Pressed, TState::Highlighted};
  const std::vector<TState> Four{TState::Normal, TState::Pressed, TState::Highlighted, TState::Checked};
  const std::vector<TState> Toggle{TState::Normal, TState::Pressed, TState::Checked};  // highlighted = normal
  // Title bar buttons, 9 × 9.
  auto Small = [&](const std::string& Name, const TIcon& Icon) { ButtonSheet(Name, 9, 9, Three, Icon, 2); };
  Small("sys.png", [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // The bars are 0.8 high and 1.5 apart, so they fall between pixel rows and are softened by the
    // sampling.
    for (int I = 0; I < 3; ++I) IconFill(B, Rect(X + 2.5, Y + 2.5 + I * 1.5, X + 6.5, Y + 3.3 + I * 1.5), C);
  });
  Small("min.png", [](TQXBitmap32& B, double X, double Y, TColor32 C) { IconFill(B, Rect(X + 2.5, Y + 5.5, X + 6.5, Y + 6.5), C); });
  Small("ontop.png", [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // A frame made by subtraction. Its top side is 1.2 thick and the other three are 1.
    IconFill(B, Minus(Rect(X + 2.5, Y + 2.5, X + 6.5, Y + 6.5), Rect(X + 3.5, Y + 3.7, X + 5.5, Y + 5.5)), C);
  });
  Small("exit.png", [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, Union({Segment({X + 2.8, Y + 2.8}, {X + 6.2, Y + 6.2}, 0.6), Segment({X + 6.2, Y + 2.8}, {X + 2.8, Y + 6.2}, 0.6)}), C);
  });
  // Transport.
  ButtonSheet("prev.png", 18, 13, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // The two triangles overlap by 0.2 (9.3 to 9.5) so that no seam shows between them. Joining
    // the parts with Union before filling means the overlap is blended once, not twice.
    IconFill(B, Union({Rect(X + 4, Y + 3.5, X + 5.3, Y + 9.5), Tri(X + 5.3, Y + 3.5, X + 9.5, Y + 9.5, false),
                       Tri(X + 9.3, Y + 3.5, X + 13.5, Y + 9.5, false)}), C);
  });
  ButtonSheet("play.png", 13, 13, Four, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, Tri(X + 4.5, Y + 3, X + 9.5, Y + 10, true), C);
  });
  ButtonSheet("stop.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, RoundRect(X + 6.5, Y + 5.5, X + 13.5, Y + 12.5, 0.8), C);
  });
  ButtonSheet("next.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, Union({Tri(X + 5, Y + 5.5, X + 9.3, Y + 12.5, true), Tri(X + 9.1, Y + 5.5, X + 13.4, Y + 12.5, true),
                       Rect(X + 13.4, Y + 5.5, X + 14.8, Y + 12.5)}), C);
  });
  ButtonSheet("open.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // A triangle pointing up with a bar below it, kept apart by a gap of 1.5.
    IconFill(B, Union({Polygon({{X + 10, Y + 4.5}, {X + 14.5, Y + 9.5}, {X + 5.5, Y + 9.5}}), Rect(X + 5.5, Y + 11, X + 14.5, Y + 12.6)}), C);
  });
  ButtonSheet("shuffle.png", 39, 13, Toggle, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, Union({Segment({X + 5, Y + 4}, {X + 11, Y + 9}, 0.7), Segment({X + 5, Y + 9}, {X + 11, Y + 4}, 0.7),
                       Tri(X + 11, Y + 2.2, X + 13.5, Y + 5.8, true), Tri(X + 11, Y + 7.2, X + 13.5, Y + 10.8, true)}), C);
    // Four characters are 19 wide, so the text fills columns 16 to 34 of the 39. The cast to int
    // drops the half-pixel press shift, and the text stays put while the arrows move.
    DrawText(B, int(X) + 16, int(Y) + 4, "SHUF", C);
  });
  ButtonSheet("repeat.png", 26, 13, Toggle, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // Subtracting a rounded box inset by 1.4 on each side leaves a loop of even thickness; the
    // arrow head lies across its top side.
    IconFill(B, Union({Minus(RoundRect(X + 7, Y + 3.5, X + 19, Y + 9.5, 2.5), RoundRect(X + 8.4, Y + 4.9, X + 17.6, Y + 8.1, 1.3)),
                       Tri(X + 14, Y + 1.8, X + 17, Y + 6.2, true)}), C);
  });
  ButtonSheet("fs.png", 26, 13, Toggle, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    const double L = X + 8, R = X + 18, T = Y + 3, Bo = Y + 10;
    // Four corner brackets, each made of two bars 3 long and 1.2 thick, set inside the box L, T,
    // R, Bo.
    IconFill(B, Union({Rect(L, T, L + 3, T + 1.2), Rect(L, T, L + 1.2, T + 3), Rect(R - 3, T, R, T + 1.2), Rect(R - 1.2, T, R, T + 3),
                       Rect(L, Bo - 1.2, L + 3, Bo), Rect(L, Bo - 3, L + 1.2, Bo), Rect(R - 3, Bo - 1.2, R, Bo), Rect(R - 1.2, Bo - 3, R, Bo)}), C);
  });
  auto Speaker = [](TQXBitmap32& B, double X, double Y, TColor32 C, bool Waves) {
    IconFill(B, Union({Rect(X + 2.5, Y + 5.5, X + 4.5, Y + 9.5), Polygon({{X + 4.5, Y + 5.5}, {X + 7.5, Y + 3}, {X + 7.5, Y + 12}, {X + 4.5, Y + 9.5}})}), C);
    // The ring is centred on the speaker's right edge. Cutting away what lies left of X + 8.3
    // leaves just the arc on the right as the sound wave. Without waves a small cross takes its
    // place.
    if (Waves) IconFill(B, Minus(Ring(X + 7.5, Y + 7.5, 3.6, 1.1), Rect(X, Y, X + 8.3, Y + 15)), C);
    else IconFill(B, Union({Segment({X + 8.8, Y + 5.8}, {X + 11, Y + 9.2}, 0.55), Segment({X + 11, Y + 5.8}, {X + 8.8, Y + 9.2}, 0.55)}), C);
  };
  // Mute: normal 0,0 (sound on), highlighted 0,15, pressed and checked 0,30.
  {
    TQXBitmap32 B(13, 45);
    // Highlighted comes second here, unlike in ButtonSheet, so this sheet is drawn by hand. It
    // also goes without the checked dot.
    const TState States[] = {TState::Normal, TState::Highlighted, TState::Checked};
    for (int I = 0; I < 3; ++I) {
      Face(B, I * 15, 13, 15, States[I]);
      // Waves are drawn for the first two frames; the checked one shows the cross.
      Speaker(B, 0, I * 15, InkOf(States[I]), I < 2);
    }
    Save(B, "skin/mute.png");
  }
  // Window toggles: normal, highlighted, checked (= pressed).
  auto Toggle3 = [](const std::string& Name, int W, std::string_view Text) {
    TQXBitmap32 B(W, 30);
    // Same frame order as the mute sheet, with frames 10 high and therefore starting at 0, 10 and
    // 20.
    const TState States[] = {TState::Normal, TState::Highlighted, TState::Checked};
    for (int I = 0; I < 3; ++I) {
      Face(B, I * 10, W, 10, States[I], 2);
      TextIcon(B, 0, I * 10, W, 10, Text, InkOf(States[I]));
    }
    Save(B, "skin/" + Name);
  };
  Toggle3("eqw.png", 18, "EQ");
  Toggle3("plw.png", 15, "PL");
  // The -2 moves the text left of centre. A text of two characters is 9 wide, so it starts at -2 +
  // 8 = 6. When pressed, X - 2 is -1.5, which int cuts to -1, and the text starts at 7.
  ButtonSheet("eqon.png", 26, 13, Toggle, [](TQXBitmap32& B, double X, double Y, TColor32 C) { TextIcon(B, X - 2, Y, 26, 13, "ON", C); });
  // Has two frames, so the sheet is 26 high.
  ButtonSheet("eqpresets.png", 39, 13, {TState::Normal, TState::Pressed}, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    TextIcon(B, X, Y, 39, 13, "PRESET", C);
  });
  // Playlist buttons.
  ButtonSheet("add.png", 14, 14, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // The bars cross at the centre of the 14 × 14 frame, (7, 7); the remove icon uses the same
    // horizontal bar.
    IconFill(B, Union({Rect(X + 6.3, Y + 3.5, X + 7.7, Y + 10.5), Rect(X + 3.5, Y + 6.3, X + 10.5, Y + 7.7)}), C);
  });
  ButtonSheet("remove.png", 14, 14, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    IconFill(B, Rect(X + 3.5, Y + 6.3, X + 10.5, Y + 7.7), C);
  });
  ButtonSheet("sel.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // A hollow box 1.2 thick, followed by a tick of two thick lines that share the point (9.6,
    // 10.8), where their round ends join smoothly.
    IconFill(B, Minus(RoundRect(X + 5.5, Y + 4.5, X + 14.5, Y + 13.5, 1.5), RoundRect(X + 6.7, Y + 5.7, X + 13.3, Y + 12.3, 0.8)), C);
    IconFill(B, Union({Segment({X + 8, Y + 9}, {X + 9.6, Y + 10.8}, 0.7), Segment({X + 9.6, Y + 10.8}, {X + 12.2, Y + 7}, 0.7)}), C);
  });
  ButtonSheet("sort.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // Each bar is 2.5 longer than the one above it: 3.5, 6 and 8.5 wide.
    for (int I = 0; I < 3; ++I) IconFill(B, Rect(X + 5.5, Y + 5 + I * 3, X + 9 + I * 2.5, Y + 6.4 + I * 3), C);
    IconFill(B, Union({Rect(X + 12.8, Y + 4.5, X + 14.2, Y + 11), Tri(X + 11.2, Y + 11, X + 15.8, Y + 13.5, true)}), C);
  });
  ButtonSheet("list.png", 20, 18, Three, [](TQXBitmap32& B, double X, double Y, TColor32 C) {
    // Three rows 3 pixels apart, each a short bullet and a longer line beside it.
    for (int I = 0; I < 3; ++I) {
      IconFill(B, Rect(X + 5.5, Y + 5 + I * 3, X + 7, Y + 6.4 + I * 3), C);
      IconFill(B, Rect(X + 8.5, Y + 5 + I * 3, X + 14.5, Y + 6.4 + I * 3), C);
    }
  });
  // Scroll bar arrow buttons (11 × 11: normal, pressed, highlighted).
  auto Arrow = [&](const std::string& Name, bool Up) {
    // The radius of 2 replaces the default 2.5 to suit the smaller 11 × 11 frame.
    ButtonSheet(Name, 11, 11, Three, [Up](TQXBitmap32& B, double X, double Y, TColor32 C) {
      IconFill(B, Up ? Polygon({{X + 5.5, Y + 3.5}, {X + 8.5, Y + 7}, {X + 2.5, Y + 7}})
                     : Polygon({{X + 2.5, Y + 4}, {X + 8.5, Y + 4}, {X + 5.5, Y + 7.5}}), C);
    }, 2);
  };
  Arrow("scrollbarbtnup.png", true);
  Arrow("scrollbarbtndown.png", false);
}

// --- Sliders ---------------------------------------------------------------

void Groove(TQXBitmap32& B, double X0, double Y0, double X1, double Y1, bool Filled) {
  // Half the shorter side gives fully round ends, whether the groove lies flat or stands upright.
  // The seek track is 247 × 4, so R is 2.
  const double R = std::min(X1 - X0, Y1 - Y0) / 2;
  // This faint light shape reaches 0.8 lower than the dark one drawn over it, leaving a thin
  // highlight under the groove. The pixel box is widened because the coordinates may be fractions.
  Fill(B, int(X0) - 1, int(Y0) - 1, int(X1) + 2, int(Y1) + 2, RoundRect(X0, Y0, X1, Y1 + 0.8, R), 0x40FFFFFF);
  Fill(B, int(X0) - 1, int(Y0) - 1, int(X1) + 2, int(Y1) + 2, RoundRect(X0, Y0, X1, Y1, R), Edge);
  // The filling is inset by 0.8 and its radius shrinks by the same amount, so a dark rim of even
  // width remains.
  if (Filled)
    Fill(B, int(X0), int(Y0), int(X1) + 1, int(Y1) + 1, RoundRect(X0 + 0.8, Y0 + 0.8, X1 - 0.8, Y1 - 0.8, R - 0.8),
         VGradient(Y0, Y1, GreenBright, 0xFF4E7A27));
}

// X0, Y0, W and H give the cell in the sheet, and the fills are limited to it so a thumb cannot
// touch its neighbours. Vertical changes only the direction of the grip lines.
void Thumb(TQXBitmap32& B, double X0, double Y0, double W, double H, TState S, bool Vertical = false) {
  TColor32 Top = 0xFFB9C0CA, Bottom = 0xFF6F7782;
  if (S == TState::Highlighted) Top = 0xFFE6EAF0, Bottom = 0xFF8F98A4;
  if (S == TState::Pressed) Top = GreenBright, Bottom = 0xFF4E7A27;
  // The outline is inset by 0.5, so half its shorter side is min(W, H) / 2 - 0.5. For 27 × 10 that
  // is 4.5, and the face inside uses 3.5.
  const double R = std::min(W, H) / 2 - 0.5;
  Fill(B, int(X0), int(Y0), int(X0 + W), int(Y0 + H), RoundRect(X0 + 0.5, Y0 + 0.5, X0 + W - 0.5, Y0 + H - 0.5, R), Edge);
  Fill(B, int(X0), int(Y0), int(X0 + W), int(Y0 + H), RoundRect(X0 + 1.5, Y0 + 1.5, X0 + W - 1.5, Y0 + H - 1.5, R - 1),
       VGradient(Y0, Y0 + H, Top, Bottom));
  const TColor32 Grip = WithAlpha(Edge, 150);
  // Three grip lines, two pixels apart, around the middle. With an odd length they fall on whole
  // pixels: a 27-wide thumb at 249 has its middle at 262.5, so the lines cover columns 260, 262
  // and 264. An even length would smear each over two columns.
  for (int I = -1; I <= 1; ++I) {
    if (Vertical) Fill(B, int(X0), int(Y0), int(X0 + W), int(Y0 + H), Rect(X0 + 4, Y0 + H / 2 + I * 2 - 0.5, X0 + W - 4, Y0 + H / 2 + I * 2 + 0.5), Grip);
    else Fill(B, int(X0), int(Y0), int(X0 + W), int(Y0 + H), Rect(X0 + W / 2 + I * 2 - 0.5, Y0 + 3, X0 + W / 2 + I * 2 + 0.5, Y0 + H - 3), Grip);
  }
}

void Sliders() {
  {  // Seek: track 249 × 10 and its filled copy below; thumbs 27 × 10 at 249, 276, 303.
    // The width is the track plus three thumbs, 249 + 3 * 27 = 330. The filled track lies exactly
    // 10 rows below the empty one.
    TQXBitmap32 B(330, 20);
    Groove(B, 1, 3, 248, 7, false);
    Groove(B, 1, 13, 248, 17, true);
    Thumb(B, 249, 0, 27, 10, TState::Normal);
    Thumb(B, 276, 0, 27, 10, TState::Pressed);
    Thumb(B, 303, 0, 27, 10, TState::Highlighted);
    Save(B, "skin/seek.png");
  }
  {  // Volume: a wedge that widens to the right; thumbs 17 × 9.
    // The width is 82 for the wedge plus two thumbs of 17. The highlighted thumb goes under the
    // normal one, since two rows of 9 are there anyway.
    TQXBitmap32 B(116, 18);
    for (int Row = 0; Row < 2; ++Row) {
      const double Oy = Row * 9;
      // The upper edge climbs from 6.5 to 1.5 while the lower stays at 7.5, so the wedge grows
      // from 1 to 6 pixels high.
      const auto Wedge = Polygon({{1, Oy + 6.5}, {81, Oy + 1.5}, {81, Oy + 7.5}, {1, Oy + 7.5}});
      Fill(B, 0, int(Oy), 82, int(Oy) + 9, Wedge, Edge);
      const auto Inner = Polygon({{2.5, Oy + 6.5}, {80, Oy + 2.6}, {80, Oy + 6.6}, {2.5, Oy + 6.6}});
      // Row 0 is the empty track in a flat dark colour, row 1 the filled one in green.
      Fill(B, 0, int(Oy), 82, int(Oy) + 9, Inner, Row ? VGradient(Oy + 2, Oy + 7, GreenBright, 0xFF4E7A27) : TPaint([](double, double) { return TColor32(0xFF1A1D21); }));
    }
    Thumb(B, 82, 0, 17, 9, TState::Normal);
    Thumb(B, 99, 0, 17, 9, TState::Pressed);
    Thumb(B, 82, 9, 17, 9, TState::Highlighted);
    Save(B, "skin/volume.png");
  }
  {  // Equaliser: vertical track 15 × 49 with a centre mark; thumbs 15 × 9 below.
    // The height is 49 for the track plus three thumbs of 9.
    TQXBitmap32 B(15, 76);
    Groove(B, 5.5, 1, 9.5, 48, false);
    // The marks are centred on 24.5, the middle of the groove from 1 to 48. At 0.6 high they catch
    // two of the four sample rows and appear at half strength.
    Fill(B, 0, 24, 15, 25, Union({Rect(1, 24.2, 4, 24.8), Rect(11, 24.2, 14, 24.8)}), InkDim);
    Thumb(B, 0, 49, 15, 9, TState::Normal, true);
    Thumb(B, 0, 58, 15, 9, TState::Pressed, true);
    Thumb(B, 0, 67, 15, 9, TState::Highlighted, true);
    Save(B, "skin/eqslider.png");
  }
  {  // Full-screen seek bar (filled bar, no thumb): 161 × 12 and its filled copy.
    // The filled copy lies 12 rows below the empty one, at the same columns.
    TQXBitmap32 B(161, 24);
    Groove(B, 1, 3, 160, 9, false);
    Groove(B, 1, 15, 160, 21, true);
    Save(B, "skin/fsseek.png");
  }
  {  // Playlist scroll bar: track 11 × 39 at 0,0, thumbs at 11, 22, 33.
    // Four columns of 11: the track, then the three thumbs at full track height.
    TQXBitmap32 B(44, 39);
    Groove(B, 3.5, 1, 7.5, 38, false);
    Thumb(B, 11, 0, 11, 39, TState::Normal, true);
    Thumb(B, 22, 0, 11, 39, TState::Pressed, true);
    Thumb(B, 33, 0, 11, 39, TState::Highlighted, true);
    Save(B, "skin/scrollbar.png");
  }
}

// --- Segment digits and fonts ----------------------------------------------

// Seven segments a..g (bits 0..6): top, top right, bottom right, bottom,
// bottom left, top left, middle. Segments are pixel-aligned rectangles with
// the corners left dark, the way small LCD digits look crisp.
constexpr uint8_t SegmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void SegmentDigit(TQXBitmap32& B, int X, int Y, int W, int H, int T, uint8_t Segments) {
  // Mid is the top row of the middle bar. For H = 12 and T = 2 it is Y + 5, which leaves 3 rows
  // for the upper side segments and 3 for the lower ones.
  const int Mid = Y + (H - T) / 2;
  // The order of the boxes must follow the bit order, as box S is tested against bit S.
  const int Boxes[7][4] = {
      {X + T, Y, X + W - T, Y + T},                  {X + W - T, Y + T, X + W, Mid},
      {X + W - T, Mid + T, X + W, Y + H - T},        {X + T, Y + H - T, X + W - T, Y + H},
      {X, Mid + T, X + T, Y + H - T},                {X, Y + T, X + T, Mid},
      {X + T, Mid, X + W - T, Mid + T},
  };
  // Unlit segments are painted as well, in a very dark green, like the faint segments of a real
  // LCD.
  for (int S = 0; S < 7; ++S)
    B.FillRect(Boxes[S][0], Boxes[S][1], Boxes[S][2], Boxes[S][3], (Segments & (1 << S)) ? Green : GreenGhost);
}

// A row of 13 cells: "0".."9", ":", "-", blank.
void DigitStrip(const std::string& Name, int CellW, int ImageH, int DigitW, int DigitH, int Top, int T) {
  TQXBitmap32 B(CellW * 13, ImageH);
  for (int Cell = 0; Cell < 13; ++Cell) {
    // Centres the digit in its cell, rounding down: a digit of 7 in a cell of 9 leaves one column
    // on each side, and a digit of 4 in a cell of 5 leaves its spare column on the right.
    const int X = Cell * CellW + (CellW - DigitW) / 2;
    if (Cell == 10) {
      // The colon is centred by dot size T, not by digit width, and shows no unlit segments. With
      // DigitH = 12 and T = 2 the dots start 3 and 8 rows below Top.
      const int Cx = Cell * CellW + (CellW - T) / 2;
      B.FillRect(Cx, Top + DigitH / 4, Cx + T, Top + DigitH / 4 + T, Green);
      B.FillRect(Cx, Top + DigitH * 3 / 4 - T + 1, Cx + T, Top + DigitH * 3 / 4 + 1, Green);
    } else {
      // Cell 11 lights just the middle segment (0x40 is bit 6) to form the dash. Cell 12 lights
      // none, so the blank still shows the unlit segments.
      SegmentDigit(B, X, Top, DigitW, DigitH, T, Cell < 10 ? SegmentsOf[Cell] : Cell == 11 ? 0x40 : 0);
    }
  }
  Save(B, "skin/" + Name);
}

// The bitmap font: 30 × 3 cells of 5 × 6.
void BitmapFont(const std::string& Name, TColor32 Colour) {
  // The position of a character in these rows is its position in the picture. The third row begins
  // with three single-byte codes that match keys of the glyph table, so they must not be rewritten
  // as multi-byte text. A glyph is 4 × 5, which leaves one empty column and one empty row in each
  // cell.
  static const char* Rows[3] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"@ ", "0123456789.:()-'!_+\\/[]^&%,=$#", "\xC2\xD6\xC4?*"};
  TQXBitmap32 B(150, 18);
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Rows[Row][Col]; ++Col) DrawText(B, Col * 5, Row * 6, std::string_view(&Rows[Row][Col], 1), Colour);
  Save(B, "skin/" + Name);
}

void Displays() {
  // The sizes come from 13 cells: 117 × 13 for the large digits and 65 × 16 for the small ones,
  // which start one row down.
  DigitStrip("numbers.png", 9, 13, 7, 12, 0, 2);
  DigitStrip("smallnum.png", 5, 16, 4, 7, 1, 1);
  BitmapFont("text.png", Green);
  BitmapFont("info.png", 0xFF5F8C33);
  {  // Playback state: stopped, playing, paused (6 × 9 each).
    TQXBitmap32 B(6, 27);
    // The frames start at rows 0, 9 and 18, so the three shapes are drawn at 2, 10 and 20 to sit
    // inside them.
    IconFill(B, Rect(0.5, 2, 5.5, 7), Green);
    IconFill(B, Polygon({{0.5, 10}, {5.8, 13.5}, {0.5, 17}}), Green);
    IconFill(B, Union({Rect(0.5, 20, 2.3, 25), Rect(3.7, 20, 5.5, 25)}), Green);
    Save(B, "skin/state.png");
  }
  {  // Audio channel mode: none, mono, stereo (17 × 7 each).
    TQXBitmap32 B(17, 21);
    // The first frame uses the unlit colour, so the display looks switched off. Text starts one
    // row into each 7-row frame.
    DrawText(B, 0, 1, "ST", GreenGhost);
    DrawText(B, 0, 8, "MO", Green);
    DrawText(B, 0, 15, "ST", Green);
    Save(B, "skin/mono.png");
  }
  {  // Spectrum bar: as tall as the visual, green rising to yellow-green.
    TQXBitmap32 B(3, 15);
    // Dividing by 14, not 15, makes the last row exactly Green.
    for (int Y = 0; Y < 15; ++Y) B.HorzLine(0, Y, 2, Mix(0xFFD8F07A, Green, Y / 14.0));
    Save(B, "skin/bar.png");
  }
  {  // Drop marker of the playlist: a soft green line.
    TQXBitmap32 B(32, 4);
    for (int X = 0; X < 32; ++X) {
      // The outer rows are nearly transparent and the inner two opaque, which softens the line
      // above and below.
      B.SetPixel(X, 0, WithAlpha(Green, 60));
      B.SetPixel(X, 1, GreenBright);
      B.SetPixel(X, 2, Green);
      B.SetPixel(X, 3, WithAlpha(Green, 60));
    }
    Save(B, "skin/dragdrop.png");
  }
}

// --- Windows ---------------------------------------------------------------

void MainWindow() {
  TQXBitmap32 B(275, 116);
  // The body comes first because the title bar and panels are blended on top of it.
  Body(B, 0, 0, 275, 116, 6);
  TitleBar(B, 0, 275, "QUAVIX3");
  LcdPanel(B, 9, 17, 99, 67);
  LcdPanel(B, 102, 17, 266, 49);
  // Faint rulers on the display, the spectrum's floor.
  for (int X = 15; X < 90; X += 2) Over(B, X, 63, WithAlpha(Green, 40));
  Recess(B, 10, 86, 265, 110, 0xFF181B1F, 3);
  Save(B, "skin/main.png");
}

void EqualizerWindow() {
  TQXBitmap32 B(275, 116);
  Body(B, 0, 0, 275, 116, 6);
  TitleBar(B, 0, 275, "EQUALIZER");
  LcdPanel(B, 74, 17, 186, 38);
  Recess(B, 10, 38, 265, 108, 0xFF181B1F, 3);
  static const char* Labels[] = {"60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
  // Left edges 19 pixels apart. Adding 8 and taking off half the text width centres each label:
  // "60" is 9 wide and starts at 70 + 8 - 4 = 74. The single label below follows the same rule
  // from 20.
  const int Xs[] = {70, 89, 108, 127, 146, 165, 184, 203, 222, 241};
  for (int I = 0; I < 10; ++I) DrawText(B, Xs[I] + 8 - TextWidth(Labels[I]) / 2, 96, Labels[I], InkDim);
  DrawText(B, 20 + 8 - TextWidth("PRE") / 2, 96, "PRE", InkDim);
  // The three scale labels are 21 rows apart, with zero midway between the extremes.
  DrawText(B, 42, 42, "+12", InkDim);
  DrawText(B, 50, 63, "0", InkDim);
  DrawText(B, 42, 84, "-12", InkDim);
  Save(B, "skin/eq.png");
}

void FullscreenBar() {
  TQXBitmap32 B(475, 32);
  // With a height of 32, the radius of 7 stays well below the limit of 16.
  Body(B, 0, 0, 475, 32, 7);
  Recess(B, 163, 5, 332, 26, 0xFF181B1F, 3);
  LcdPanel(B, 334, 6, 388, 25);
  Save(B, "skin/fsmain.png");
}

// The playlist frame sheet: nine pieces, laid out as the skin names them.
void PlaylistSheet() {
  // Draw a whole 275 × 116 window once, then cut the pieces out of it.
  TQXBitmap32 W(275, 116);
  Body(W, 0, 0, 275, 116, 6);
  // The empty title keeps the plate and ruler lines but still leaves the gap at columns 132 to
  // 142. The cuts below have to allow for it.
  TitleBar(W, 0, 275, "");
  Recess(W, 6, 15, 269, 83, 0xFF303040, 2);
  Recess(W, 142, 90, 223, 103, Lcd, 2);
  TQXBitmap32 Title(98, 16);
  // Copies columns 88 to 185, so the gap lands at 44 to 54 in Title. The plate drawn next spans 20
  // to 78 and hides it.
  W.CopyTo(Title, 0, 0, qx::TRect{88, 0, 186, 16});
  Fill(Title, 0, 0, 98, 16, RoundRect(20, 2.5, 78, 11.5, 2), VGradient(2, 12, 0xFF20242A, 0xFF171A1E));
  DrawText(Title, 49 - TextWidth("PLAYLIST") / 2, 5, "PLAYLIST", Green);
  TQXBitmap32 B(134, 103);
  // Takes the source corner, the size, then the target corner; the rectangle wants right and
  // bottom edges, hence the sums. It copies from W, so W must be complete before the first cut.
  auto Cut = [&](int Sx, int Sy, int Wd, int H, int Dx, int Dy) { W.CopyTo(B, Dx, Dy, qx::TRect{Sx, Sy, Sx + Wd, Sy + H}); };
  Cut(0, 0, 41, 16, 0, 0);        // tl
  // Columns 100 to 129 end just before the title gap, so each column of this piece looks the same.
  // The bottom middle piece is likewise taken left of the small panel at 142.
  Cut(100, 0, 30, 16, 42, 0);     // tm
  Cut(234, 0, 41, 16, 73, 0);     // tr
  Title.CopyTo(B, 0, 17, qx::TRect{0, 0, 98, 16});  // tc
  Cut(0, 82, 84, 34, 0, 34);      // bl
  Cut(90, 82, 30, 34, 85, 34);    // bm
  // Starts at 141, one pixel before the small panel, so that the whole panel belongs to this
  // piece.
  Cut(141, 82, 134, 34, 0, 69);   // br
  Cut(0, 40, 7, 33, 116, 0);      // lm
  Cut(268, 40, 7, 33, 124, 34);   // rm
  Save(B, "skin/pledit.png");
}

// --- Logo, splash, icons ---------------------------------------------------

// The mark: a green ring around a play triangle.
void Mark(TQXBitmap32& B, double Cx, double Cy, double R) {
  // The ring is 16% of the radius thick, 5.44 for R = 34. The box is a pixel or more larger on
  // each side so that the soft edge is not cut off.
  Fill(B, int(Cx - R) - 1, int(Cy - R) - 1, int(Cx + R) + 2, int(Cy + R) + 2, Ring(Cx, Cy, R, R * 0.16),
       VGradient(Cy - R, Cy + R, GreenBright, 0xFF4E7A27));
  // The sizes scale with R. For Cx = 80 and R = 34 the triangle runs from 69.12 to 97, reaching
  // further right than left so that it looks centred.
  Fill(B, int(Cx - R), int(Cy - R), int(Cx + R) + 1, int(Cy + R) + 1,
       Polygon({{Cx - R * 0.32, Cy - R * 0.45}, {Cx + R * 0.5, Cy}, {Cx - R * 0.32, Cy + R * 0.45}}),
       VGradient(Cy - R, Cy + R, 0xFFE8EDF2, 0xFF9AA3AE));
}

void Logo() {
  TQXBitmap32 B(160, 110);
  Mark(B, 80, 42, 34);
  // Scale 2 makes the seven characters 68 wide, so they start at 80 - 34 = 46.
  DrawText(B, 80 - TextWidth("QUAVIX3", 2) / 2, 90, "QUAVIX3", Ink, 2);
  Save(B, "skin/logo.png");
}

void Splash() {
  TQXBitmap32 B(400, 190);
  // Passes its own, darker gradient in place of the default body colours.
  Body(B, 0, 0, 400, 190, 12, 0xFF2E333B, 0xFF15171B);
  Mark(B, 95, 95, 58);
  // At scale 5 the text is 170 × 25 pixels and covers rows 62 to 86, clear of the line that starts
  // at 100.
  DrawText(B, 175, 62, "QUAVIX3", Ink, 5);
  DrawText(B, 177, 100, "MEDIA PLAYER", Green, 2);
  // The line runs from 120.5 to 121.5, so it covers half of each of two rows and appears as a soft
  // double row. The box has to include both.
  Fill(B, 175, 120, 372, 122, Rect(177, 120.5, 370, 121.5), 0xFF3C434D);
  DrawText(B, 177, 130, "NIGHT OF THE REELS", InkDim, 1);
  Save(B, "splash.png");
}

void MenuIcons() {
  // Four cells of 16 × 16 side by side; each icon adds its cell's left edge to its coordinates.
  TQXBitmap32 B(64, 16);
  // 0 About: an "i" in a circle.
  Fill(B, 0, 0, 16, 16, Minus(Circle(8, 8, 7), Union({Circle(8, 4.8, 1.2), Rect(7, 6.8, 9, 12)})), 0xFF3A7BD5);
  // 1 Open: a folder.
  Fill(B, 16, 0, 32, 16, Union({RoundRect(17, 3, 24, 7, 1), RoundRect(17, 5, 31, 13.5, 1)}), VGradient(3, 14, 0xFFF2C45A, 0xFFC98E1E));
  // 2 Equaliser: three bars.
  const int Heights[] = {6, 11, 8};
  // The bars stand on a common base at 14 and grow upward by their heights; each is 3 wide with a
  // gap of 1.
  for (int I = 0; I < 3; ++I) B.FillRect(34 + I * 4, 14 - Heights[I], 37 + I * 4, 14, Green);
  // 3 Preferences: a gear.
  std::vector<TInside> Teeth{Circle(56, 8, 5)};
  // Eight teeth at 45-degree steps, each a thick line from the centre. They reach 6.8 + 1.3 = 8.1,
  // slightly past the cell, and the Fill box clips them there.
  for (int I = 0; I < 8; ++I) {
    const double A = I * M_PI / 4;
    Teeth.push_back(Segment({56, 8}, {56 + 6.8 * std::cos(A), 8 + 6.8 * std::sin(A)}, 1.3));
  }
  // The hole is taken out after the parts are joined, because the teeth start at the centre and
  // would otherwise cover it.
  Fill(B, 48, 0, 64, 16, Minus(Union(Teeth), Circle(56, 8, 2.2)), 0xFF6B7480);
  Save(B, "menuicons.png");
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: skingen RESOURCES_FOLDER\n");
    return 2;
  }
  // Must come before the calls below, since each of them ends in Save. Apart from this string they
  // share no state, so their order affects just the order of the printed lines.
  Out = Argv[1];
  Buttons();
  Sliders();
  Displays();
  MainWindow();
  EqualizerWindow();
  FullscreenBar();
  PlaylistSheet();
  Logo();
  Splash();
  MenuIcons();
  return 0;
}
