#pragma once
// The few X11 questions the skinned windows ask, answered through xcb on
// Qt's own connection. Every xcb call of the user interface lives here.

class QWidget;

namespace qx {

// Whether the program runs on X11 (natively or through XWayland).
bool RunningOnX11();
// Whether a compositing manager owns _NET_WM_CM_S<screen>: only then do
// windows get per-pixel translucency; without one the window shape alone
// cuts them.
bool CompositorRunning();

// Keeps a top-level window off the task bar (the EWMH state
// _NET_WM_STATE_SKIP_TASKBAR) or puts it back, at once. A shown window under
// a window manager asks the manager, which owns the state of mapped windows;
// otherwise the window's property is changed directly (and Qt keeps what it
// finds there when it maps the window). Nothing happens off X11.
void SetSkipTaskbar(QWidget& Window, bool Skip);
// Whether the window's state on the X server holds _NET_WM_STATE_SKIP_TASKBAR.
bool SkipsTaskbar(QWidget& Window);

}  // namespace qx
