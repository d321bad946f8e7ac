// The video area's pieces without a screen: the subtitle picture, the
// compositing of frames and overlay, the full-screen bar's rule and the
// screen-mode captions.

#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "QXScreenModes.h"
#include "QXSubtitles.h"
#include "QXVideoControl.h"
#include "UFullscreen.h"

namespace qx {
namespace {

// The columns of Picture in rows Top..Bottom holding a pixel brighter than
// the background: first and last, or -1.
std::pair<int, int> InkColumns(const QImage& Picture, int Top, int Bottom) {
  int first = -1, last = -1;
  for (int x = 0; x < Picture.width(); ++x)
    for (int y = Top; y < Bottom; ++y)
      if (qGray(Picture.pixel(x, y)) > 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// An empty text gives no picture; the same text twice renders once; each
// line of two is centred, and the picture is the longer line plus 10t wide.
TEST(Subtitles, RenderedOncePerTextWithCentredLines) {
  TQXSubtitles subtitles;
  subtitles.SetShadow(false);
  subtitles.SetBackColor(Qt::black);
  subtitles.SetText("");
  EXPECT_TRUE(subtitles.Bitmap().isNull());
  EXPECT_EQ(subtitles.RenderCount(), 0);

  subtitles.SetText("A much longer first line\r\nshort");
  subtitles.SetText("A much longer first line\r\nshort");
  EXPECT_EQ(subtitles.RenderCount(), 1);
  const QImage& picture = subtitles.Bitmap();
  const int t = subtitles.Thickness;
  TQXSubtitles alone;
  alone.SetBackColor(Qt::black);
  alone.SetShadow(false);
  alone.SetText("A much longer first line");
  EXPECT_EQ(picture.width(), alone.Bitmap().width());
  EXPECT_GT(picture.height(), alone.Bitmap().height() + 10);

  const int lineHeight = (picture.height() - 5 * t) / 2;
  const auto [firstLeft, firstRight] = InkColumns(picture, 0, t + lineHeight);
  const auto [secondLeft, secondRight] = InkColumns(picture, t + lineHeight, picture.height());
  ASSERT_GE(firstLeft, 0);
  ASSERT_GE(secondLeft, 0);
  EXPECT_GT(secondLeft, firstLeft + 20);
  EXPECT_LE(std::abs((firstLeft + firstRight) - (secondLeft + secondRight)), 4) << "both lines share one centre";

  subtitles.SetText("");
  EXPECT_TRUE(subtitles.Bitmap().isNull());
  EXPECT_EQ(subtitles.RenderCount(), 1);
}

// The outline surrounds the text in its colour; the shadow pass adds its
// colour below and to the right only when switched on.
TEST(Subtitles, OutlineAndShadowPasses) {
  TQXSubtitles subtitles;
  subtitles.SetBackColor(Qt::black);
  subtitles.SetOutlineColor(QColor(0, 0, 255));
  subtitles.SetShadowColor(QColor(255, 0, 0));
  auto count = [&](auto Test) {
    int n = 0;
    for (int y = 0; y < subtitles.Bitmap().height(); ++y)
      for (int x = 0; x < subtitles.Bitmap().width(); ++x) n += Test(subtitles.Bitmap().pixel(x, y));
    return n;
  };
  auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 50; };
  auto red = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 50; };
  subtitles.SetShadow(false);
  subtitles.SetText("Outline");
  EXPECT_GT(count(blue), 50);
  EXPECT_EQ(count(red), 0);
  subtitles.SetShadow(true);
  subtitles.Render();
  EXPECT_GT(count(red), 20);
}

// The bar shows within 15 pixels of the bottom edge, only while hidden and
// with no key or button held; it hides once the pointer is more than 15
// pixels above it.
TEST(FullscreenBar, Rule) {
  struct Case {
    int Y;
    bool Visible, Held;
    TBarChange Expected;
  };
  // Screen 1024 high, bar 60 high: shows from 1009, hides above 949.
  const Case cases[] = {
      {1009, false, false, TBarChange::Show}, {1008, false, false, TBarChange::None},
      {1023, false, true, TBarChange::None},  {1023, true, false, TBarChange::None},
      {949, true, false, TBarChange::None},   {948, true, false, TBarChange::Hide},
      {948, false, true, TBarChange::Hide},   {500, false, false, TBarChange::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullscreenBarChange(c.Y, 1024, 60, c.Visible, c.Held), c.Expected) << c.Y << " " << c.Visible;
}

TEST(ScreenModes, Captions) {
  struct Case {
    const char* Caption;
    bool Parses;
    TScreenMode Mode;
  };
  const Case cases[] = {{"800x600", true, {800, 600, 0}},  {"1024x768x32", true, {1024, 768, 32}},
                        {"800", false, {}},                {"x600", false, {}},
                        {"800x", false, {}},               {"800x600x", false, {}},
                        {"0x600", false, {}},              {"800x600x16x2", false, {}},
                        {"800 x 600", false, {}},          {"-800x600", false, {}}};
  for (const Case& c : cases) {
    TScreenMode mode;
    EXPECT_EQ(ParseScreenMode(c.Caption, mode), c.Parses) << c.Caption;
    if (!c.Parses) continue;
    EXPECT_EQ(mode.Width, c.Mode.Width);
    EXPECT_EQ(mode.Height, c.Mode.Height);
    EXPECT_EQ(mode.Depth, c.Mode.Depth);
  }
  for (const std::string& caption : ScreenModeCaptions) {
    TScreenMode mode;
    EXPECT_TRUE(ParseScreenMode(caption, mode)) << caption;
  }
}

// A frame handed over on another thread is painted into the place the
// placement gives, the colour around it; the overlay's key colour stays
// transparent and its other pixels blend with its alpha.
TEST(VideoControl, FrameAndOverlayComposited) {
  TQXVideoControl area;
  area.resize(200, 100);
  area.Color = QColor(0, 255, 0);
  area.SetPlacement([](const TRect&, TRect& Destination) {
    Destination = {50, 0, 150, 100};
    return true;
  });
  std::vector<uint32_t> frame(100 * 100, 0xFF0000FF);  // blue BGRx
  std::thread([&] { area.PresentFrame(100, 100, 400, reinterpret_cast<const uint8_t*>(frame.data())); }).join();
  ASSERT_TRUE(area.HasFrame());
  EXPECT_EQ(area.PictureRect(), QRect(50, 0, 100, 100));

  QImage text(10, 10, QImage::Format_RGB32);
  text.fill(Qt::black);
  for (int x = 5; x < 10; ++x)
    for (int y = 0; y < 10; ++y) text.setPixel(x, y, qRgb(255, 255, 255));
  TVideoOverlay overlay{text, 0, true, 0.75f, 0.5f, 0.5f, 1.0f, 1.0f};
  area.SetOverlay(&overlay);

  const QImage shown = area.grab().toImage();
  EXPECT_EQ(shown.pixel(10, 50), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(60, 10), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(110, 70), qRgb(0, 0, 255)) << "the key colour is transparent";
  const QRgb blended = shown.pixel(140, 90);
  EXPECT_NEAR(qRed(blended), 191, 3);
  EXPECT_NEAR(qBlue(blended), 255, 3);

  area.ClearFrame();
  EXPECT_EQ(area.grab().toImage().pixel(100, 50), qRgb(0, 255, 0));
}

}  // namespace
}  // namespace qx
