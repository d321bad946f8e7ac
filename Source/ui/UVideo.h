#pragma once
// The video window: a top-level window with a sizing border that holds the
// video area while the skin has the classic layout or while the video is
// full screen. Full screen covers the screen the window is on; there the
// skin's control bar shows at the bottom edge and the pointer hides after
// the user's delay without movement.

#include <QTimer>
#include <functional>

#include "QXForms.h"
#include "QXVideoControl.h"

namespace qx {

class TfrmVideo : public TQXForm {
 public:
  explicit TfrmVideo(TQXFormGroup& Group);
  ~TfrmVideo() override;

  // The video area; it lives here unless the owner has moved it elsewhere.
  TQXVideoControl& VideoControl() { return *FVideoControl; }
  bool HoldsVideoControl() const { return FVideoControl->parentWidget() == this; }
  // Takes the video area back, filling the window.
  void TakeVideoControl();

  bool IsFullScreen() const { return isFullScreen(); }
  // Covers the screen the window is on (or is placed on); leaving gives the
  // window its former rectangle back.
  void EnterFullScreen();
  void LeaveFullScreen();
  void HideFullScreenBar();
  void ShowVideoCursor();
  bool CursorHidden() const { return cursor().shape() == Qt::BlankCursor; }

  // Seconds without movement before the pointer hides in full screen; 0: never.
  void SetHideDelay(int Seconds) { FHideDelay = Seconds; }
  // The skin's full-screen bar, or null.
  std::function<TQXFormEx*()> FullscreenBar;
  std::function<void(bool Visible)> OnVisibilityChanged;
  std::function<void()> OnDoubleClick;

  // The pointer moved over the window or its video area (screen position).
  void PointerMoved(QPoint Global, bool KeysOrButtonsHeld);
  // Video is not pixel art: the window keeps its size at every scale.
  void ApplyScale() override { resize(std::max(FWidth, 1), std::max(FHeight, 1)); }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  void SetVideoCursor(Qt::CursorShape Shape);
  void RestartHideTimer();
  void HideCursorIfIdle();

  TQXVideoControl* FVideoControl;
  int FHideDelay = 3;
  QPoint FLastPointer;
  QTimer FHideTimer;
  QRect FNormalGeometry;
};

}  // namespace qx
