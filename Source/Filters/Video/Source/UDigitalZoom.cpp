/*
 * Lets four sliders steer the player's pan and zoom while the dialog is open. The constructor
 * keeps the player's current geometry, and each slider move sends the four values together and
 * then calls the owner's callback. Leaving the dialog by anything but acceptance sends the kept
 * geometry the same way.
 */
#include "UDigitalZoom.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QXMediaPlayer.h"

namespace qx {

TfrmDigitalZoom::TfrmDigitalZoom(TQXMediaPlayer& Player, std::function<void()> Changed, QWidget* Parent)
    : QDialog(Parent), FPlayer(Player), FChanged(std::move(Changed)) {
  setWindowTitle("Digital Zoom");
  auto* zoom = new QWidget;
  auto* zoomGrid = new QGridLayout(zoom);
  FHorizontal = AddSliderRow(*zoomGrid, 0, "Horizontal", -75, 100, "%");
  FVertical = AddSliderRow(*zoomGrid, 1, "Vertical", -75, 100, "%");
  FLockAxis = new QCheckBox("Lock axis");
  zoomGrid->addWidget(FLockAxis, 2, 0, 1, 3);
  auto* offset = new QWidget;
  auto* offsetGrid = new QGridLayout(offset);
  FOffsetX = AddSliderRow(*offsetGrid, 0, "X", -75, 75, "%");
  FOffsetY = AddSliderRow(*offsetGrid, 1, "Y", -75, 75, "%");
  FPages = new QTabWidget;
  FPages->addTab(zoom, "Zoom");
  FPages->addTab(offset, "Offset");

  // Copied before the first Send, because the player's geometry changes with every slider move.
  const TVideoGeometry& geometry = FPlayer.Geometry();
  FKeptPanX = geometry.PanX;
  FKeptPanY = geometry.PanY;
  FKeptZoomX = geometry.ZoomX;
  FKeptZoomY = geometry.ZoomY;
  FOffsetX.Slider->setValue(FKeptPanX);
  FOffsetY.Slider->setValue(FKeptPanY);
  FHorizontal.Slider->setValue(FKeptZoomX);
  FVertical.Slider->setValue(FKeptZoomY);
  // Connected after the sliders are placed; otherwise the first setValue would send the other
  // sliders' unset positions to the player.
  for (QSlider* slider : {FHorizontal.Slider, FVertical.Slider, FOffsetX.Slider, FOffsetY.Slider})
    connect(slider, &QSlider::valueChanged, this, [this, slider](int Position) { SliderChanged(slider, Position); });

  AddDialogButtons(*this, FPages, [this] { Default(); });
}

void TfrmDigitalZoom::SliderChanged(QSlider* Source, int Position) {
  if (FLockAxis->isChecked() && (Source == FHorizontal.Slider || Source == FVertical.Slider)) {
    // With the lock on, moving Horizontal to 40 puts Vertical at 40 and leads to a single Send.
    // The blocked signal also reaches no other listener, so the percentage text is set by hand.
    QSlider* other = Source == FHorizontal.Slider ? FVertical.Slider : FHorizontal.Slider;
    // The copy must not come back here as a change of its own.
    const QSignalBlocker block(other);
    other->setValue(Position);
    (Source == FHorizontal.Slider ? FVertical : FHorizontal).Value->setText(QString::number(Position) + "%");
  }
  Send(FOffsetX.Slider->value(), FOffsetY.Slider->value(), FVertical.Slider->value(), FHorizontal.Slider->value());
}

// Vertical zoom comes before horizontal. Slider positions, -75..100, fit int8_t.
void TfrmDigitalZoom::Send(int PanX, int PanY, int ZoomY, int ZoomX) {
  FPlayer.SetPanZoom(static_cast<int8_t>(PanX), static_cast<int8_t>(PanY), static_cast<int8_t>(ZoomY),
                     static_cast<int8_t>(ZoomX));
  if (FChanged) FChanged();
}

void TfrmDigitalZoom::Default() {
  if (FPages->currentIndex() == 0) {
    // With the axes locked this resets both; the second call still matters when Horizontal was
    // already 0 and emitted nothing.
    FHorizontal.Slider->setValue(0);
    FVertical.Slider->setValue(0);
  } else {
    FOffsetX.Slider->setValue(0);
    FOffsetY.Slider->setValue(0);
  }
}

void TfrmDigitalZoom::done(int Result) {
  if (Result != QDialog::Accepted) Send(FKeptPanX, FKeptPanY, FKeptZoomY, FKeptZoomX);
  QDialog::done(Result);
}

}  // namespace qx
