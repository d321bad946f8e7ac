#pragma once
// A skinned window's picture as the loader composes it before any control
// draws text: the window image (or the frame at the asked size) with the
// theme's colour shift, and every button, slider, state picture and
// equaliser display in its resting state at its place. Pixels outside the
// window's shape are transparent. quavix3-tool's "skin render" uses it; the
// layout rules for a resized window are those the windows follow.

#include <string>

#include "QXBitmap32.h"
#include "QXRegion.h"
#include "QXSkinFormat.h"
#include "QXSkinSource.h"

namespace qx {

struct TPreviewRequest {
  TSkinWindowId Window = TSkinWindowId::Main;
  TColorPreset Theme;
  int Width = 0;  // sizable windows: 0 means the skin's own size
  int Height = 0;
};

struct TPreview {
  TQXBitmap32 Picture;
  TRegion Shape;
};

// False with Error when the skin has no such window or an image it names
// cannot be read.
bool RenderSkinWindow(const TSkinLocation& Location, const TSkinDescription& Skin, const TPreviewRequest& Request,
                      TPreview& Preview, std::string& Error);

}  // namespace qx
