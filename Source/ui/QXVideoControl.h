#pragma once
// The video area: a child widget that shows the newest decoded frame, placed
// inside it by a placement function the owner supplies (aspect, zoom, pan),
// with the subtitle overlay composited over the picture. Without a frame it
// shows its colour and, when the skin gives one, the logo centred.
//
// Frames arrive on a streaming thread through PresentFrame: the pixels are
// copied into the one frame buffer under its lock and at most one repaint is
// posted until the event loop has painted, so a slow paint drops frames
// instead of queueing them.

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>

#include "QXBitmap32.h"
#include "UTypes.h"

namespace qx {

// A picture shown over the video (subtitles): Left..Bottom are fractions of
// the placed video; pixels equal to KeyColour (when UseKey) stay transparent,
// the others are blended with Alpha.
struct TVideoOverlay {
  QImage Picture;  // RGB32
  uint32_t KeyColour = 0;
  bool UseKey = false;
  float Alpha = 1;
  float Left = 0, Top = 0, Right = 1, Bottom = 1;
};

class TQXVideoControl : public QWidget {
 public:
  explicit TQXVideoControl(QWidget* Parent = nullptr);

  // Where the picture goes inside the client rectangle; false: no picture.
  using TPlacementFunction = std::function<bool(const TRect& Client, TRect& Destination)>;
  void SetPlacement(TPlacementFunction Placement);

  QColor Color = Qt::black;
  void SetLogo(const TQXBitmap32& Logo);
  bool ImageVisible() const { return FImageVisible; }
  void SetImageVisible(bool Value);

  // Any thread: one frame of 32-bit BGRx rows.
  void PresentFrame(int Width, int Height, int Stride, const uint8_t* Pixels);
  // Forgets the last frame (media closed): the area shows its colour again.
  void ClearFrame();
  bool HasFrame() const;
  int FramesShown() const { return FFramesShown.load(); }

  // The overlay, or none.
  void SetOverlay(const TVideoOverlay* Overlay);
  // The rectangle the picture occupies now, in widget coordinates; empty
  // without a picture.
  QRect PictureRect() const;

  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMousePress;
  std::function<void(QMouseEvent*)> OnMouseRelease;
  std::function<void(QMouseEvent*)> OnDoubleClick;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  void PaintIdle(QPainter& Painter);
  void PaintOverlay(QPainter& Painter, const QRect& Picture);

  TPlacementFunction FPlacement;
  QImage FLogo;
  bool FImageVisible = true;
  mutable std::mutex FFrameLock;  // FFrame and FHasFrame
  QImage FFrame;
  bool FHasFrame = false;
  std::atomic<bool> FRepaintPosted = false;
  std::atomic<int> FFramesShown = 0;
  TVideoOverlay FOverlay;
  QImage FOverlayPicture;  // premultiplied, key colour cleared, alpha applied
  bool FHasOverlay = false;
};

}  // namespace qx
