/*
 * Decides from the pointer row whether the full-screen bar changes, then applies that to the bar
 * window.
 */
#include "UFullscreen.h"

#include "QXForms.h"

namespace qx {

TBarChange FullscreenBarChange(int PointerY, int VideoHeight, int BarHeight, bool BarVisible,
                               bool KeysOrButtonsHeld) {
  // With a 1080-row video and a 60-row bar, rows above 1005 hide it and rows from 1065 show it.
  if (BarVisible || KeysOrButtonsHeld)
    return PointerY < VideoHeight - BarHeight - FullscreenBarMargin ? TBarChange::Hide : TBarChange::None;
  return PointerY >= VideoHeight - FullscreenBarMargin ? TBarChange::Show : TBarChange::None;
}

void UpdateFullscreenBar(TQXFormEx& Bar, const QRect& Screen, QPoint Pointer, bool KeysOrButtonsHeld) {
  switch (FullscreenBarChange(Pointer.y() - Screen.top(), Screen.height(), Bar.height(), Bar.isVisible(),
                              KeysOrButtonsHeld)) {
    case TBarChange::Hide: Bar.hide(); break;
    case TBarChange::Show:
      // QRect::bottom() is top plus height minus 1, hence the 1.
      Bar.move(Screen.left(), Screen.bottom() + 1 - Bar.height());
      Bar.show();
      Bar.raise();
      break;
    case TBarChange::None: break;
  }
}

}  // namespace qx
