/*
 * Draws one skin window into a bitmap without a live window. RenderSkinWindow settles the size,
 * PaintWindow lays the background and sets the shape, PaintViewAreas fills the list or video area,
 * and the controls follow in the order the skin lists them. CutToShape comes last because the
 * drawing before it ignores the shape. One TImages serves the whole call and remembers a failed
 * load, which is tested through Failed(), since a null image can also mean that no file was named.
 */
#include "QXSkinPreview.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "QXSkinFrame.h"

namespace qx {

namespace {

// Skin values may be anywhere in the 32-bit range; geometry is computed wide
// and clamped to a range no sum of two can overflow.
constexpr int64_t Far = int64_t(1) << 30;
constexpr int MaxSide = 4096;  // largest sizable window drawn
int Clamp(int64_t V) { return int(std::clamp(V, -Far, Far)); }
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double V) { return int(std::clamp(std::nearbyint(V), double(-Far), double(Far))); }
TRect Rect(int64_t L, int64_t T, int64_t R, int64_t B) { return TRect{Clamp(L), Clamp(T), Clamp(R), Clamp(B)}; }

// Loads each image once, shifted for its colour group.
class TImages {
 public:
  TImages(const TSkinLocation& Location, const TColorPreset& Theme) : FLocation(Location), FTheme(Theme) {}

  // Null for an empty File is no failure; null after a failed load sets FFailed for good. The
  // pointer stays valid while later images are loaded, since a map does not move its elements. The
  // group is part of the key because two groups can shift the same file differently.
  const TQXBitmap32* Get(const std::string& File, int Group, std::string& Error) {
    if (File.empty()) return nullptr;
    const auto Key = std::make_pair(File, Group);
    auto It = FCache.find(Key);
    if (It != FCache.end()) return &It->second;
    TQXBitmap32 Image;
    if (!LoadSkinImage(FLocation, File, Image, Error)) {
      FFailed = true;
      return nullptr;
    }
    const TColorShift S = FTheme.ShiftOf(Group);
    Image.ApplyColorShift(S.Red, S.Green, S.Blue);
    return &FCache.emplace(Key, std::move(Image)).first->second;
  }
  bool Failed() const { return FFailed; }
  TColor32 Colour(TRGB C, int Group) const { return ShiftColor(C, FTheme.ShiftOf(Group)).ToColor32(); }

 private:
  // Both are references, so the location and the theme must outlive this object.
  const TSkinLocation& FLocation;
  const TColorPreset& FTheme;
  std::map<std::pair<std::string, int>, TQXBitmap32> FCache;
  bool FFailed = false;
};

// The resting thumb offset of a slider: seek sliders at the start, volume at
// full, the pre-amplifier and the bands at their centre.
int RestingThumb(const TSkinControl& C, int Size, int ThumbSize) {
  // The offset counts from the left, or from the top for a vertical slider, whose Max is at the
  // top. A band of -100..100 with Size 100 and a thumb of 10 has Value 0 and FromStart 100, and
  // rests at 90 / 200 * 100 = 45. A vertical seek slider rests at the bottom.
  const int Range = C.Max - C.Min;
  if (Range <= 0 || C.Style == TSliderStyle::Rotator) return 0;
  int Value = C.Min;
  if (C.Kind == TSkinControlKind::VolumeSlider) Value = C.Max;
  if (C.Kind == TSkinControlKind::EqualizerSlider) Value = C.PreAmp ? 100 : 0;
  const int FromStart = C.Horizontal ? Value - C.Min : C.Max - Value;
  return RoundEven((double(Size) - ThumbSize) / Range * FromStart);
}

// The image holds two states of the track, one below the other when horizontal and side by side
// when vertical. Simple shows both states without a thumb, Complex one state with the thumb, Mix
// both states and the thumb.
void DrawSlider(const TSkinControl& C, const TQXBitmap32& Img, TQXBitmap32& Out, const TPlacement& P) {
  const int64_t W = P.W, H = P.H;
  const int64_t Pos = RestingThumb(C, C.Horizontal ? P.W : P.H, C.Horizontal ? C.ButtonW : C.ButtonH);
  const TRect Thumb = Rect(C.NormalX, C.NormalY, int64_t(C.NormalX) + C.ButtonW, int64_t(C.NormalY) + C.ButtonH);
  if (C.Style == TSliderStyle::Rotator) {
    Img.DrawTo(Out, P.X, P.Y, Rect(0, Pos, W, Pos + H));
    return;
  }
  if (C.Horizontal) {
    Img.DrawTo(Out, P.X, P.Y, Rect(0, 0, W, H));
    if (C.Style != TSliderStyle::Complex) Img.DrawTo(Out, P.X, P.Y, Rect(0, H, Pos, 2 * H));
    if (C.Style != TSliderStyle::Simple) Img.DrawTo(Out, Clamp(P.X + Pos), P.Y, Thumb);
    return;
  }
  if (C.Style == TSliderStyle::Simple) {
    // The second column is laid down whole, then the first is drawn over it from the top down to
    // Pos.
    Img.DrawTo(Out, P.X, P.Y, Rect(W, 0, 2 * W, H));
    Img.DrawTo(Out, P.X, P.Y, Rect(0, 0, W, Pos));
    return;
  }
  Img.DrawTo(Out, P.X, P.Y, Rect(0, 0, W, H));
  if (C.Style == TSliderStyle::Mix) Img.DrawTo(Out, P.X, Clamp(P.Y + Pos), Rect(W, Pos, 2 * W, H));
  Img.DrawTo(Out, P.X, Clamp(P.Y + Pos), Thumb);
}

// The tiled seek slider at its start: caps and inner parts of tile A, thumb at 0.
void DrawTiledSlider(const TSkinControl& C, const TQXBitmap32& Img, TQXBitmap32& Out, const TPlacement& P) {
  const TSpriteRect& A = C.TileA;
  // Step is the width of tile A between its two caps; at zero or less the loop below would not
  // advance.
  const int B = C.BorderSize, Step = A.W - 2 * B;
  const int Width = std::min(P.W, Out.Width() - P.X);  // tiles beyond the picture are never seen
  if (C.Horizontal && Step > 0) {
    if (B > 0) Img.DrawTo(Out, P.X, P.Y, TRect{A.X, A.Y, A.X + B, A.Y + A.H});
    // Tiles left of the picture are skipped whole.
    const int Hidden = P.X < 0 ? int((-int64_t(P.X) - B) / Step) : 0;
    // P.X -100, B 5 and Step 20 give Hidden 4; the loop starts one tile earlier, at X = 65.
    for (int X = B + std::max(Hidden - 1, 0) * Step; X < Width; X += Step) {
      // The last tile is cut at the right cap: with P.W 100, B 5 and Step 20, the tile at X = 85
      // shows 10 pixels.
      const int Visible = std::min(Step, P.W - B - X);
      if (Visible > 0) Img.DrawTo(Out, P.X + X, P.Y, TRect{A.X + B, A.Y, A.X + B + Visible, A.Y + A.H});
    }
    if (B > 0) Img.DrawTo(Out, Clamp(int64_t(P.X) + P.W - B), P.Y, TRect{A.X + A.W - B, A.Y, A.X + A.W, A.Y + A.H});
  }
  Img.DrawTo(Out, P.X, P.Y, Rect(C.NormalX, C.NormalY, int64_t(C.NormalX) + C.ButtonW, int64_t(C.NormalY) + C.ButtonH));
}

// A flat equaliser curve: pre-amplifier and every band at their centre.
void DrawEqualizerDisplay(const TSkinControl& C, TImages& Images, TQXBitmap32& Out, const TPlacement& P) {
  // Only the part inside the picture is drawn: a surface of that part,
  // with the curve moved by the part's offset.
  const TRect Part{std::max(P.X, 0), std::max(P.Y, 0), std::min(Clamp(int64_t(P.X) + P.W), Out.Width()),
                     std::min(Clamp(int64_t(P.Y) + P.H), Out.Height())};
  if (Part.Empty()) return;
  TQXBitmap32 Curve(Part.Width(), Part.Height());
  // The pixels already drawn are taken along because the whole part is copied back at the end and
  // would otherwise erase them.
  Out.CopyTo(Curve, 0, 0, Part);
  // Zero or negative: P.X = -30 gives Part.Left 0 and Dx -30, so the curve starts left of the
  // surface.
  const int Dx = P.X - Part.Left, Dy = P.Y - Part.Top;
  const int Y = Dy + RoundEven((double(P.H) - 1) / 200.0 * 100);
  Curve.MoveTo(Dx, Y);
  Curve.LineTo(Clamp(int64_t(Dx) + P.W), Y, Images.Colour(C.LineColor, C.Group));
  Curve.MoveTo(Dx, Y);
  // Ten points make nine steps of whole pixels: a width of 100 gives steps of 11 and an end at 99.
  for (int K = 1; K <= 9; ++K) Curve.LineTo(Clamp(Dx + int64_t(K) * (P.W / 9)), Y, Images.Colour(C.BandsColor, C.Group));
  Curve.CopyTo(Out, Part.Left, Part.Top, TRect{0, 0, Part.Width(), Part.Height()});
}

void DrawControl(const TSkinControl& C, const TPlacement& P, TImages& Images, TQXBitmap32& Out, std::string& Error) {
  using K = TSkinControlKind;
  const TQXBitmap32* Img = nullptr;
  if (C.Kind == K::Button || C.Kind == K::VolumeSlider || C.Kind == K::SeekSlider || C.Kind == K::EqualizerSlider ||
      C.Kind == K::TiledSeekSlider || C.Kind == K::PlaybackState || C.Kind == K::VolumeState ||
      C.Kind == K::AudioModeState) {
    Img = Images.Get(C.File, C.Group, Error);
    if (!Img) return;
  }
  switch (C.Kind) {
    case K::Button:
      Img->DrawTo(Out, P.X, P.Y, Rect(C.NormalX, C.NormalY, int64_t(C.NormalX) + P.W, int64_t(C.NormalY) + P.H));
      break;
    case K::VolumeSlider:
    case K::SeekSlider:
    case K::EqualizerSlider: DrawSlider(C, *Img, Out, P); break;
    case K::TiledSeekSlider: DrawTiledSlider(C, *Img, Out, P); break;
    case K::PlaybackState:
    case K::VolumeState:
    case K::AudioModeState:
      // Shows the first picture of the stack: the top 16 rows of an image 48 high with 3 pictures.
      // The division relies on the reader setting Pictures to 3 or 4 for these kinds.
      Img->DrawTo(Out, P.X, P.Y, TRect{0, 0, Img->Width(), Img->Height() / C.Pictures});
      break;
    case K::EqualizerDisplay: DrawEqualizerDisplay(C, Images, Out, P); break;
    default: break;  // text, times and the visual paint only while playing
  }
}

// The window's background and shape; false when its image cannot be read.
bool PaintWindow(const TSkinWindow& Window, TImages& Images, int W, int H, TPreview& Preview, std::string& Error) {
  // Without a file, a sizable window still gets a filled surface and a full rectangle as its
  // shape; a fixed one keeps an empty picture, which RenderSkinWindow reports as an error.
  const TQXBitmap32* Image = Images.Get(Window.File, Window.Group, Error);
  if (Images.Failed()) return false;
  if (Window.Sizable) {
    const TQXBitmap32 Empty;
    const TQXBitmap32& Sheet = Image ? *Image : Empty;
    PaintFrame(Preview.Picture, Sheet, Window.Frame, W, H);
    Preview.Shape = Image ? FrameShape(Sheet, Window.Frame, W, H) : TRegion{TRect{0, 0, W, H}};
  } else if (Image) {
    Preview.Picture = *Image;
    Preview.Shape = RegionFromAlpha(*Image);
  }
  return true;
}

void PaintViewAreas(const TSkinWindow& Window, TImages& Images, int W, int H, TPreview& Preview, std::string& Error) {
  if (Window.Id == TSkinWindowId::Playlist && Window.List.BackColor) {
    // Anchored to all four edges, the area grows with the window: 300 wide in a design of 320
    // becomes 380 at 400.
    const TPlacement R = AnchoredPlacement(Window.List.Rect, akLeft | akTop | akRight | akBottom, Window.W, Window.H, W, H);
    Preview.Picture.FillRect(R.X, R.Y, Clamp(int64_t(R.X) + R.W), Clamp(int64_t(R.Y) + R.H),
                             Images.Colour(*Window.List.BackColor, Window.Group));
  }
  if (Window.Id == TSkinWindowId::Main && !Window.Classic) {
    const TPlacement R = AnchoredPlacement(Window.VideoRect, akLeft | akTop | akRight | akBottom, Window.W, Window.H, W, H);
    Preview.Picture.FillRect(R.X, R.Y, Clamp(int64_t(R.X) + R.W), Clamp(int64_t(R.Y) + R.H),
                             Images.Colour(Window.VideoColor, Window.Group));
    if (const TQXBitmap32* Logo = Images.Get(Window.Logo, Window.Group, Error))
      Logo->DrawTo(Preview.Picture, Clamp(R.X + (int64_t(R.W) - Logo->Width()) / 2),
                   Clamp(R.Y + (int64_t(R.H) - Logo->Height()) / 2));
  }
}

void CutToShape(TPreview& Preview) {
  TQXBitmap32 Shaped(Preview.Picture.Width(), Preview.Picture.Height());
  for (const TRect& R : Preview.Shape) Preview.Picture.CopyTo(Shaped, R.Left, R.Top, R);
  Preview.Picture = Shaped;
}

}  // namespace

bool RenderSkinWindow(const TSkinLocation& Location, const TSkinDescription& Skin, const TPreviewRequest& Request,
                      TPreview& Preview, std::string& Error) {
  const TSkinWindow* Window = Skin.Window(Request.Window);
  if (!Window) {
    Error = "the skin has no " + std::string(SkinWindowName(Request.Window)) + " window";
    return false;
  }
  int W = Request.Width > 0 ? Request.Width : Window->W;
  int H = Request.Height > 0 ? Request.Height : Window->H;
  if (Window->Sizable) {
    // The maximum is applied after the minimum and so wins when they conflict; a maximum of 0 sets
    // no limit.
    W = std::max(W, Window->MinW);
    H = std::max(H, Window->MinH);
    if (Window->MaxW > 0) W = std::min(W, Window->MaxW);
    if (Window->MaxH > 0) H = std::min(H, Window->MaxH);
    W = std::min(W, MaxSide);
    H = std::min(H, MaxSide);
  }
  TImages Images(Location, Request.Theme);
  Preview = {};
  if (!PaintWindow(*Window, Images, W, H, Preview, Error)) return false;
  if (Preview.Picture.Empty()) {
    Error = "the " + std::string(SkinWindowName(Request.Window)) + " window has no image";
    return false;
  }
  // From here on the size is the picture's own, so a requested size has no effect on a fixed
  // window.
  W = Preview.Picture.Width();
  H = Preview.Picture.Height();
  PaintViewAreas(*Window, Images, W, H, Preview, Error);
  // A fixed window is its own design size, which leaves its controls where the skin puts them.
  const int DesignW = Window->Sizable ? Window->W : W, DesignH = Window->Sizable ? Window->H : H;
  for (const TSkinControl& C : Window->Controls) {
    const TPlacement Design{C.X, C.Y, C.W, C.H};
    DrawControl(C, AnchoredPlacement(Design, C.Anchors, DesignW, DesignH, W, H), Images, Preview.Picture, Error);
    if (Images.Failed()) return false;
  }
  CutToShape(Preview);
  return true;
}

}  // namespace qx
