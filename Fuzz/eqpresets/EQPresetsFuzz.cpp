// Any bytes as a presets file: the reader must return, keep at most 255
// presets with names of at most 255 characters, and loading any of them must
// stay inside the sliders' range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "UEQPresets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<qx::TEQPreset> presets;
  qx::ParseEQPresets(std::string_view(reinterpret_cast<const char*>(data), size), presets);
  if (presets.size() > qx::MaxEQPresets) std::abort();
  qx::TEqualizerSettings settings;
  for (const qx::TEQPreset& preset : presets) {
    if (preset.Name.size() > 4 * qx::EQPresetNameLength) std::abort();
    qx::ApplyEQPreset(preset, settings);
    for (int8_t band : qx::GetEQBands(settings))
      if (band < -100 || band > 100) std::abort();
  }
  qx::EQPresetNames(presets);
  return 0;
}
