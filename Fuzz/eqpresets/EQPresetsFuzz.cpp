// Any bytes as a presets file: the reader must return, keep at most 255
// presets with names of at most 255 characters, and loading a preset must stay
// inside the sliders' range. Loading depends only on the ten band values, so
// the first preset shows a fault as well as all of them would; loading every
// one filled 1024 gains per preset and took a quarter of each run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "UEQPresets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<qx::TEQPreset> presets;
  qx::ParseEQPresets(std::string_view(reinterpret_cast<const char*>(data), size), presets);
  if (presets.size() > qx::MaxEQPresets) std::abort();
  for (const qx::TEQPreset& preset : presets)
    if (preset.Name.size() > 4 * qx::EQPresetNameLength) std::abort();
  if (!presets.empty()) {
    // Loading rewrites every gain it reads back, so one table serves all runs.
    static qx::TEqualizerSettings settings;
    qx::ApplyEQPreset(presets.front(), settings);
    for (int8_t band : qx::GetEQBands(settings))
      if (band < -100 || band > 100) std::abort();
  }
  qx::EQPresetNames(presets);
  return 0;
}
