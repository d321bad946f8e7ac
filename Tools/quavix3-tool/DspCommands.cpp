// quavix3-tool eq, spectrum, eq-presets: the equaliser, the analyser and the
// presets file on WAV files, offline.

#include <sstream>

#include "Json.h"
#include "QXAudioFunctions.h"
#include "QXVisualizations.h"
#include "QXWaveFile.h"
#include "ToolCommand.h"
#include "UEQPresets.h"

namespace qxtool {

namespace {

constexpr const char* kEqUsage =
    "usage: quavix3-tool eq IN.wav OUT.wav --bands V0,...,V9 [--preamp P]\n"
    "\n"
    "Runs the pre-amplifier (P 0..200, 100 = unity and skipped; default 100)\n"
    "and the ten-band equaliser (each V -128..127, the sliders give -100..100,\n"
    "100 = +12 dB) over IN as playback does, and writes OUT in the same sample\n"
    "format. The equaliser delays the sound by 256 samples. IN may hold 8-, 16-,\n"
    "24- or 32-bit integer or 32-bit float samples. Prints what was written.\n";

constexpr const char* kSpectrumUsage =
    "usage: quavix3-tool spectrum IN.wav --at MS [--mode spectrum|waveform]\n"
    "\n"
    "Analyses the 16384 frames of IN that start MS milliseconds in, as the\n"
    "visualisation does with its defaults (1024-point transform, channels\n"
    "mixed, range 0..100), and prints the rows of values as JSON arrays.\n";

constexpr const char* kPresetsUsage =
    "usage: quavix3-tool eq-presets FILE\n"
    "\n"
    "Reads an equaliser presets file and prints every preset read: its name,\n"
    "its band values as stored and the slider positions they load. \"listed\"\n"
    "counts the presets a list shows (up to the first empty name); \"complete\"\n"
    "says whether the file's root element was closed.\n";

// The frames the player's history hands the visualisation at once.
constexpr size_t kAnalysedFrames = 16384;

// Splits at commas and insists on exactly as many values as TEQBands holds. An empty item between
// two commas goes to ParseInt as empty text, while a comma after the last value adds no item,
// because getline finds nothing behind it.
qx::TEQBands ParseBands(const std::string& text) {
  qx::TEQBands bands{};
  std::stringstream in(text);
  std::string item;
  size_t count = 0;
  while (std::getline(in, item, ',')) {
    // Tested before the store below, so an eleventh value cannot be written past the end of the
    // array.
    if (count == bands.size()) throw TUsageError("--bands takes exactly ten values");
    const long long value = ParseInt(item, "a band value");
    // The range must be tested on the wide type; after the cast to int8_t a value such as 200
    // would already have turned into -56.
    if (value < -128 || value > 127) throw TUsageError("band values lie in -128..127, not " + item);
    bands[count++] = static_cast<int8_t>(value);
  }
  if (count != bands.size()) throw TUsageError("--bands takes exactly ten values");
  return bands;
}

TJson FormatJson(const qx::TWaveFormat& format) {
  return TJson::Object({{"sampleRate", format.SampleRate},
                        {"channels", format.Channels},
                        {"bitsPerSample", format.BitsPerSample},
                        {"float", format.IsFloat}});
}

// Checks every argument before it touches a file, then reads the whole of IN into memory, changes
// the samples in place and writes them out under the same format.
int RunEq(const TWords& words) {
  const TArgs args = ParseArgs(words, {"bands", "preamp"});
  if (args.Positional.size() != 2) throw TUsageError("eq takes IN.wav and OUT.wav");
  if (!args.Has("bands")) throw TUsageError("eq needs --bands");
  const qx::TEQBands bands = ParseBands(args.Get("bands"));
  const long long preAmp = args.GetInt("preamp", 100);
  if (preAmp < 0 || preAmp > 200) throw TUsageError("--preamp lies in 0..200");
  const std::string& in = args.Positional[0];
  const std::string& out = args.Positional[1];

  qx::TWaveData wave;
  std::string error;
  if (!qx::ReadWaveFile(in, wave, error)) return Fail(in + ": " + error);
  // The bands reach the engine in two steps: SetEQBands puts them into settings as gains, and
  // TakeGains hands those to the engine. Both must come before ProcessAudio, or the sound would be
  // processed without them.
  qx::TEqualizerSettings settings;
  qx::SetEQBands(settings, bands);
  qx::TQXEqualizer engine;
  engine.TakeGains(settings.Gains, settings.GainsChanged);
  const qx::TWaveFormat& format = wave.Format;
  // The pre-amplifier takes hundredths of a percent: 100 becomes 10000, and the limit of 200
  // becomes 20000, which still fits uint16_t.
  qx::ProcessAudio(engine, wave.Samples.data(), wave.Samples.size(),
                   {format.BitsPerSample, format.IsFloat, format.Channels}, static_cast<uint16_t>(preAmp * 100));
  // As many bytes are written as were read, so the equaliser's delay moves the sound within the
  // same length and does not make the file longer.
  if (!qx::WriteWaveFile(out, format, wave.Samples.data(), wave.Samples.size())) return Fail("cannot write " + out);
  PrintJson(TJson::Object({{"written", out},
                           {"frames", wave.Samples.size() / format.BlockAlign()},
                           {"format", FormatJson(format)}}));
  return 0;
}

// Does no bounds check of its own: rows and count must lie within the buffer. The caller passes
// the channel and sample counts reported by the event that delivered the data.
TJson RowsJson(const qx::TVisualBuffer& data, int rows, int count) {
  TJson json = TJson::Array();
  for (int row = 0; row < rows; ++row) {
    TJson values = TJson::Array();
    for (int j = 0; j < count; ++j) values.Push(data[row][j]);
    json.Push(std::move(values));
  }
  return json;
}

// Picks a block of frames, lets the analyser raise its event for it and prints what the handler
// collected. The handler fills result during the Spectrum or Waveform call, so result can be
// printed only after that.
int RunSpectrum(const TWords& words) {
  const TArgs args = ParseArgs(words, {"at", "mode"});
  if (args.Positional.size() != 1) throw TUsageError("spectrum takes IN.wav");
  if (!args.Has("at")) throw TUsageError("spectrum needs --at MS");
  const long long at = args.GetInt("at", 0);
  if (at < 0) throw TUsageError("--at must not be negative");
  const std::string mode = args.Get("mode", "spectrum");
  if (mode != "spectrum" && mode != "waveform") throw TUsageError("--mode is spectrum or waveform");
  const std::string& in = args.Positional[0];

  qx::TWaveData wave;
  std::string error;
  if (!qx::ReadWaveFile(in, wave, error)) return Fail(in + ": " + error);
  const qx::TWaveFormat& format = wave.Format;
  // Bytes divided by bytes per frame: 16-bit stereo has 4 bytes per frame, so 4000 bytes are 1000
  // frames.
  const size_t frames = wave.Samples.size() / format.BlockAlign();
  // Multiplying before dividing keeps the precision: 1500 ms at 44100 Hz is frame 66150. A
  // fraction of a frame is dropped, so 1 ms gives frame 44.
  const size_t first = static_cast<size_t>(at) * format.SampleRate / 1000;
  // Also keeps frames - first below from wrapping around, as both are unsigned. A file without
  // frames ends here for any --at.
  if (first >= frames) throw TUsageError("--at " + std::to_string(at) + " lies beyond the end of " + in);
  // Near the end of the file fewer frames are left, and the analyser gets the shorter block.
  const size_t count = std::min(kAnalysedFrames, frames - first);

  qx::TQXVisualizations analyser;
  TJson result = TJson::Object({{"mode", mode}, {"at", at}, {"frame", first}});
  // One handler serves both events, since the mode decides which of them is raised. It writes to
  // result by reference, so the analyser must not raise events after this function ends.
  analyser.OnSpectrumData = analyser.OnWaveformData = [&result](qx::TQXVisualizations&, qx::PVisualBuffer data,
                                                                 int minY, int maxY, int numSamples, int channels) {
    result.Set("minY", minY).Set("maxY", maxY).Set("numSamples", numSamples).Set("channels", channels);
    result.Set("rows", RowsJson(*data, channels, numSamples));
  };
  const uint8_t* block = wave.Samples.data() + first * format.BlockAlign();
  const size_t bytes = count * format.BlockAlign();
  if (mode == "spectrum")
    analyser.Spectrum(block, bytes, format.IsFloat, format.Channels, format.BitsPerSample);
  else
    analyser.Waveform(block, bytes, format.IsFloat, format.Channels, format.BitsPerSample);
  PrintJson(result);
  return 0;
}

// Every element is converted to int on the way, so narrow integer types come out as numbers.
TJson IntegersJson(const auto& values) {
  TJson json = TJson::Array();
  for (int value : values) json.Push(value);
  return json;
}

int RunPresets(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  if (args.Positional.size() != 1) throw TUsageError("eq-presets takes FILE");
  const std::string& file = args.Positional[0];
  std::vector<qx::TEQPreset> presets;
  const bool complete = qx::ReadEQPresets(file, presets);
  // An incomplete file counts as a failure only when nothing was read from it. Otherwise the
  // presets found are printed with complete set to false, and a complete file without presets
  // prints an empty list.
  if (!complete && presets.empty()) return Fail("no presets could be read from " + file);
  TJson list = TJson::Array();
  for (const qx::TEQPreset& preset : presets) {
    list.Push(TJson::Object({{"name", preset.Name},
                             {"bands", IntegersJson(preset.Bands)},
                             {"sliders", IntegersJson(qx::EQPresetSliderPositions(preset))}}));
  }
  // listed can be smaller than the number of presets printed: with the names A, an empty one and B
  // it is 1, while three presets are shown.
  PrintJson(TJson::Object({{"file", file},
                           {"complete", complete},
                           {"listed", qx::EQPresetNames(presets).size()},
                           {"presets", std::move(list)}}));
  return 0;
}

// These three objects connect the command names with their functions during static initialisation;
// no other code here calls the functions.
const TRegistration kEq{"eq", "run the pre-amplifier and equaliser over a WAV file", kEqUsage, RunEq};
const TRegistration kSpectrum{"spectrum", "analyse a block of a WAV file as the visualisation does", kSpectrumUsage,
                              RunSpectrum};
const TRegistration kPresets{"eq-presets", "list the presets of an equaliser presets file", kPresetsUsage,
                             RunPresets};

}  // namespace

}  // namespace qxtool
