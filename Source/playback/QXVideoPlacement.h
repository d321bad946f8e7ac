#pragma once
// Helpers of the player core that need no graph: the placement of the video
// inside its control (aspect, zoom, pan), the size a zoomed window asks for,
// and the stream test for paths. The video filter's identity and interface
// (QXVideoTypes.h) come with it for the player's callers.

#include <cstdint>
#include <string>
#include <string_view>

#include "QXVideoTypes.h"

#include "UTypes.h"

namespace qx {

// Aspect modes.
inline constexpr uint8_t AspectOriginal = 0;
inline constexpr uint8_t AspectStretched = 1;
inline constexpr uint8_t AspectCustom = 2;

// The process-wide video geometry the actions and the zoom dialog change.
struct TVideoGeometry {
  uint8_t AspectMode = AspectOriginal;
  float RatioWidth = 4;
  float RatioHeight = 3;
  int8_t PanX = 0;  // percent of the video's own width
  int8_t PanY = 0;
  int8_t ZoomX = 0;  // extra percent of the displayed width
  int8_t ZoomY = 0;
};

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int A, int B, int C);

// Where the video of size VideoWidth x VideoHeight goes inside the control's
// client rectangle Client; false (nothing to place) without a video size or
// with an empty control.
bool VideoDestination(const TRect& Client, int VideoWidth, int VideoHeight, const TVideoGeometry& Geometry,
                      TRect& Destination);

// The video size that shows the video at Percent of its own size.
void ZoomedVideoSize(int Percent, int VideoWidth, int VideoHeight, int& Width, int& Height);

// True for "http://", "https://" and "mms://" paths, in any case.
bool IsStreamPath(std::string_view Path);

}  // namespace qx
