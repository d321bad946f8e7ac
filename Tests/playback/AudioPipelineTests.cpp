// The audio filter on the real pipeline: equaliser gain, pre-amplifier,
// time shift, the samples heard now, and AC-3 pass-through.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>

#include <gst/app/gstappsink.h>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "TestSupport.h"

namespace qx {
namespace {

using namespace std::chrono_literals;
using qxtest::TTempDir;

// A sample of the format as a float of full scale 1.
double SampleAt(const uint8_t* data, const TQXAudioFormat& format) {
  // Anything not flagged as float is read as 16-bit, so the format must be 32-bit float or 16-bit
  // integer.
  if (format.IsFloat) {
    float value;
    std::memcpy(&value, data, 4);
    return value;
  }
  int16_t value;
  std::memcpy(&value, data, 2);
  return value / 32768.0;
}

// Collects the first channel of every buffer after the first SkipSeconds.
struct TCollector : IQXAudioFilterPCMCallBack {
  // Leaves the start of the sound out of the measurement; 0.3 s is about 13230 frames at 44100 Hz.
  double SkipSeconds = 0.3;
  // Guards Samples and Seen, which the streaming thread fills while the test's thread may ask for
  // Rms.
  std::mutex Lock;
  std::vector<double> Samples;
  // Stream time counted in frames delivered, not taken from time stamps. Neither a flush nor a new
  // format resets it, so sound heard before a seek counts as well.
  double Seen = 0;
  HRESULT ProcessPCM(uint8_t* buffer, int32_t bytes, int32_t* newBytes, const TQXAudioFormat* format) override {
    *newBytes = bytes;
    const int frameBytes = format->Channels * format->BitsPerSample / 8;
    std::lock_guard guard(Lock);
    // An incomplete frame at the end of a buffer is left out.
    for (int at = 0; at + frameBytes <= bytes; at += frameBytes) {
      Seen += 1.0 / format->SampleRate;
      if (Seen > SkipSeconds) Samples.push_back(SampleAt(buffer + at, *format));
    }
    return S_OK;
  }
  HRESULT FormatChanged(const TQXAudioFormat*) override { return S_OK; }
  HRESULT Flush() override { return S_OK; }
  double Rms() {
    std::lock_guard guard(Lock);
    double sum = 0;
    for (double s : Samples) sum += s * s;
    // An empty collection gives 0, the same as silence, so a test for silence must also check that
    // samples arrived.
    return Samples.empty() ? 0 : std::sqrt(sum / Samples.size());
  }
};

// Plays File to its end with the equaliser set as given; the collector hears it.
void PlayThroughEqualiser(const std::string& settings, const std::string& file, const int8_t* bands,
                          uint32_t preAmp, const std::shared_ptr<TCollector>& collector) {
  TQXMediaPlayer player;
  player.SetSettingsFileName(settings);
  // A failed ASSERT returns from this helper only; the calling test goes on with an empty
  // collector.
  ASSERT_EQ(player.OpenFile(file), S_OK);
  IQXAudioFilterInterface* filter = player.AudioFilter();
  ASSERT_NE(filter, nullptr);
  filter->SetEQBands(bands);
  filter->SetPreAmp(preAmp);
  filter->SetEQEnabled(QXTrue);
  filter->SetPCMCallBack(collector);
  // The pre-rolled buffer went through before the settings: start again.
  player.Seek(0);
  player.PlayPause();
  // The time limit covers the one-second sound with room to spare. Waiting here lets the collector
  // receive the whole file before the player is destroyed.
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
}

TEST(AudioPipeline, BandAtPlus100IsTwelveDecibelsLouder) {
  TTempDir dir;
  const std::string settings = qxtest::WriteSettings(dir.Path());
  // Design bin 73 of band 5 (bins 48..99): 73 * 44100 / 2048 Hz.
  const double frequency = 73 * 44100.0 / 2048;
  const std::string sine = dir.File("band.wav");
  // An amplitude of 0.1 leaves headroom: four times as loud is 0.4, so clipping cannot falsify the
  // gain.
  qxtest::WriteSine(sine, frequency, 0.1, 1.0);
  const int8_t bands[10] = {0, 0, 0, 0, 0, 100, 0, 0, 0, 0};
  auto collector = std::make_shared<TCollector>();
  // 10000 is the filter's default pre-amplifier level, so the gain measured is that of the band.
  PlayThroughEqualiser(settings, sine, bands, 10000, collector);
  // A sine's RMS is its amplitude divided by the square root of 2, here 0.0707. A factor of 4
  // raises it to 0.283, and 20 * log10(4) = 12.04 dB.
  const double gainDb = 20 * std::log10(collector->Rms() / (0.1 / std::sqrt(2.0)));
  EXPECT_NEAR(gainDb, 12.04, 0.3);

  const int8_t flat[10] = {};
  auto silenced = std::make_shared<TCollector>();
  PlayThroughEqualiser(settings, sine, flat, 0, silenced);
  // Without this check, a call-back that was not reached would pass as silence, since Rms is 0 for
  // no samples.
  EXPECT_FALSE(silenced->Samples.empty());
  EXPECT_EQ(silenced->Rms(), 0.0);
}

TEST(AudioPipeline, TimeShiftMovesTheTimeStamps) {
  TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path(), {}, "", "delay='1' delayvalue='300'"));
  std::mutex lock;
  std::vector<GstClockTime> stamps;
  player.SetBuildOverrides([](TBuildSettings&) {});
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.wav")), S_OK);
  int32_t delay = 0;
  player.AudioFilter()->GetDelay(&delay);
  EXPECT_EQ(delay, 300);
  // The stamps are read at this element's sink pad, where they are expected to carry the shift.
  // Both the element and its pad come with a reference, released at the end.
  GstElement* volume = gst_bin_get_by_name(GST_BIN(player.Graph()->Pipeline()), "Volume");
  ASSERT_NE(volume, nullptr);
  GstPad* pad = gst_element_get_static_pad(volume, "sink");
  // Captures nothing because GStreamer takes a plain function pointer; the lock and the list
  // travel through the data argument.
  auto probe = [](GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* context = static_cast<std::pair<std::mutex*, std::vector<GstClockTime>*>*>(data);
    std::lock_guard guard(*context->first);
    context->second->push_back(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
    return GST_PAD_PROBE_OK;
  };
  std::pair<std::mutex*, std::vector<GstClockTime>*> context{&lock, &stamps};
  // The probe goes in before the seek, so the first stamp recorded belongs to the restart from
  // zero. It keeps the address of a local, which must outlive the flow of buffers.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, probe, &context, nullptr);
  player.Seek(0);
  player.PlayPause();
  EXPECT_TRUE(qxtest::WaitForEnd(player, 4000));
  // Closing comes before the stamps are read without the lock, so that no streaming thread is
  // still adding to them.
  player.CloseFile();
  gst_object_unref(pad);
  gst_object_unref(volume);
  ASSERT_FALSE(stamps.empty());
  // The file starts at 0, so its first buffer must carry exactly the configured 300 ms.
  EXPECT_EQ(stamps.front(), 300 * GST_MSECOND);
}

TEST(AudioPipeline, PlayingSamplesAreThoseOfTheCurrentPosition) {
  TTempDir dir;
  const std::string ramp = dir.File("ramp.wav");
  qxtest::WriteFrameRamp(ramp, 2.0);
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(ramp), S_OK);
  player.PlayPause();
  // The checks fall at roughly 0.4, 0.8 and 1.2 s, well inside the two-second file.
  for (int check = 0; check < 3; ++check) {
    std::this_thread::sleep_for(400ms);
    const uint8_t* buffer = nullptr;
    int32_t bytes = 0;
    const TQXAudioFormat* format = nullptr;
    // Read just before the samples are fetched. Playback moves on between the two calls, which is
    // one reason for comparing with a tolerance.
    const int positionMs = player.GetPositionMs();
    ASSERT_EQ(player.AudioFilter()->GetPlayingPCM(&buffer, &bytes, &format), S_OK);
    ASSERT_GT(bytes, 0);
    // Undoes the scaling of SampleAt and the ramp's division by 4. At 400 ms the frame is 17640,
    // stored as 4410; 4410 * 4 / 44.1 gives 400 again.
    const double frame = std::round(SampleAt(buffer, *format) * 32768) * 4;
    EXPECT_NEAR(frame / 44.1, positionMs, 40) << "check " << check;
  }
}

// Reads every buffer of Pipeline's appsink "out" into one byte string.
std::string PullAll(const std::string& description, const std::function<void(GstElement*)>& configure = {}) {
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    ADD_FAILURE() << (error ? error->message : "no pipeline");
    g_clear_error(&error);
    return {};
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  // Runs before the pipeline starts, so the settings apply from the first buffer.
  if (configure) configure(pipeline);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  std::string bytes;
  // Returns null at the end of the stream but also after 5 s without a sample, so a stalled
  // pipeline gives a short result instead of hanging the test.
  while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      bytes.append(reinterpret_cast<const char*>(map.data), map.size);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // An element must be back in the NULL state before its last reference is dropped.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return bytes;
}

TEST(AudioPipeline, Ac3PassesThroughByteForByte) {
  InitializeMediaFramework();
  GstElementFactory* encoder = gst_element_factory_find("avenc_ac3");
  if (!encoder) GTEST_SKIP() << "no AC-3 encoder (avenc_ac3) here";
  gst_object_unref(encoder);
  // The element has to be registered before a pipeline description can name qxaudiofilter.
  RegisterQXAudioFilter();
  TTempDir dir;
  const std::string file = dir.File("tone.ac3");
  ASSERT_TRUE(qxtest::MakeWithGStreamer(
      "audiotestsrc num-buffers=40 ! audioconvert ! avenc_ac3 ! filesink location=" + qxtest::ShellQuote(file), file));
  const std::string source = "filesrc location=\"" + file + "\" ! ac3parse ! ";
  // Both runs share the source and the parser, so the filter is the only difference. With
  // sync=false the data is pulled without waiting for the clock.
  const std::string direct = PullAll(source + "appsink name=out sync=false");
  // The equaliser switched on and the pre-amplifier at zero must not touch it.
  const std::string filtered =
      PullAll(source + "qxaudiofilter name=filter ! appsink name=out sync=false", [](GstElement* pipeline) {
        GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), "filter");
        TQXAudioFilter* filter = QXAudioFilterOf(element);
        ASSERT_NE(filter, nullptr);
        filter->SetEQEnabled(QXTrue);
        filter->SetPreAmp(0);
        gst_object_unref(element);
      });
  // Two empty strings would be equal too; this makes sure that something was really compared.
  EXPECT_GT(direct.size(), 1000u);
  EXPECT_EQ(filtered, direct);
}

}  // namespace
}  // namespace qx
