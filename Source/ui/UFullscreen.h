#pragma once
// The full-screen control bar's rule: the skin's bar (a borderless skinned
// window the skin loader makes) shows when the pointer reaches the bottom
// edge of the full-screen video and hides once the pointer leaves it.

#include <QPoint>
#include <QRect>

namespace qx {

class TQXFormEx;

// How close to the bottom edge the pointer shows the bar, and how far above
// the bar it hides it, in pixels.
inline constexpr int FullscreenBarMargin = 15;

enum class TBarChange { None, Show, Hide };

// What a pointer move at screen row PointerY does to the bar, with the
// video window VideoHeight high and the bar BarHeight high. A visible bar,
// or a held key or button, can only hide it.
TBarChange FullscreenBarChange(int PointerY, int VideoHeight, int BarHeight, bool BarVisible, bool KeysOrButtonsHeld);

// Applies the rule to Bar on Screen (the bar's own size at the bottom left).
void UpdateFullscreenBar(TQXFormEx& Bar, const QRect& Screen, QPoint Pointer, bool KeysOrButtonsHeld);

}  // namespace qx
