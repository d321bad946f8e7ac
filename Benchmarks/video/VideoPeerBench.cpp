// The whole element per 1080p YUY2 frame in a GStreamer harness, beside
// GStreamer's videobalance (brightness, contrast, hue, saturation) and
// videoflip (horizontal mirror) on the same frame. The frame cycles through
// the harness, so every push is a writable buffer and nothing is copied.

#include <benchmark/benchmark.h>
#include <gst/check/gstharness.h>

#include <functional>

#include "QXVideoFilter.h"

namespace {

constexpr char kCaps[] = "video/x-raw,format=YUY2,width=1920,height=1080,framerate=25/1";

void RunHarness(benchmark::State& state, GstHarness* harness) {
  gst_harness_set_src_caps_str(harness, kCaps);
  GstBuffer* frame = gst_harness_create_buffer(harness, 1920 * 2 * 1080);
  gst_buffer_memset(frame, 0, 0x80, gst_buffer_get_size(frame));
  for (auto _ : state) {
    gst_harness_push(harness, frame);
    frame = gst_harness_pull(harness);
  }
  gst_buffer_unref(frame);
  gst_harness_teardown(harness);
}

void RunOurs(benchmark::State& state, const std::function<void(qx::TQXVideoFilter&)>& configure) {
  qx::RegisterQXVideoFilter();
  GstHarness* harness = gst_harness_new("qxvideofilter");
  configure(*qx::QXVideoFilterOf(harness->element));
  RunHarness(state, harness);
}

void BM_Element_Neutral(benchmark::State& s) {
  RunOurs(s, [](qx::TQXVideoFilter&) {});
}
void BM_Element_ColourValues(benchmark::State& s) {
  RunOurs(s, [](qx::TQXVideoFilter& f) {
    f.SetBrightness(30);
    f.SetContrast(90);
    f.SetHue(45);
    f.SetSaturation(90);
  });
}
void BM_Peer_VideoBalance(benchmark::State& s) {
  gst_init(nullptr, nullptr);
  RunHarness(s, gst_harness_new_parse("videobalance brightness=0.12 contrast=1.4 hue=0.25 saturation=1.4"));
}
void BM_Element_FlipHorizontal(benchmark::State& s) {
  RunOurs(s, [](qx::TQXVideoFilter& f) { f.SetFlipHorizontal(true); });
}
void BM_Peer_VideoFlip(benchmark::State& s) {
  gst_init(nullptr, nullptr);
  RunHarness(s, gst_harness_new_parse("videoflip video-direction=horiz"));
}

BENCHMARK(BM_Element_Neutral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Element_ColourValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_VideoBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Element_FlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_VideoFlip)->Unit(benchmark::kMillisecond);

}  // namespace
