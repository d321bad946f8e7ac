#pragma once
// The resources compiled into the program: the base skin's XML ("SKIN") and
// pictures ("_MAIN" for main.png...), the splash picture ("SPLASH"), and the
// main window's menu icons ("MENUICONS", four 16×16 cells side by side).

#include <string_view>

#include "QXBitmap32.h"

namespace qx {

// The bytes of a resource, or an empty view when there is none of that name
// (compared without regard to case).
std::string_view FindResource(std::string_view Name);
bool LoadPNGFromResource(TQXBitmap32& Bitmap, std::string_view Name, std::string* Error = nullptr);

}  // namespace qx
