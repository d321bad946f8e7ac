/*
 * Runs the command-line audio tool as a separate process and checks its exit status and printed
 * JSON. For eq and spectrum, the expected result comes from calling the engine in process on the
 * same input, so the tests pin agreement between tool and library rather than stored numbers.
 * Inputs are written to a temporary directory of each test, apart from one shared fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MediaFixtures.h"
#include "QXAudioFunctions.h"
#include "QXVisualizations.h"
#include "QXWaveFile.h"
#include "TestSupport.h"
#include "UEQPresets.h"

namespace {

using qxtest::RunTool;
using qxtest::ShellQuote;

qx::TWaveData ReadWave(const std::string& file) {
  qx::TWaveData wave;
  std::string error;
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value; after a failed read the caller still gets the wave.
  EXPECT_TRUE(qx::ReadWaveFile(file, wave, error)) << error;
  return wave;
}

// A float stereo sine written as a WAV file.
std::string FloatSine(const qxtest::TTempDir& dir) {
  std::vector<float> samples;
  for (int i = 0; i < 20000; ++i) {
    const float v = 0.3f * float(std::sin(2 * M_PI * 1593 * i / 44100.0));
    // The right channel is the left one inverted, so the two channels differ and swapping them
    // would change the samples.
    samples.insert(samples.end(), {v, -v});
  }
  const std::string file = dir.File("sine-float.wav");
  // The length is in bytes: 20000 frames of two channels are 40000 floats, or 160000 bytes.
  EXPECT_TRUE(qx::WriteWaveFile(file, {44100, 2, 32, true}, reinterpret_cast<const uint8_t*>(samples.data()),
                                samples.size() * 4));
  return file;
}

// eq writes what the engine gives in process (pre-amplifier first), in the
// input's own format, for a float file and for a GStreamer-made 16-bit file.
TEST(DspTool, EqMatchesTheEngine) {
  qxtest::TTempDir dir;
  for (const std::string& in : {FloatSine(dir), qxtest::MediaFixture("sine.wav")}) {
    const std::string out = dir.File("out.wav");
    const auto result = RunTool("eq " + ShellQuote(in) + " " + ShellQuote(out) +
                                " --bands 10,-20,30,0,0,100,-100,0,5,-5 --preamp 150");
    // Stops here on failure, because out.wav could still hold the result of the previous input.
    ASSERT_EQ(result.ExitStatus, 0) << result.Stderr;
    EXPECT_NE(result.Stdout.find("\"written\""), std::string::npos);

    qx::TWaveData expected = ReadWave(in);
    qx::TEqualizerSettings settings;
    qx::SetEQBands(settings, {10, -20, 30, 0, 0, 100, -100, 0, 5, -5});
    qx::TQXEqualizer engine;
    engine.TakeGains(settings.Gains, settings.GainsChanged);
    const qx::TWaveFormat& f = expected.Format;
    // Works in place, turning the input samples into the expected output. The tool's --preamp 150
    // corresponds to 15000 here, a factor of 100.
    qx::ProcessAudio(engine, expected.Samples.data(), expected.Samples.size(), {f.BitsPerSample, f.IsFloat, f.Channels},
                     15000);
    const qx::TWaveData written = ReadWave(out);
    EXPECT_EQ(written.Format.BitsPerSample, f.BitsPerSample);
    EXPECT_EQ(written.Format.IsFloat, f.IsFloat);
    EXPECT_EQ(written.Format.Channels, f.Channels);
    EXPECT_TRUE(written.Samples == expected.Samples) << in;
  }
}

// spectrum prints the analyser's rows for the block at the given time.
TEST(DspTool, SpectrumPrintsTheAnalysersRows) {
  qxtest::TTempDir dir;
  const std::string in = FloatSine(dir);
  const auto result = RunTool("spectrum " + ShellQuote(in) + " --at 100");
  ASSERT_EQ(result.ExitStatus, 0) << result.Stderr;

  const qx::TWaveData wave = ReadWave(in);
  qx::TQXVisualizations analyser;
  std::string rows;
  analyser.OnSpectrumData = [&rows](qx::TQXVisualizations&, qx::PVisualBuffer data, int, int, int count, int) {
    // Builds the same text as the tool's JSON, such as "[[3, 7]]" for two values, so it can be
    // searched for literally.
    for (int j = 0; j < count; ++j) rows += (j ? ", " : "[[") + std::to_string((*data)[0][j]);
    rows += "]]";
  };
  // 44100 frames per second give 4410 in 100 ms; at two channels of four bytes each, the offset is
  // 35280 bytes.
  const size_t first = 4410 * 8;  // 100 ms of stereo float frames, in bytes
  analyser.Spectrum(wave.Samples.data() + first, wave.Samples.size() - first, true, 2, 32);
  EXPECT_NE(result.Stdout.find("\"numSamples\": 512, \"channels\": 1, \"rows\": " + rows), std::string::npos)
      << result.Stdout;

  const auto waveform = RunTool("spectrum " + ShellQuote(in) + " --at 0 --mode waveform");
  // The sine starts at sin(0) = 0, so the first waveform value shows where silence lies: 50.
  EXPECT_NE(waveform.Stdout.find("\"rows\": [[50, "), std::string::npos) << waveform.Stdout;
}

// eq-presets lists what the presets reader finds.
TEST(DspTool, EqPresetsListsThePresets) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("Quavix3.eq");
  qxtest::WriteFile(file, "<quavix3.equalizer><preset id=\"Rock\" band0=\"-50\" band9=\"200\"/></quavix3.equalizer>");
  const auto result = RunTool("eq-presets " + ShellQuote(file));
  ASSERT_EQ(result.ExitStatus, 0) << result.Stderr;
  // Bands absent from the preset read as 0. The stored 200 comes out as -56, which is 200 - 256,
  // and each slider is its band negated: -50 gives 50.
  EXPECT_NE(result.Stdout.find("\"complete\": true, \"listed\": 1, \"presets\": [{\"name\": \"Rock\", "
                               "\"bands\": [-50, 0, 0, 0, 0, 0, 0, 0, 0, -56], "
                               "\"sliders\": [50, 0, 0, 0, 0, 0, 0, 0, 0, 56]}]"),
            std::string::npos)
      << result.Stdout;
}

// Bad arguments exit with 2, unreadable or foreign files with 1.
TEST(DspTool, ErrorsAndExitStatus) {
  qxtest::TTempDir dir;
  const std::string in = FloatSine(dir), out = ShellQuote(dir.File("o.wav"));
  const std::string text = dir.File("text.wav");
  qxtest::WriteFile(text, "not a wave file");
  // Band 200 and pre-amplifier 201 are refused, while the eq test above passes 100 and 150. The
  // file lasts about 454 ms (20000 / 44100 s), so --at 100000 lies past its end and counts as a
  // bad argument, not a bad file.
  const struct {
    std::string Arguments;
    int Status;
  } cases[] = {
      {"eq " + ShellQuote(in) + " " + out, 2},
      {"eq " + ShellQuote(in) + " " + out + " --bands 1,2,3", 2},
      {"eq " + ShellQuote(in) + " " + out + " --bands 0,0,0,0,0,0,0,0,0,200", 2},
      {"eq " + ShellQuote(in) + " " + out + " --bands 0,0,0,0,0,0,0,0,0,0 --preamp 201", 2},
      {"eq " + ShellQuote(dir.File("missing.wav")) + " " + out + " --bands 0,0,0,0,0,0,0,0,0,0", 1},
      {"eq " + ShellQuote(text) + " " + out + " --bands 0,0,0,0,0,0,0,0,0,0", 1},
      {"spectrum " + ShellQuote(in), 2},
      {"spectrum " + ShellQuote(in) + " --at 100000", 2},
      {"spectrum " + ShellQuote(in) + " --at 0 --mode bars", 2},
      {"spectrum " + ShellQuote(text) + " --at 0", 1},
      {"eq-presets " + ShellQuote(dir.File("missing.eq")), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(RunTool(c.Arguments).ExitStatus, c.Status) << c.Arguments;
}

}  // namespace
