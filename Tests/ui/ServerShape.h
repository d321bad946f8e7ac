#pragma once
// The bounding shape the X server holds for a window, read on a connection of
// its own (kept apart: Xlib's macros clash with Qt and GoogleTest).

#include <vector>

#include "UTypes.h"

std::vector<qx::TRect> ServerShape(unsigned long WindowId);
