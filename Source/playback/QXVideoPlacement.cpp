/*
 * Computes where a video lands inside its control, the size a zoomed window needs, and whether a
 * path is a stream. VideoDestination picks a base rectangle from the aspect mode, lets Zoom resize
 * and recentre each axis, then shifts the result by the pan. Nothing is kept between calls.
 */
#include "QXVideoPlacement.h"

#include <cstdlib>

#include "UFunctions.h"

namespace qx {

namespace {

// Keeps S's proportions, as large as fits, centred in R.
TRect FitInto(const TRect& r, int sourceWidth, int sourceHeight) {
  int width = 0, height = 0;
  // The tighter side decides. A 1920x1080 video in a 640x480 area gives 0.44 against 0.33, so the
  // width fills 640, the height becomes 360 and top moves down by 60.
  if (static_cast<double>(r.Height()) / sourceHeight > static_cast<double>(r.Width()) / sourceWidth) {
    width = r.Width();
    height = MulDiv(sourceHeight, r.Width(), sourceWidth);
  } else {
    height = r.Height();
    width = MulDiv(sourceWidth, r.Height(), sourceHeight);
  }
  const int left = r.Left + ((r.Width() - width) >> 1);
  const int top = r.Top + ((r.Height() - height) >> 1);
  return {left, top, left + width, top + height};
}

// Grows one dimension by Zoom percent and centres it again in the client.
void Zoom(int zoom, int clientStart, int clientSize, int& start, int& end) {
  if (!zoom) return;
  const int size = end - start;
  // A negative zoom shrinks: size 200 at -10 gives extra -20, leaving 180.
  const int extra = size * zoom / 100;
  start = clientStart + (clientSize - extra - size) / 2;
  end = start + size + extra;
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product needs 64 bits; two large ints would overflow before the division brings the result
  // back into range.
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long quotient = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -quotient : quotient);
}

bool VideoDestination(const TRect& client, int videoWidth, int videoHeight, const TVideoGeometry& g, TRect& d) {
  if (videoWidth <= 0 || videoHeight <= 0 || client.Width() <= 0 || client.Height() <= 0) return false;
  if (g.AspectMode == AspectStretched) {
    d = client;
  } else if (g.AspectMode == AspectCustom && g.RatioWidth > 0 && g.RatioHeight > 0) {
    const float ratio = g.RatioWidth / g.RatioHeight;
    int width = client.Width();
    int height = static_cast<int>(static_cast<float>(client.Width()) / ratio);
    if (client.Height() < height) {
      height = client.Height();
      width = static_cast<int>(static_cast<float>(client.Height()) / (g.RatioHeight / g.RatioWidth));
    }
    // Truncation can leave a side at 0 for extreme ratios, and FitInto divides by both, so the
    // whole client is used instead.
    d = width > 0 && height > 0 ? FitInto(client, width, height) : client;
  } else {
    d = FitInto(client, videoWidth, videoHeight);
  }
  Zoom(g.ZoomX, client.Left, client.Width(), d.Left, d.Right);
  Zoom(g.ZoomY, client.Top, client.Height(), d.Top, d.Bottom);
  // Pan comes after Zoom, whose recentring would otherwise discard it.
  const int panX = g.PanX * videoWidth / 100, panY = g.PanY * videoHeight / 100;
  d.Left += panX;
  d.Right += panX;
  d.Top += panY;
  d.Bottom += panY;
  return true;
}

void ZoomedVideoSize(int percent, int videoWidth, int videoHeight, int& width, int& height) {
  width = percent * videoWidth / 100;
  height = percent * videoHeight / 100;
}

bool IsStreamPath(std::string_view path) {
  const std::string lower = LowerCase(path);
  return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mms://");
}

}  // namespace qx
