/*
 * Hands frames from a streaming thread to the widget through one locked image and paints the
 * newest of them where the placement function puts it. PresentFrame fills FFrame and posts a
 * repaint; paintEvent then asks PictureRect for the place and draws either the bands, the frame
 * and the overlay, or the plain colour with the logo. The lock covers FFrame and FHasFrame, and
 * the repaint flag and the counter are atomic. Placement, logo and overlay have no such protection
 * and belong to the widget's own thread.
 */
#include "QXVideoControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace qx {

TQXVideoControl::TQXVideoControl(QWidget* Parent) : QWidget(Parent) {
  // Every pixel is painted each time: Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt reports moves only while a button is down, and OnMouseMove would miss the
  // others.
  setMouseTracking(true);
}

void TQXVideoControl::SetPlacement(TPlacementFunction Placement) {
  FPlacement = std::move(Placement);
  update();
}

void TQXVideoControl::SetLogo(const TQXBitmap32& Logo) {
  // A QImage built on existing bits only points at them; copy() gives FLogo its own pixels, so
  // Logo may change or go away afterwards.
  FLogo = Logo.Empty() ? QImage()
                       : QImage(reinterpret_cast<const uchar*>(Logo.Bits()), Logo.Width(), Logo.Height(),
                                QImage::Format_ARGB32)
                             .copy();
  update();
}

void TQXVideoControl::SetImageVisible(bool Value) {
  if (FImageVisible == Value) return;
  FImageVisible = Value;
  update();
}

void TQXVideoControl::PresentFrame(int Width, int Height, int Stride, const uint8_t* Pixels) {
  if (Width <= 0 || Height <= 0 || !Pixels) return;
  {
    std::lock_guard lock(FFrameLock);
    if (FFrame.width() != Width || FFrame.height() != Height) FFrame = QImage(Width, Height, QImage::Format_RGB32);
    const size_t row = size_t(Width) * 4;
    // Rows without padding can be copied in one go. Otherwise each row is copied alone: at a width
    // of 100 and a stride of 416, 400 bytes are taken and 16 skipped.
    if (size_t(Stride) == row)
      std::memcpy(FFrame.bits(), Pixels, row * Height);
    else
      for (int y = 0; y < Height; ++y) std::memcpy(FFrame.scanLine(y), Pixels + size_t(y) * Stride, row);
    FHasFrame = true;
  }
  // exchange returns the old value, so only the call that turns the flag on posts a repaint. It is
  // queued because update() has to run on the widget's thread.
  if (!FRepaintPosted.exchange(true))
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void TQXVideoControl::ClearFrame() {
  {
    std::lock_guard lock(FFrameLock);
    FHasFrame = false;
    FFrame = QImage();
  }
  update();
}

bool TQXVideoControl::HasFrame() const {
  std::lock_guard lock(FFrameLock);
  return FHasFrame;
}

void TQXVideoControl::SetOverlay(const TVideoOverlay* Overlay) {
  FHasOverlay = Overlay && !Overlay->Picture.isNull();
  if (FHasOverlay) {
    FOverlay = *Overlay;
    // Made once per subtitle text, not per frame.
    QImage picture = Overlay->Picture.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off on both sides, so only the colour decides a match.
    const uint32_t key = Overlay->KeyColour & 0xFFFFFF;
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Values outside 0 to 1 are limited.
    const int alpha = qBound(0, int(Overlay->Alpha * 255 + 0.5f), 255);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const bool transparent = Overlay->UseKey && (line[x] & 0xFFFFFF) == key;
        line[x] = transparent ? 0 : (line[x] & 0xFFFFFF) | (uint32_t(alpha) << 24);
      }
    }
    // Premultiplying has to come last, because the loop above writes plain colours with a new
    // alpha.
    FOverlayPicture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    FOverlayPicture = QImage();
  }
  update();
}

QRect TQXVideoControl::PictureRect() const {
  TRect destination;
  // HasFrame takes FFrameLock, which is not recursive, so this method must not be called while the
  // lock is held.
  if (!FPlacement || !HasFrame() || !FPlacement(TRect{0, 0, width(), height()}, destination)) return {};
  return QRect(destination.Left, destination.Top, destination.Width(), destination.Height());
}

void TQXVideoControl::paintEvent(QPaintEvent*) {
  // Cleared before drawing, so a frame that arrives during the paint posts another repaint;
  // cleared at the end, that request would be lost.
  FRepaintPosted = false;
  QPainter painter(this);
  const QRect picture = PictureRect();
  if (picture.isEmpty()) {
    PaintIdle(painter);
    return;
  }
  // Only the bands around the picture get the colour; the picture covers the rest.
  QRegion bands(rect());
  bands -= picture;
  for (const QRect& band : bands) painter.fillRect(band, Color);
  {
    std::lock_guard lock(FFrameLock);
    // The lock was given up after PictureRect, so the flag is asked again. Holding it while
    // drawing makes PresentFrame wait instead of overwriting pixels in use.
    if (FHasFrame) painter.drawImage(picture, FFrame);
  }
  ++FFramesShown;
  if (FHasOverlay) PaintOverlay(painter, picture);
}

void TQXVideoControl::PaintIdle(QPainter& Painter) {
  Painter.fillRect(rect(), Color);
  if (FImageVisible && !FLogo.isNull())
    Painter.drawImage((width() - FLogo.width()) / 2, (height() - FLogo.height()) / 2, FLogo);
}

void TQXVideoControl::PaintOverlay(QPainter& Painter, const QRect& Picture) {
  // For a picture 640 wide at left 10, fractions 0.25 and 0.75 give a target starting at 170 with
  // a width of 320.
  const QRectF target(Picture.left() + FOverlay.Left * Picture.width(), Picture.top() + FOverlay.Top * Picture.height(),
                      (FOverlay.Right - FOverlay.Left) * Picture.width(),
                      (FOverlay.Bottom - FOverlay.Top) * Picture.height());
  Painter.setRenderHint(QPainter::SmoothPixmapTransform);
  Painter.drawImage(target, FOverlayPicture);
}

void TQXVideoControl::mouseMoveEvent(QMouseEvent* Event) {
  if (OnMouseMove) OnMouseMove(Event);
}

void TQXVideoControl::mousePressEvent(QMouseEvent* Event) {
  if (OnMousePress) OnMousePress(Event);
}

void TQXVideoControl::mouseReleaseEvent(QMouseEvent* Event) {
  if (OnMouseRelease) OnMouseRelease(Event);
}

void TQXVideoControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnDoubleClick) OnDoubleClick(Event);
}

}  // namespace qx
