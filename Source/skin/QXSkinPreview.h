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

// Where a control lands when its window is resized from the design size
// (DesignW × DesignH) to W × H: anchored to both opposite edges it
// stretches, to one it keeps that distance, to neither it keeps its centre at
// the same fraction of the size.
TPlacement AnchoredPlacement(const TPlacement& Design, TAnchors Anchors, int DesignW, int DesignH, int W, int H);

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
