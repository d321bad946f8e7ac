// The video filter element on real frames: a crafted YUY2 frame pushed
// through appsrc ! qxvideofilter ! appsink, with the effects and colour values
// set through the filter's interface, and snapshots of what went through.

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QXImageCodecs.h"
#include "QXVideoFilter.h"
#include "TestSupport.h"

namespace qx {
namespace {

using qxtest::TTempDir;

// A small packed YUY2 frame; every row is 2 * Width bytes (Width is a
// multiple of 2, so rows need no padding).
struct TFrame {
  int Width = 8;
  int Height = 4;
  std::vector<uint8_t> Bytes;

  static TFrame Uniform(uint8_t y, uint8_t u = 128, uint8_t v = 128) {
    TFrame f;
    for (int i = 0; i < f.Width * f.Height / 2; ++i) f.Bytes.insert(f.Bytes.end(), {y, u, y, v});
    return f;
  }
  uint8_t& Y(int x, int r) { return Bytes[r * 2 * Width + 2 * x]; }
  uint8_t& U(int m, int r) { return Bytes[r * 2 * Width + 4 * m + 1]; }
  uint8_t& V(int m, int r) { return Bytes[r * 2 * Width + 4 * m + 3]; }
};

using TConfigure = std::function<void(TQXVideoFilter&)>;

// Runs Input through the element set up by Configure and returns the frame
// that comes out; After runs while the pipeline still holds its last frame.
TFrame ThroughFilter(const TFrame& input, const TConfigure& configure, const TConfigure& after = {}) {
  RegisterQXVideoFilter();
  const std::string caps = "video/x-raw,format=YUY2,width=" + std::to_string(input.Width) +
                           ",height=" + std::to_string(input.Height) + ",framerate=25/1";
  GstElement* pipeline = gst_parse_launch(
      ("appsrc name=in format=time caps=" + caps + " ! qxvideofilter name=filter ! appsink name=out sync=false")
          .c_str(),
      nullptr);
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
  GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), "filter");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  TQXVideoFilter* filter = QXVideoFilterOf(element);
  configure(*filter);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBuffer* buffer = gst_buffer_new_memdup(input.Bytes.data(), input.Bytes.size());
  GST_BUFFER_PTS(buffer) = 0;
  GST_BUFFER_DURATION(buffer) = GST_SECOND / 25;
  gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  TFrame output = input;
  output.Bytes.clear();
  if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
    GstBuffer* out = gst_sample_get_buffer(sample);
    output.Bytes.resize(gst_buffer_get_size(out));
    gst_buffer_extract(out, 0, output.Bytes.data(), output.Bytes.size());
    gst_sample_unref(sample);
  }
  if (after) after(*filter);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  for (GstElement* e : {source, element, sink, pipeline}) gst_object_unref(e);
  return output;
}

TFrame ThroughFilter(const TFrame& input, const TConfigure& configure, int times) {
  TFrame frame = input;
  for (int i = 0; i < times; ++i) frame = ThroughFilter(frame, configure);
  return frame;
}

// A frame in which every luma and chroma byte differs from its neighbours.
TFrame Gradient() {
  TFrame f = TFrame::Uniform(0);
  for (int r = 0; r < f.Height; ++r)
    for (int x = 0; x < f.Width; ++x) f.Y(x, r) = static_cast<uint8_t>(20 + 10 * x + 3 * r);
  for (int r = 0; r < f.Height; ++r)
    for (int m = 0; m < f.Width / 2; ++m) {
      f.U(m, r) = static_cast<uint8_t>(60 + 7 * m + r);
      f.V(m, r) = static_cast<uint8_t>(200 - 9 * m - r);
    }
  return f;
}

// With every effect off and neutral colours the frame passes byte for byte.
TEST(VideoFilterEffects, AllOffPassesTheFrameUntouched) {
  const TFrame input = Gradient();
  EXPECT_EQ(ThroughFilter(input, [](TQXVideoFilter&) {}).Bytes, input.Bytes);
}

// The colour values on uniform frames: each row sets the values, feeds one
// luma and chroma, and names what must come out.
TEST(VideoFilterEffects, ColourValuesGiveTheirLumaAndChroma) {
  struct TCase {
    const char* Name;
    int16_t Brightness, Contrast, Saturation, Hue;
    uint8_t Y, U, V;
    uint8_t ExpectY, ExpectU, ExpectV;
  };
  const TCase cases[] = {
      {"brightness +50 clamps high", 50, 64, 64, 0, 220, 90, 170, 255, 90, 170},
      {"brightness +50 lifts dark", 50, 64, 64, 0, 10, 90, 170, 60, 90, 170},
      {"brightness -50 clamps low", -50, 64, 64, 0, 30, 90, 170, 0, 90, 170},
      {"contrast 128 clamps high", 0, 128, 64, 0, 192, 160, 128, 255, 192, 128},
      {"contrast 128 below middle", 0, 128, 64, 0, 100, 160, 128, 72, 192, 128},
      {"saturation 0 is grey", 0, 64, 0, 0, 90, 30, 220, 90, 128, 128},
      {"hue 90 turns u into -v", 0, 64, 64, 90, 90, 192, 128, 90, 128, 65},
  };
  for (const TCase& c : cases) {
    const TFrame out = ThroughFilter(TFrame::Uniform(c.Y, c.U, c.V), [&](TQXVideoFilter& f) {
      f.SetBrightness(c.Brightness);
      f.SetContrast(c.Contrast);
      f.SetSaturation(c.Saturation);
      f.SetHue(c.Hue);
    });
    ASSERT_EQ(out.Bytes.size(), 64u) << c.Name;
    TFrame o = out;
    EXPECT_EQ(o.Y(3, 2), c.ExpectY) << c.Name;
    EXPECT_EQ(o.U(1, 1), c.ExpectU) << c.Name;
    EXPECT_EQ(o.V(2, 3), c.ExpectV) << c.Name;
    EXPECT_EQ(out.Bytes, ThroughFilter(TFrame::Uniform(c.ExpectY, c.ExpectU, c.ExpectV), [](TQXVideoFilter&) {}).Bytes)
        << c.Name << ": the whole frame is uniform";
  }
}

// Sharpen leaves a uniform area alone and drives a lone bright pixel to white.
TEST(VideoFilterEffects, SharpenKeepsFlatAreasAndLiftsEdges) {
  auto sharpen = [](TQXVideoFilter& f) { f.SetSharpen(true); };
  const TFrame flat = TFrame::Uniform(100);
  EXPECT_EQ(ThroughFilter(flat, sharpen).Bytes, flat.Bytes);
  TFrame spot = flat;
  spot.Y(2, 1) = 200;
  TFrame out = ThroughFilter(spot, sharpen);
  ASSERT_FALSE(out.Bytes.empty());
  EXPECT_EQ(out.Y(2, 1), 255);
  EXPECT_EQ(out.Y(6, 3), 100);
}

// Soften averages each pixel with its right, lower and lower-right
// neighbours; the last row and column keep their values.
TEST(VideoFilterEffects, SoftenAveragesTheSquareBelowRight) {
  TFrame input = TFrame::Uniform(100);
  input.Y(3, 2) = 200;
  TFrame out = ThroughFilter(input, [](TQXVideoFilter& f) { f.SetSoften(true); });
  ASSERT_FALSE(out.Bytes.empty());
  EXPECT_EQ(out.Y(3, 2), 125);
  EXPECT_EQ(out.Y(2, 1), 125);
  EXPECT_EQ(out.Y(4, 2), 100);
  input.Y(7, 3) = 0;
  EXPECT_EQ(ThroughFilter(input, [](TQXVideoFilter& f) { f.SetSoften(true); }).Y(7, 3), 0);
}

// Negative and both flips change the frame once and give it back twice.
TEST(VideoFilterEffects, NegativeAndFlipsUndoThemselves) {
  const std::vector<std::pair<const char*, TConfigure>> effects = {
      {"negative", [](TQXVideoFilter& f) { f.SetNegative(true); }},
      {"vertical flip", [](TQXVideoFilter& f) { f.SetFlipVertical(true); }},
      {"horizontal flip", [](TQXVideoFilter& f) { f.SetFlipHorizontal(true); }},
  };
  const TFrame input = Gradient();
  for (const auto& [name, configure] : effects) {
    EXPECT_NE(ThroughFilter(input, configure, 1).Bytes, input.Bytes) << name;
    EXPECT_EQ(ThroughFilter(input, configure, 2).Bytes, input.Bytes) << name;
  }
  TFrame inverted = ThroughFilter(input, effects[0].second, 1);
  TFrame original = input;
  EXPECT_EQ(inverted.Y(5, 2), 255 - original.Y(5, 2));
  EXPECT_EQ(inverted.V(1, 3), 255 - original.V(1, 3));
}

// A mirror image keeps every colour: luma moves pixel by pixel and chroma
// macropixel by macropixel, U staying U.
TEST(VideoFilterEffects, HorizontalFlipMirrorsWithoutChangingColours) {
  TFrame input = Gradient();
  TFrame out = ThroughFilter(input, [](TQXVideoFilter& f) { f.SetFlipHorizontal(true); });
  ASSERT_FALSE(out.Bytes.empty());
  for (int r = 0; r < input.Height; ++r) {
    for (int x = 0; x < input.Width; ++x) EXPECT_EQ(out.Y(x, r), input.Y(input.Width - 1 - x, r));
    for (int m = 0; m < input.Width / 2; ++m) {
      EXPECT_EQ(out.U(m, r), input.U(input.Width / 2 - 1 - m, r));
      EXPECT_EQ(out.V(m, r), input.V(input.Width / 2 - 1 - m, r));
    }
  }
}

// Grayscale gives one warm tone; scanlines halve the luma of even rows.
TEST(VideoFilterEffects, GrayscaleAndScanlines) {
  TFrame out = ThroughFilter(Gradient(), [](TQXVideoFilter& f) {
    f.SetGrayscale(true);
    f.SetScanlines(true);
  });
  TFrame input = Gradient();
  ASSERT_FALSE(out.Bytes.empty());
  EXPECT_EQ(out.U(2, 1), 112);
  EXPECT_EQ(out.V(0, 2), 144);
  EXPECT_EQ(out.Y(4, 0), input.Y(4, 0) / 2);
  EXPECT_EQ(out.Y(4, 1), input.Y(4, 1));
}

// Noise 20 moves every luma by -10..+9 and leaves chroma alone; it does move.
TEST(VideoFilterEffects, NoiseStaysWithinItsAmplitude) {
  const TFrame input = TFrame::Uniform(128, 90, 170);
  TFrame out = ThroughFilter(input, [](TQXVideoFilter& f) { f.SetNoise(20); });
  ASSERT_EQ(out.Bytes.size(), input.Bytes.size());
  bool moved = false;
  for (int r = 0; r < out.Height; ++r)
    for (int x = 0; x < out.Width; ++x) {
      EXPECT_GE(out.Y(x, r), 118);
      EXPECT_LE(out.Y(x, r), 137);
      moved |= out.Y(x, r) != 128;
    }
  EXPECT_TRUE(moved);
  EXPECT_EQ(out.U(3, 3), 90);
}

// Snapshots of the last frame: black from (16, 128, 128), grey 254 from luma
// 235, written as PNG or bitmap by the extension, with the frame's size; the
// filter reports what it was given.
TEST(VideoFilterSnapshot, SavesTheLastFrameAsPngOrBitmap) {
  TTempDir dir;
  TFrame input = TFrame::Uniform(16);
  for (int r = 0; r < input.Height; ++r)
    for (int x = 4; x < input.Width; ++x) input.Y(x, r) = 235;
  std::vector<std::pair<std::string, bool>> files = {{dir.File("snap.PNG"), true}, {dir.File("snap.bmp"), false}};
  ThroughFilter(
      input, [](TQXVideoFilter&) {},
      [&](TQXVideoFilter& filter) {
        for (const auto& [file, png] : files) EXPECT_EQ(filter.SaveSnapshot(file), S_OK) << file;
        EXPECT_EQ(filter.SaveSnapshot(""), S_FALSE);
        EXPECT_EQ(filter.SaveSnapshot(dir.File("missing/folder/x.bmp")), S_FALSE);
        TQXVideoInfo info;
        filter.GetVideoInfo(&info);
        EXPECT_EQ(info.Width, 8);
        EXPECT_EQ(info.Height, 4);
        EXPECT_EQ(info.BitCount, 16);
      });
  for (const auto& [file, png] : files) {
    TDecodedImage image;
    std::string error;
    ASSERT_TRUE(ReadImageFile(file, png, image, error)) << file << ": " << error;
    ASSERT_EQ(image.Width, 8);
    ASSERT_EQ(image.Height, 4);
    EXPECT_EQ(image.Pixels[0] & 0xFFFFFF, 0x000000u) << file;
    EXPECT_EQ(image.Pixels[2 * 8 + 5] & 0xFFFFFF, 0xFEFEFEu) << file;
  }
}

// The clipboard gets the same picture through the hook the user interface
// connects; without a frame there is nothing to save or copy.
TEST(VideoFilterSnapshot, CopiesToTheClipboardHookAndNeedsAFrame) {
  TQXBitmap32 copied;
  SetSnapshotClipboard([&](const TQXBitmap32& picture) {
    copied = picture;
    return true;
  });
  ThroughFilter(
      TFrame::Uniform(235),
      [](TQXVideoFilter& filter) {
        EXPECT_EQ(filter.SaveSnapshot("/tmp/never-written.bmp"), S_FALSE);
        EXPECT_EQ(filter.CopySnapshot(), S_FALSE);
        bool connected = false;
        filter.GetConnected(&connected);
        EXPECT_TRUE(connected);
      },
      [](TQXVideoFilter& filter) { EXPECT_EQ(filter.CopySnapshot(), S_OK); });
  SetSnapshotClipboard(nullptr);
  ASSERT_EQ(copied.Width(), 8);
  EXPECT_EQ(copied.Pixel(7, 3), Color32(254, 254, 254));
}

}  // namespace
}  // namespace qx
