// The video filter in the player's own graph on a real H.264 file: frames
// pass without conversion while the effects are off, an effect switched on
// while playing reaches the frame output, and a snapshot of the playing
// video is written.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "QXImageCodecs.h"
#include "TestSupport.h"

namespace qx {
namespace {

using namespace std::chrono_literals;
using qxtest::TTempDir;

std::string SinkFormat(TQXMediaPlayer& player) {
  GstElement* filter = gst_bin_get_by_name(GST_BIN(player.Graph()->Pipeline()), QXVideoFilterGraphName);
  if (!filter) return "no filter";
  GstPad* pad = gst_element_get_static_pad(filter, "sink");
  GstCaps* caps = gst_pad_get_current_caps(pad);
  std::string format = caps ? gst_structure_get_string(gst_caps_get_structure(caps, 0), "format") : "";
  if (caps) gst_caps_unref(caps);
  gst_object_unref(pad);
  gst_object_unref(filter);
  return format;
}

// The mean of the blue, green and red bytes of the newest frame's top-left 16 x 16.
struct TCornerWatch {
  std::mutex Lock;
  double Mean = -1;
  void Take(const TVideoFrame& frame) {
    long sum = 0;
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 16 * 4; ++x)
        if (x % 4 != 3) sum += frame.Pixels[r * frame.Stride + x];
    std::lock_guard guard(Lock);
    Mean = sum / (16.0 * 16 * 3);
  }
  double Now() {
    std::lock_guard guard(Lock);
    return Mean;
  }
};

TEST(VideoFilterGraph, EffectsSwitchedOnWhilePlayingReachTheOutput) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  player.SetBuildOverrides([](TBuildSettings& s) {
    s.VideoOutput = "Default";
    s.VideoFilterEnabled = true;
  });
  TCornerWatch corner;
  player.SetFrameCallback([&](const TVideoFrame& frame) { corner.Take(frame); });
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("video.mkv")), S_OK);
  IQXVideoFilterInterface* filter = player.VideoFilter();
  ASSERT_NE(filter, nullptr);
  // Untouched frames keep the decoder's format: the converter in front does nothing.
  const std::string decoded = SinkFormat(player);
  EXPECT_NE(decoded, "YUY2");
  TQXVideoInfo info;
  filter->GetVideoInfo(&info);
  EXPECT_EQ(info.Width, 320);
  EXPECT_NE(info.BitCount, 16);

  player.PlayPause();
  std::this_thread::sleep_for(400ms);
  const double before = corner.Now();
  // The test card's top-left bar is light grey.
  EXPECT_GT(before, 150);
  filter->SetNegative(true);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(SinkFormat(player), "YUY2");
  EXPECT_LT(corner.Now(), 100) << "before: " << before;

  const std::string snapshot = dir.File("snapshot.png");
  ASSERT_EQ(filter->SaveSnapshot(snapshot), S_OK);
  TDecodedImage image;
  std::string error;
  ASSERT_TRUE(ReadImageFile(snapshot, true, image, error)) << error;
  EXPECT_EQ(image.Width, 320);
  EXPECT_EQ(image.Height, 240);
  EXPECT_LT(RedComponent(image.Pixels[5 * 320 + 5]), 100);

  // Back to neutral: the frames pass in the decoder's format again.
  filter->SetNegative(false);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(SinkFormat(player), decoded);
  EXPECT_GT(corner.Now(), 150);
}

// Without the setting the graph has no video filter and the player none to offer.
TEST(VideoFilterGraph, DisabledFilterIsNotInTheGraph) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("video.mkv")), S_OK);
  EXPECT_EQ(player.VideoFilter(), nullptr);
  EXPECT_EQ(SinkFormat(player), "no filter");
}

}  // namespace
}  // namespace qx
