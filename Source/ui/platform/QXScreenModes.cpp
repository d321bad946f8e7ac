/*
 * Turns a caption into a screen mode and has the X server switch to it through XRandR. XRandR
 * names sizes by their index in the server's list, so ChangeScreenMode first finds that index,
 * then picks a rate for it and passes the present rotation back unchanged. The configuration
 * fetched on the way belongs to this code until it is freed.
 */
#include "QXScreenModes.h"

#include <QGuiApplication>
#include <charconv>

#include "UDebug.h"

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace qx {

namespace {

// The number must fill the whole text: "640 " stops early and fails, as do empty text, "0", "-5"
// and a value too large for int.
bool ParsePositive(std::string_view Text, int& Value) {
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return error == std::errc() && end == Text.data() + Text.size() && Value > 0;
}

Display* X11Display() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// The index of Width x Height among the screen's sizes, or -1.
int SizeIndex(XRRScreenConfiguration* Config, int Width, int Height) {
  int count = 0;
  const XRRScreenSize* sizes = XRRConfigSizes(Config, &count);
  for (int i = 0; i < count; ++i)
    if (sizes[i].width == Width && sizes[i].height == Height) return i;
  return -1;
}

// The current rate when the size offers it, else the size's first rate.
short RateFor(XRRScreenConfiguration* Config, int Size) {
  const short current = XRRConfigCurrentRate(Config);
  int count = 0;
  const short* rates = XRRConfigRates(Config, Size, &count);
  for (int i = 0; i < count; ++i)
    if (rates[i] == current) return current;
  // With a current rate of 60 and a size listing 75 and 70, this gives 75.
  return count > 0 ? rates[0] : current;
}

}  // namespace

bool ParseScreenMode(std::string_view Caption, TScreenMode& Mode) {
  // Parsed into a local, so Mode keeps its old value when any part fails.
  TScreenMode parsed;
  const size_t first = Caption.find('x');
  if (first == std::string_view::npos || !ParsePositive(Caption.substr(0, first), parsed.Width)) return false;
  const std::string_view rest = Caption.substr(first + 1);
  const size_t second = rest.find('x');
  // "800x600x16" leaves "600x16" here, split at 3 into height 600 and depth 16. Without a second x
  // the whole rest is the height and the depth stays 0.
  if (!ParsePositive(rest.substr(0, second), parsed.Height)) return false;
  if (second != std::string_view::npos && !ParsePositive(rest.substr(second + 1), parsed.Depth)) return false;
  Mode = parsed;
  return true;
}

TScreenModeResult ChangeScreenMode(const TScreenMode& Mode) {
  Display* display = X11Display();
  if (!display) return TScreenModeResult::Refused;
  const Window root = DefaultRootWindow(display);
  const int depth = DefaultDepth(display, DefaultScreen(display));
  // Tested before the configuration is fetched, so this return has nothing to free.
  if (Mode.Depth != 0 && Mode.Depth != depth) {
    DebugLog("* WARNING * Screen mode: the X server keeps its depth of " + std::to_string(depth));
    return TScreenModeResult::Refused;
  }
  XRRScreenConfiguration* config = XRRGetScreenInfo(display, root);
  if (!config) return TScreenModeResult::Refused;
  Rotation rotation = 0;
  const int current = XRRConfigCurrentConfiguration(config, &rotation);
  const int wanted = SizeIndex(config, Mode.Width, Mode.Height);
  TScreenModeResult result = TScreenModeResult::Refused;
  // An unlisted size (-1) and a non-zero status from the server both end in the last branch and
  // stay Refused.
  if (wanted == current)
    result = TScreenModeResult::Unchanged;
  else if (wanted >= 0 && XRRSetScreenConfigAndRate(display, config, root, wanted, rotation,
                                                    RateFor(config, wanted), CurrentTime) == 0)
    result = TScreenModeResult::Changed;
  else
    DebugLog("* WARNING * Screen mode " + std::to_string(Mode.Width) + "x" + std::to_string(Mode.Height) +
             " is not offered by the screen");
  // Freed only here because the size list, the rates and the switch itself all read it.
  XRRFreeScreenConfigInfo(config);
  XFlush(display);
  return result;
}

}  // namespace qx
