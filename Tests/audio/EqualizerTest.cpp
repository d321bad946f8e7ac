#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "QXAudioFunctions.h"

namespace {

using qx::TEQBands;
using qx::TEqualizerSettings;
using qx::TQXEqualizer;

std::vector<float> Sine(size_t frames, double frequency, double amplitude, double rate = 44100) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate));
  return x;
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& samples) {
  std::vector<uint8_t> bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

template <class T>
std::vector<T> Samples(const std::vector<uint8_t>& bytes) {
  std::vector<T> samples(bytes.size() / sizeof(T));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
  return samples;
}

// The magnitude response of the designed taps at Fraction of the sample rate, in dB.
double ResponseDb(const float* taps, double fraction) {
  std::complex<double> sum = 0;
  for (int n = 0; n < qx::EQTaps; ++n) sum += double(taps[n]) * std::polar(1.0, -2 * M_PI * fraction * n);
  return 20 * std::log10(std::abs(sum));
}

double Rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(to - from));
}

// Band values map to 2 * 10^(q/100) with q = (v*12)/20 toward zero, and read
// back as the nearest band value of that gain.
TEST(Equalizer, BandValuesGainsAndReadBack) {
  EXPECT_NEAR(qx::EQBandGain(100), 7.962, 0.001);
  EXPECT_NEAR(qx::EQBandGain(-100), 0.5024, 0.0001);
  EXPECT_EQ(qx::EQBandGain(1), 2.0f);
  EXPECT_EQ(qx::EQBandGain(0), 2.0f);

  TEqualizerSettings settings;
  EXPECT_EQ(qx::GetEQBands(settings), TEQBands{});
  settings.GainsChanged = false;
  qx::SetEQBands(settings, {100, -100, 1, -1, 50, -37, 127, -128, 0, 99});
  EXPECT_TRUE(settings.GainsChanged);
  EXPECT_EQ(qx::GetEQBands(settings), (TEQBands{100, -100, 0, 0, 50, -37, 127, -127, 0, 98}));
  // Every bin of a band carries the band's gain; bins past 1023 keep theirs.
  EXPECT_EQ(settings.Gains[47], qx::EQBandGain(50));
  EXPECT_EQ(settings.Gains[48], qx::EQBandGain(-37));
  EXPECT_EQ(settings.Gains[1023], qx::EQBandGain(99));
  EXPECT_EQ(settings.Gains[1024], 2.0f);
}

// The flat kernel: tap 256 is the window's 0.99996, odd distances carry
// 1/1024 times the window, even ones nothing, and nothing lies past tap 512.
TEST(Equalizer, FlatKernelTapsAndResponse) {
  TQXEqualizer engine;
  const float* taps = engine.KernelTaps();
  EXPECT_NEAR(taps[256], 0.99996, 0.00001);
  for (int j = 0; j < 2048; ++j) {
    const double window = j < qx::EQTaps ? 0.5 - 0.5 * std::cos(2 * M_PI * j / 514) : 0.0;
    const double expected = j == 256 ? window : ((j - 256) % 2 ? window / 1024 : 0.0);
    ASSERT_NEAR(taps[j], expected, 2e-6) << j;
  }
  for (double f = 0.006; f <= 0.49; f += 0.0025) ASSERT_NEAR(ResponseDb(taps, f), 0.0, 0.01) << f;
  EXPECT_NEAR(ResponseDb(taps, 0.0), 1.03, 0.01);
  EXPECT_NEAR(ResponseDb(taps, 0.5), -1.17, 0.01);
}

// Whatever the buffer sizes and channel count (more than four channels get
// rows of their own), the output is each channel's linear convolution with the
// kernel: blocks, chunks and buffers join without seams.
TEST(Equalizer, OutputIsTheLinearConvolutionAcrossBuffers) {
  for (int channels : {1, 2, 5}) {
    SCOPED_TRACE(channels);
    TQXEqualizer engine;
    TEqualizerSettings settings;
    qx::SetEQBands(settings, {60, -20, 0, 35, -100, 100, 10, -50, 80, -5});
    const size_t frames = 20000;
    std::mt19937 random(channels);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> input(frames * channels);
    for (float& v : input) v = value(random);
    std::vector<float> output = input;
    const size_t pieces[] = {100, 3, 8192 + 7, 1536, 1, 555};
    for (size_t done = 0, i = 0; done < frames; ++i) {
      const size_t count = std::min(pieces[i % 6], frames - done);
      engine.Equalize(reinterpret_cast<uint8_t*>(&output[done * channels]), count * channels * 4, 32,
                      settings.GainsChanged, settings.Gains, true, channels);
      done += count;
    }
    const float* taps = engine.KernelTaps();
    double worst = 0;
    for (size_t n = 0; n < frames; n += 7) {
      for (int c = 0; c < channels; ++c) {
        double expected = 0;
        for (size_t m = 0; m < qx::EQTaps && m <= n; ++m) expected += double(taps[m]) * input[(n - m) * channels + c];
        worst = std::max(worst, std::abs(expected - output[n * channels + c]));
      }
    }
    EXPECT_LT(worst, 2e-5);
  }
}

// A flat equaliser passes a mid-band signal unchanged, 256 samples late; a
// flush forgets the old tail.
TEST(Equalizer, FlatDelaysByTheKernelCentreAndFlushForgets) {
  TQXEqualizer engine;
  const std::vector<float> input = Sine(4096, 1000, 0.5);
  std::vector<float> output = input;
  engine.Equalize(reinterpret_cast<uint8_t*>(output.data()), output.size() * 4, 32, true, 1);
  for (size_t n = 600; n < output.size(); ++n) ASSERT_NEAR(output[n], input[n - qx::EQDelay], 2e-4) << n;

  engine.ClearOverlap();
  std::vector<float> impulse(600, 0.0f);
  impulse[0] = 1;
  engine.Equalize(reinterpret_cast<uint8_t*>(impulse.data()), impulse.size() * 4, 32, true, 1);
  for (size_t n = 0; n < impulse.size(); ++n) ASSERT_NEAR(impulse[n], engine.KernelTaps()[n], 1e-6) << n;
}

// A sine at the centre of a band boosted by +100 comes out 12 dB louder.
TEST(Equalizer, BoostedBandRaisesItsCentreByTwelveDecibels) {
  TQXEqualizer engine;
  TEqualizerSettings settings;
  TEQBands bands{};
  bands[5] = 100;
  qx::SetEQBands(settings, bands);
  const double centre = (48 + 100) / 2.0 * 44100 / 2048;
  const std::vector<float> sine = Sine(44100, centre, 2000);
  std::vector<int16_t> stereo;
  for (float v : sine) stereo.insert(stereo.end(), {int16_t(std::lrint(v)), int16_t(std::lrint(v))});
  std::vector<uint8_t> data = Bytes(stereo);
  engine.Equalize(data.data(), data.size(), 16, settings.GainsChanged, settings.Gains, false, 2);
  std::vector<float> left, right;
  const std::vector<int16_t> out = Samples<int16_t>(data);
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]), right.push_back(out[i + 1]);
  const double inDb = 20 * std::log10(Rms(sine, 1000, sine.size()));
  EXPECT_NEAR(20 * std::log10(Rms(left, 1000, left.size())) - inDb, 12.0, 0.5);
  EXPECT_NEAR(20 * std::log10(Rms(right, 1000, right.size())) - inDb, 12.0, 0.5);
}

struct TFormatCase {
  int Bits;
  bool IsFloat;
  double FullScale;  // the sample value of 1.0 in this format
};

std::vector<uint8_t> Encode(const std::vector<double>& values, const TFormatCase& f) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    const double s = std::nearbyint(v * f.FullScale);
    if (f.IsFloat) {
      const float x = float(v * f.FullScale);
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&x), reinterpret_cast<const uint8_t*>(&x) + 4);
    } else if (f.Bits == 8) {
      bytes.push_back(uint8_t(int(s) + 128));
    } else {
      const int64_t i = int64_t(s);
      for (int b = 0; b < f.Bits / 8; ++b) bytes.push_back(uint8_t(i >> (8 * b)));
    }
  }
  return bytes;
}

std::vector<double> Decode(const std::vector<uint8_t>& bytes, const TFormatCase& f) {
  std::vector<double> values;
  const size_t width = size_t(f.Bits / 8);
  for (size_t at = 0; at + width <= bytes.size(); at += width) {
    if (f.IsFloat) {
      float x;
      std::memcpy(&x, &bytes[at], 4);
      values.push_back(x / f.FullScale);
    } else if (f.Bits == 8) {
      values.push_back((int(bytes[at]) - 128) / f.FullScale);
    } else {
      int64_t i = 0;
      for (size_t b = 0; b < width; ++b) i |= int64_t(bytes[at + b]) << (8 * b);
      const int shift = 64 - f.Bits;
      values.push_back(double((i << shift) >> shift) / f.FullScale);
    }
  }
  return values;
}

// Every sample format goes through the flat equaliser as a delayed copy within
// its own rounding; 32-bit integers keep far more than 16 bits of precision;
// floats above full scale are not clipped.
TEST(Equalizer, EverySampleFormatPassesThroughTheFlatKernel) {
  const TFormatCase cases[] = {
      {8, false, 127}, {16, false, 32767}, {24, false, 8388607}, {32, false, 2147483647.0}, {32, true, 4.0}};
  for (const TFormatCase& f : cases) {
    SCOPED_TRACE(f.Bits + 100 * f.IsFloat);
    const std::vector<float> sine = Sine(6000, 3000, 0.9);
    const std::vector<double> input(sine.begin(), sine.end());
    std::vector<uint8_t> data = Encode(input, f);
    TQXEqualizer engine;
    engine.Equalize(data.data(), data.size(), f.Bits, f.IsFloat, 1);
    const std::vector<double> output = Decode(data, f);
    const double tolerance = 1e-4 + 2 / f.FullScale;  // ripple and two roundings
    for (size_t n = 700; n < output.size(); ++n) ASSERT_NEAR(output[n], input[n - 256], tolerance) << n;
  }
}

// 32-bit integers come out as precise as floats do: the equaliser does not
// round them to 16-bit steps.
TEST(Equalizer, ThirtyTwoBitIntegersKeepTheirPrecision) {
  const TFormatCase asInt{32, false, 2147483647.0}, asFloat{32, true, 1.0};
  const std::vector<float> sine = Sine(3000, 440, 0.7);
  const std::vector<double> input(sine.begin(), sine.end());
  std::vector<uint8_t> ints = Encode(input, asInt), floats = Encode(input, asFloat);
  TQXEqualizer first, second;
  first.Equalize(ints.data(), ints.size(), 32, false, 1);
  second.Equalize(floats.data(), floats.size(), 32, true, 1);
  const std::vector<double> fromInts = Decode(ints, asInt), fromFloats = Decode(floats, asFloat);
  for (size_t n = 0; n < input.size(); ++n) ASSERT_NEAR(fromInts[n], fromFloats[n], 1e-6) << n;
}

// Widths the engine does not know and a null buffer are passed over.
TEST(Equalizer, UnknownWidthsAreLeftAlone) {
  TQXEqualizer engine;
  std::vector<uint8_t> data(3000, 0x55);
  engine.Equalize(data.data(), data.size(), 20, false, 2);
  qx::PreAmplify(data.data(), data.size(), 12, 20000, false, 1);
  EXPECT_EQ(data, std::vector<uint8_t>(3000, 0x55));
  engine.Equalize(nullptr, 100, 16, false, 2);
  engine.Equalize(data.data(), data.size(), 16, false, 0);
}

struct TPreAmpCase {
  int Bits;
  bool IsFloat;
  uint16_t Level;
  double In;
  double Out;
};

// Integer samples scale toward zero and clip to their range (32-bit to
// +-2147483647); floats scale in single precision and never clip.
TEST(Equalizer, PreAmplifierScalesTruncatesAndClips) {
  const TPreAmpCase cases[] = {
      {16, false, 20000, 20000, 32767},     {16, false, 5000, -3, -1},
      {16, false, 20000, -20000, -32768},   {16, false, 0, 1234, 0},
      {8, false, 0, 100, 0},                {8, false, 15000, 100, 127},
      {8, false, 15000, -100, -128},        {8, false, 5000, -3, -1},
      {24, false, 20000, 8000000, 8388607}, {24, false, 3333, -1000, -333},
      {32, false, 20000, 2000000000, 2147483647}, {32, false, 20000, -2000000000, -2147483647},
      {32, false, 15000, -7, -10},          {32, true, 20000, 3.0, 6.0},
      {32, true, 5000, -0.25, -0.125},
  };
  for (const TPreAmpCase& c : cases) {
    const TFormatCase format{c.Bits, c.IsFloat, 1.0};
    std::vector<uint8_t> data = Encode({c.In, c.In}, format);
    qx::PreAmplify(data.data(), data.size(), c.Bits, c.Level, c.IsFloat, 2);
    EXPECT_EQ(Decode(data, format), (std::vector<double>{c.Out, c.Out}))
        << c.Bits << " bits, level " << c.Level << ", " << c.In;
  }
}

// The filter's step skips the pre-amplifier at unity and runs it otherwise.
TEST(Equalizer, ProcessAudioAppliesPreAmplifierThenEqualiser) {
  const std::vector<float> input = Sine(4000, 2000, 0.25);
  std::vector<float> unity = input, doubled = input;
  TQXEqualizer first, second;
  qx::ProcessAudio(first, reinterpret_cast<uint8_t*>(unity.data()), unity.size() * 4, {32, true, 1}, 10000);
  qx::ProcessAudio(second, reinterpret_cast<uint8_t*>(doubled.data()), doubled.size() * 4, {32, true, 1}, 20000);
  for (size_t n = 600; n < input.size(); ++n) {
    ASSERT_NEAR(unity[n], input[n - 256], 1e-4);
    ASSERT_NEAR(doubled[n], 2 * input[n - 256], 2e-4);
  }
}

}  // namespace
