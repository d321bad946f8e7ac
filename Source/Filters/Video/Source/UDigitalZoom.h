#pragma once
// The digital-zoom dialog: the player's zoom (horizontal, vertical, with the
// axes optionally locked together) and pan, in percent. Every change acts at
// once; Cancel or closing the window gives back the values found at opening.

#include <QDialog>
#include <functional>

#include "QXSliderRow.h"

class QCheckBox;
class QTabWidget;

namespace qx {

class TQXMediaPlayer;

class TfrmDigitalZoom : public QDialog {
 public:
  // Changed runs after every change the player got (the video is placed anew).
  TfrmDigitalZoom(TQXMediaPlayer& Player, std::function<void()> Changed, QWidget* Parent = nullptr);

  QSlider* Horizontal() const { return FHorizontal.Slider; }
  QSlider* Vertical() const { return FVertical.Slider; }
  QSlider* OffsetX() const { return FOffsetX.Slider; }
  QSlider* OffsetY() const { return FOffsetY.Slider; }
  QCheckBox* LockAxis() const { return FLockAxis; }
  QLabel* HorizontalLabel() const { return FHorizontal.Value; }
  QTabWidget* Pages() const { return FPages; }
  // Sets the sliders of the page showing to 0.
  void Default();

 protected:
  void done(int Result) override;

 private:
  void SliderChanged(QSlider* Source, int Position);
  void Send(int PanX, int PanY, int ZoomY, int ZoomX);

  TQXMediaPlayer& FPlayer;
  std::function<void()> FChanged;
  QTabWidget* FPages = nullptr;
  TSliderRow FHorizontal, FVertical, FOffsetX, FOffsetY;
  QCheckBox* FLockAxis = nullptr;
  int FKeptPanX = 0, FKeptPanY = 0, FKeptZoomX = 0, FKeptZoomY = 0;
};

}  // namespace qx
