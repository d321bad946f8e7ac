#pragma once
// Controls that show state rather than take commands: a plain picture, the
// state picture (playback state, volume step, audio channel mode) and the
// equaliser display (pre-amplifier level and the ten band gains as a curve).

#include <array>
#include <cstdint>

#include "QXControls.h"

namespace qx {

// A picture shown unchanged.
//
// Loader: Image; FitToImage or bounds.
class TQXBitmap : public TQXGraphicControl {
 public:
  // Sizes the control to its Image.
  void FitToImage();
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  TRole AccessibleRole() const override { return TRole::Picture; }
};

// Total pictures stacked vertically in Image; Number is the one shown.
//
// Loader: Image, position, SetTotal (3 playback, 4 volume, 3 audio mode),
// Tag (0 playback, 1 volume, 2 audio mode), SetNumber. Disabled (clicks go
// to the window).
class TQXBitmapChanger : public TQXGraphicControl {
 public:
  TQXBitmapChanger() { SetEnabled(false); }
  int Tag = 0;
  uint8_t Total() const { return FTotal; }
  // At least 1; the control takes the size of one picture.
  void SetTotal(int Value);
  uint8_t Number() const { return FNumber; }
  // A number of Total or more is ignored.
  void SetNumber(int Value);
  int PictureHeight() const { return Image.Height() / FTotal; }
  // The volume picture for a volume in percent: volume × (Total − 1) / 100.
  static int VolumeNumber(int Percent, int Total);

  // Only the position is taken: the size is always one picture's.
  void SetBounds(const TRect& Bounds) override;
  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  TRole AccessibleRole() const override { return TRole::Picture; }
  std::string AccessibleValue() const override { return std::to_string(FNumber); }

 private:
  void FitToPicture();
  uint8_t FTotal = 1;
  uint8_t FNumber = 0;
};

// The equaliser curve: the pre-amplifier as a flat line and the ten bands
// joined by lines, each value 0..200 with 0 at the top (values already
// inverted: 100 − gain).
//
// Loader: PreAMPColor (linecolor), BandsColor (bandscolor), then on every
// equaliser change PreAmp, Bands and Recompute. Disabled.
class TQXGraphicEqualizer : public TQXGraphicControl {
 public:
  TQXGraphicEqualizer() { SetEnabled(false); }
  TColor32 PreAMPColor = Color32(0x80, 0x80, 0x80);
  TColor32 BandsColor = Color32(0xC0, 0xC0, 0xC0);
  uint8_t PreAmp = 100;
  std::array<uint8_t, 10> Bands{100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  // Call after setting the values: the curve is drawn again.
  void Recompute();

  void Paint(TQXBitmap32& Surface, const TRect& Clip) override;
  TRole AccessibleRole() const override { return TRole::Picture; }
};

// Draws lines into a control-sized scratch surface and blends it back, so a
// value outside the control never draws outside it.
class TQXLineCanvas {
 public:
  TQXLineCanvas(TQXBitmap32& Surface, const TRect& Bounds);
  ~TQXLineCanvas();
  TQXBitmap32& Bitmap() { return FScratch; }

 private:
  TQXBitmap32& FSurface;
  TRect FBounds;
  TQXBitmap32 FScratch;
};

}  // namespace qx
