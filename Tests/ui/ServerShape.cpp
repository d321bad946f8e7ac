/*
 * Copies a window's bounding rectangles out of the X server, returning an empty list when no
 * display opens.
 */
#include "ServerShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

std::vector<qx::TRect> ServerShape(unsigned long WindowId) {
  std::vector<qx::TRect> Shape;
  Display* X = XOpenDisplay(nullptr);
  if (!X) return Shape;
  int Count = 0, Ordering = 0;
  XRectangle* Rects = XShapeGetRectangles(X, WindowId, ShapeBounding, &Count, &Ordering);
  // Sizes become edges: x 5 with width 10 gives right 15.
  for (int I = 0; I < Count; ++I)
    Shape.push_back({Rects[I].x, Rects[I].y, Rects[I].x + Rects[I].width, Rects[I].y + Rects[I].height});
  if (Rects) XFree(Rects);
  XCloseDisplay(X);
  return Shape;
}
