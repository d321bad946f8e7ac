/*
 * Runs a window in two modes. Windowed, a left press starts a drag and moves carry it on; in full
 * screen, the same events drive the skin's bar and the hiding of the cursor. The video control
 * covers the window and would swallow the mouse, so its callbacks lead into the window's own
 * handlers. A single-shot timer and the last seen pointer position together decide when the cursor
 * disappears.
 */
#include "UVideo.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "UDebug.h"
#include "UFullscreen.h"

namespace qx {

namespace {

bool KeysOrButtonsHeld(const QMouseEvent& Event) {
  return Event.buttons() != Qt::NoButton || Event.modifiers() != Qt::NoModifier;
}

}  // namespace

TfrmVideo::TfrmVideo(TQXFormGroup& Group) : TQXForm(Group), FVideoControl(new TQXVideoControl(this)) {
  DebugLog("Initialize Video Window");
  setWindowTitle("Quavix3 Video Window");
  SetHasBorder(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground, false);
  FHideTimer.setSingleShot(true);
  QObject::connect(&FHideTimer, &QTimer::timeout, [this] { HideCursorIfIdle(); });
  TakeVideoControl();
  SetClientSize(320, 240);
}

TfrmVideo::~TfrmVideo() { DebugLog("Close Video Window"); }

void TfrmVideo::TakeVideoControl() {
  FVideoControl->setParent(this);
  FVideoControl->setGeometry(rect());
  FVideoControl->OnMouseMove = [this](QMouseEvent* Event) { mouseMoveEvent(Event); };
  FVideoControl->OnMousePress = [this](QMouseEvent* Event) { mousePressEvent(Event); };
  FVideoControl->OnMouseRelease = [this](QMouseEvent* Event) { mouseReleaseEvent(Event); };
  FVideoControl->OnDoubleClick = [this](QMouseEvent* Event) { mouseDoubleClickEvent(Event); };
  // Changing a widget's parent hides it in Qt, so the control has to be shown again.
  FVideoControl->show();
}

void TfrmVideo::EnterFullScreen() {
  if (IsFullScreen()) return;
  // Saved before the window takes the screen's rectangle; afterwards the old place would be lost
  // to LeaveFullScreen.
  FNormalGeometry = geometry();
  const QScreen* screen = QGuiApplication::screenAt(geometry().center());
  // screenAt gives null when the window's centre lies on no screen.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) setGeometry(screen->geometry());
  showFullScreen();
  // Sets the baseline for PointerMoved, so a move event at an unchanged position doesn't count as
  // movement.
  FLastPointer = QCursor::pos();
  RestartHideTimer();
}

void TfrmVideo::LeaveFullScreen() {
  if (!IsFullScreen()) return;
  FHideTimer.stop();
  showNormal();
  if (FNormalGeometry.isValid()) setGeometry(FNormalGeometry);
}

void TfrmVideo::HideFullScreenBar() {
  if (TQXFormEx* bar = FullscreenBar ? FullscreenBar() : nullptr) bar->hide();
}

void TfrmVideo::ShowVideoCursor() {
  if (!CursorHidden()) return;
  SetVideoCursor(Qt::ArrowCursor);
  FLastPointer = QCursor::pos();
  RestartHideTimer();
}

// The cursor is set on both widgets because a child with its own cursor doesn't follow its parent.
// CursorHidden reads the window's.
void TfrmVideo::SetVideoCursor(Qt::CursorShape Shape) {
  setCursor(Shape);
  FVideoControl->setCursor(Shape);
}

void TfrmVideo::RestartHideTimer() {
  // Starting a running timer begins its time anew: a delay of 3 gives 3000 ms from the latest
  // movement.
  if (FHideDelay > 0 && IsFullScreen()) FHideTimer.start(FHideDelay * 1000);
}

void TfrmVideo::HideCursorIfIdle() {
  // Delay and mode are tested again because either may have changed while the timer ran.
  if (FHideDelay > 0 && IsFullScreen() && !CursorHidden()) SetVideoCursor(Qt::BlankCursor);
}

void TfrmVideo::PointerMoved(QPoint Global, bool KeysOrButtons) {
  if (!IsFullScreen()) return;
  if (TQXFormEx* bar = FullscreenBar ? FullscreenBar() : nullptr)
    UpdateFullscreenBar(*bar, geometry(), Global, KeysOrButtons);
  // The bar is updated before this test, so it also reacts with a delay of 0 or when only keys or
  // buttons changed.
  if (FHideDelay == 0 || Global == FLastPointer) return;
  FLastPointer = Global;
  SetVideoCursor(Qt::ArrowCursor);
  RestartHideTimer();
}

// An ignored close event leaves the window open.
void TfrmVideo::closeEvent(QCloseEvent* Event) { Event->ignore(); }

void TfrmVideo::showEvent(QShowEvent* Event) {
  TQXForm::showEvent(Event);
  if (OnVisibilityChanged) OnVisibilityChanged(true);
}

void TfrmVideo::hideEvent(QHideEvent* Event) {
  TQXForm::hideEvent(Event);
  if (OnVisibilityChanged) OnVisibilityChanged(false);
}

void TfrmVideo::resizeEvent(QResizeEvent* Event) {
  TQXForm::resizeEvent(Event);
  // ApplyScale resizes to these values, so they must follow each resize.
  FWidth = width();
  FHeight = height();
  if (HoldsVideoControl()) FVideoControl->setGeometry(rect());
}

void TfrmVideo::mousePressEvent(QMouseEvent* Event) {
  if (IsFullScreen())
    ShowVideoCursor();
  else if (Event->button() == Qt::LeftButton)
    StartWindowDrag(Event->globalPosition().toPoint());
}

void TfrmVideo::mouseMoveEvent(QMouseEvent* Event) {
  if (IsFullScreen())
    PointerMoved(Event->globalPosition().toPoint(), KeysOrButtonsHeld(*Event));
  else
    DragTo(Event->globalPosition().toPoint());
}

void TfrmVideo::mouseReleaseEvent(QMouseEvent* Event) {
  if (IsFullScreen()) ShowVideoCursor();
  TQXForm::mouseReleaseEvent(Event);
}

void TfrmVideo::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDoubleClick) OnDoubleClick();
}

}  // namespace qx
