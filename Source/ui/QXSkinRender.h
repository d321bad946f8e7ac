#pragma once
// A skinned window's face at rest, composed by the live windows and loader
// without showing them: what "quavix3-tool skin render" writes, and what a
// shown window puts on the screen.

#include <string>

#include "QXBitmap32.h"
#include "QXSkinFormat.h"
#include "QXSkinSource.h"

namespace qx {

struct TRenderRequest {
  TSkinWindowId Window = TSkinWindowId::Main;
  std::string Theme = "None";
  int Width = 0;  // sizable windows: 0 keeps the skin's own size
  int Height = 0;
};

// The largest side a sizable window is rendered at.
inline constexpr int MaxRenderSide = 4096;

// Needs a QApplication. Pixels outside the window's shape are transparent.
// False with Error when the skin cannot be loaded or has no such window.
bool RenderSkinWindow(const TSkinLocation& Location, const TRenderRequest& Request, TQXBitmap32& Picture,
                      std::string& Error);

}  // namespace qx
