#pragma once
// Screen modes through XRandR: the screen-modes submenu switches the X
// screen's size, keeping the refresh rate when the new size offers it.

#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct TScreenMode {
  int Width = 0;
  int Height = 0;
  int Depth = 0;  // 0: the current depth
};

// The submenu's captions.
inline const std::vector<std::string> ScreenModeCaptions = {"640x480", "800x600", "1024x768", "1280x1024",
                                                            "2048x1536"};

// "WxH" or "WxHxD" with positive numbers; false for anything else.
bool ParseScreenMode(std::string_view Caption, TScreenMode& Mode);

enum class TScreenModeResult { Unchanged, Changed, Refused };

// Switches the screen to Mode. Unchanged when it is the current mode; Refused
// without X, without the mode among the screen's sizes, or with a depth the
// running server cannot switch to (X keeps its depth for its lifetime).
TScreenModeResult ChangeScreenMode(const TScreenMode& Mode);

}  // namespace qx
