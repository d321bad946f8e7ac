/*
 * Feeds raw sample bytes to TQXVisualizations and compares two results: what its events report and
 * what the rows of Data() hold. Bytes turns typed samples into the byte blocks the analysing
 * methods take, and Listen makes all three events write into one report. Data() is read straight
 * after a call, so a call must have filled its rows by the time it returns. Every test builds its
 * own analyser because settings such as MinY, MaxY and the sample skip stay in force from one call
 * to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "QXVisualizations.h"

namespace {

using qx::TQXVisualizations;

// What the last event reported.
struct TReport {
  int Calls = 0;
  // -1 matches none of the counts expected below, so an event that never fires cannot pass as a
  // correct report.
  int NumSamples = -1;
  int Channels = -1;
};

// The handlers keep a reference to report, so it must stay alive for as long as v can raise
// events. Calls adds up over all three events, while the other two fields are overwritten by each
// one.
void Listen(TQXVisualizations& v, TReport& report) {
  auto record = [&report](TQXVisualizations&, qx::PVisualBuffer, int, int, int numSamples, int channels) {
    ++report.Calls;
    report.NumSamples = numSamples;
    report.Channels = channels;
  };
  v.OnSpectrumData = record;
  v.OnWaveformData = record;
  v.OnCustomData = record;
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& samples) {
  std::vector<uint8_t> bytes(samples.size() * sizeof(T));
  // The copy keeps the machine's own byte order. The 24-bit cases further down have no matching
  // C++ type and are written out by hand, low byte first.
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// Silence maps to MinY; the spectrum reports at most N/2 points taken from
// every (SampleSkip + 1)-th frame's worth, the waveform one point per frame.
TEST(Visualizations, PointCountsAndSilence) {
  TQXVisualizations v;
  TReport report;
  Listen(v, report);
  // 2 * 2048 values are 2048 stereo frames, or 8192 bytes.
  const std::vector<uint8_t> silence = Bytes(std::vector<int16_t>(2 * 2048, 0));
  v.Spectrum(silence.data(), silence.size(), false, 2, 16);
  EXPECT_EQ(report.NumSamples, 512);
  EXPECT_EQ(report.Channels, 1);
  for (int k = 0; k < 512; ++k) ASSERT_EQ(v.Data()[0][k], 0) << k;

  // 100 * 4 bytes are 100 stereo frames of 16 bits, so the spectrum has 100 / 2 = 50 points and
  // the waveform 100.
  v.Spectrum(silence.data(), 100 * 4, false, 2, 16);
  EXPECT_EQ(report.NumSamples, 50);
  v.Waveform(silence.data(), 100 * 4, false, 2, 16);
  EXPECT_EQ(report.NumSamples, 100);
  v.SetNumSamples(100000);  // never more than a row holds
  v.Custom(silence.data(), silence.size(), false, 2, 16);
  EXPECT_EQ(report.NumSamples, 2048);

  // 8-bit samples are unsigned, so silence is 128 and not 0. Its level is 128 * 256 = 32768, half
  // of the 65536 steps, which lands on 50 in the range 0..100.
  const std::vector<uint8_t> silence8(600, 128);
  v.Waveform(silence8.data(), silence8.size(), false, 1, 8);
  EXPECT_EQ(report.NumSamples, 600);
  for (int j = 0; j < 600; ++j) ASSERT_EQ(v.Data()[0][j], 50) << j;
}

// Without mixing, each of the first four channels gets its own row.
TEST(Visualizations, SeparateChannelsUseTheirOwnRows) {
  TQXVisualizations v;
  TReport report;
  Listen(v, report);
  v.SetMixChannels(false);
  std::vector<int16_t> frames;
  for (int f = 0; f < 64; ++f)
    for (int c = 0; c < 6; ++c) frames.push_back(int16_t(-32768 + 16384 * c));
  const std::vector<uint8_t> bytes = Bytes(frames);
  v.Waveform(bytes.data(), bytes.size(), false, 6, 16);
  EXPECT_EQ(report.Channels, 4);
  // Channel c holds the constant level 16384 * c once shifted to unsigned, so the four rows must
  // show 0, 25, 50 and 75.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(v.Data()[c][10], 100 * 16384 * c / 65536) << c;
  v.Spectrum(bytes.data(), bytes.size(), false, 6, 16);
  EXPECT_EQ(report.Channels, 4);
}

// Each format's sample becomes an unsigned 16-bit level (clamped), averaged
// over SampleSkip frames, then scaled into MinY..MaxY.
TEST(Visualizations, WaveformLevelsPerFormat) {
  const struct {
    std::vector<uint8_t> Bytes;
    int Bits;
    bool IsFloat;
    // The level before MinY is added. 8-bit 255 gives 255 * 256 = 65280 and so stays below the
    // top; 32-bit -6553600 gives 32768 - 100 = 32668; float 0.25 gives 32768 + 8192 = 40960; float
    // 1.0 would give 65536 and is clamped to 65535.
    int Level;
  } cases[] = {
      {{0}, 8, false, 0},
      {{255}, 8, false, 65280},
      {Bytes(std::vector<int16_t>{-32768}), 16, false, 0},
      {{0x00, 0x00, 0x80}, 24, false, 0},
      {{0xFF, 0xFF, 0x7F}, 24, false, 65535},
      {Bytes(std::vector<int32_t>{std::numeric_limits<int32_t>::max()}), 32, false, 65535},
      {Bytes(std::vector<int32_t>{-65536 * 100}), 32, false, 32668},
      {Bytes(std::vector<float>{1.0f}), 32, true, 65535},
      {Bytes(std::vector<float>{-1.5f}), 32, true, 0},
      {Bytes(std::vector<float>{0.25f}), 32, true, 40960},
  };
  for (const auto& c : cases) {
    TQXVisualizations v;
    // A range exactly 65536 wide makes the scaling one to one, so the row shows the level itself.
    // Starting at 10 also proves that MinY is added.
    v.SetMinY(10);
    v.SetMaxY(10 + 65536);
    v.Waveform(c.Bytes.data(), c.Bytes.size(), c.IsFloat, 1, c.Bits);
    EXPECT_EQ(v.Data()[0][0], 10 + c.Level) << c.Bits << " bits";
  }
  TQXVisualizations v;
  v.SetSampleSkip(2);
  v.SetMaxY(65536);
  const std::vector<uint8_t> bytes = Bytes(std::vector<int16_t>{-32768, 32767, 0, 100, 5});
  v.Waveform(bytes.data(), bytes.size(), false, 1, 16);
  // Pairs of levels are averaged: (0 + 65535) / 2 = 32767 after rounding down, then (32768 +
  // 32868) / 2 = 32818.
  EXPECT_EQ(v.Data()[0][0], 32767);
  EXPECT_EQ(v.Data()[0][1], 32818);
  // A skip of 0 would average over no frames, so the setter raises it to 1.
  v.SetSampleSkip(0);
  EXPECT_EQ(v.SampleSkip(), 1);
}

// A sine on bin 64 peaks there with the value the scaling gives, and leaves
// distant bins at MinY.
TEST(Visualizations, SpectrumPeakIsScaledAsSpecified) {
  TQXVisualizations v;
  // Pre-emphasis and the logarithmic scale would both change the peak, so they are off while the
  // plain linear formula is checked.
  v.SetPreEmphesisEnabled(false);
  v.SetLogarithmic(false);
  v.SetMaxY(1000);
  std::vector<int16_t> samples(2048);
  // One period is 1024 / 64 = 16 samples, so the block holds a whole number of cycles.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(std::lrint(10000 * std::cos(2 * M_PI * 64 * i / 1024.0)));
  const std::vector<uint8_t> bytes = Bytes(samples);
  v.Spectrum(bytes.data(), bytes.size(), false, 1, 16);
  // 512 samples of amplitude 10000 give a magnitude of about 10000 * 512 / 2.
  const double expected = 1000 * (2.56e6 * 2.4 - 50000) / 700000;
  // The formula gives about 8706 although MaxY is 1000: MaxY sets the scale here and is no upper
  // limit for the value.
  EXPECT_NEAR(v.Data()[0][64], expected, 2);
  EXPECT_EQ(v.Data()[0][300], 0);

  v.SetLogarithmic(true);
  v.Spectrum(bytes.data(), bytes.size(), false, 1, 16);
  // The logarithmic mode is checked as the square root of 1000 times the linear value, about 2951.
  EXPECT_NEAR(v.Data()[0][64], std::sqrt(1000 * expected), 1);
}

// Window factors at their landmarks.
TEST(Visualizations, WindowFactors) {
  EXPECT_DOUBLE_EQ(qx::WindowFactor(qx::wmHamming, 0, 1024), 0.08);
  EXPECT_DOUBLE_EQ(qx::WindowFactor(qx::wmBartlett, 0, 1024), 0.0);
  EXPECT_DOUBLE_EQ(qx::WindowFactor(qx::wmGaussian, 512, 1024), 1.0);
  // Hanning reaches exactly 1 at index 512 when the angle runs over 1024 steps: 0.5 - 0.5 *
  // cos(pi).
  EXPECT_DOUBLE_EQ(qx::WindowFactor(qx::wmHanning, 512, 1024), 1.0);
  EXPECT_DOUBLE_EQ(qx::WindowFactor(qx::wmRectangular, 7, 1024), 1.0);
  // 0.42 - 0.5 + 0.08 is zero on paper but leaves a rounding error in doubles, hence the
  // tolerance.
  EXPECT_NEAR(qx::WindowFactor(qx::wmBlackman, 0, 1024), 0.0, 1e-12);
  EXPECT_NEAR(qx::WindowFactor(qx::wmBlackmanHarris, 512, 1024), 1.0, 1e-4);
  // Here the falling slope has to reach zero on the last index, 1023, and not one step after it.
  EXPECT_NEAR(qx::WindowFactor(qx::wmBartlett, 1023, 1024), 0.0, 1e-12);
}

// Empty or unknown input changes nothing and raises nothing; wild float
// samples and display ranges stay defined.
TEST(Visualizations, BadInputIsIgnoredAndWildInputIsSafe) {
  TQXVisualizations v;
  TReport report;
  Listen(v, report);
  const std::vector<uint8_t> bytes(4096, 0x7F);
  // Each of these five calls has one bad argument: no data, no bytes, no channels, no bits, and a
  // sample width of 20 bits.
  v.Spectrum(nullptr, 100, false, 2, 16);
  v.Spectrum(bytes.data(), 0, false, 2, 16);
  v.Waveform(bytes.data(), bytes.size(), false, 0, 16);
  v.Custom(bytes.data(), bytes.size(), false, 2, 0);
  v.Spectrum(bytes.data(), bytes.size(), false, 2, 20);
  EXPECT_EQ(report.Calls, 0);
  for (const auto& row : v.Data()) ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](int32_t x) { return x == 0; }));

  const std::vector<uint8_t> wild =
      Bytes(std::vector<float>{1e30f, -1e30f, std::nanf(""), std::numeric_limits<float>::infinity()});
  // The width of this range, 2^32 - 1, does not fit an int, so the scaling has to be done in a
  // wider type.
  v.SetMinY(std::numeric_limits<int>::min());
  v.SetMaxY(std::numeric_limits<int>::max());
  v.SetMixChannels(false);
  v.Spectrum(wild.data(), wild.size(), true, 2, 32);
  v.Waveform(wild.data(), wild.size(), true, 2, 32);
  EXPECT_EQ(report.Calls, 2);
  // Clear has to write 0 and not MinY, which is still the lowest int at this point.
  v.Clear();
  for (const auto& row : v.Data()) ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](int32_t x) { return x == 0; }));
}

}  // namespace
