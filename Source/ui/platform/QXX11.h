#pragma once
// The few X11 questions the skinned windows ask, answered through xcb on
// Qt's own connection. Every xcb call of the user interface lives here.

namespace qx {

// Whether the program runs on X11 (natively or through XWayland).
bool RunningOnX11();
// Whether a compositing manager owns _NET_WM_CM_S<screen>: only then do
// windows get per-pixel translucency; without one the window shape alone
// cuts them.
bool CompositorRunning();

}  // namespace qx
