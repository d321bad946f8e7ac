#pragma once
// Equaliser presets: named sets of ten band values in an XML file (the file
// named by EqualizerFileName()):
//
//   <quavix3.equalizer>
//     <preset id="Rock" band0="-50" ... band9="30"/>
//   </quavix3.equalizer>
//
// A stored band value is the negation of the slider position it gives (a
// band3 of -40 moves the fourth slider to 40, a boost). The root's name is
// compared without regard to case; presets outside it, written with content,
// or after another start tag inside it are not read. The presets dialog of
// the user interface lists and loads them through these functions.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "QXAudioFunctions.h"

namespace qx {

constexpr size_t MaxEQPresets = 255;
constexpr size_t EQPresetNameLength = 255;  // characters kept of an id

struct TEQPreset {
  std::string Name;  // at most EQPresetNameLength characters
  TEQBands Bands{};  // as stored in the file: the negated slider positions
};

// Reads at most MaxEQPresets presets. True when the root's end tag was
// reached; the presets read before a failure remain in Presets. A missing or
// unreadable file gives an empty list and false.
bool ReadEQPresets(const std::string& FileName, std::vector<TEQPreset>& Presets);
bool ParseEQPresets(std::string_view Xml, std::vector<TEQPreset>& Presets);

// The names to list: in file order, up to the first empty one.
std::vector<std::string> EQPresetNames(const std::vector<TEQPreset>& Presets);

// The slider positions a preset loads: the negated stored values.
std::array<int, EQBandCount> EQPresetSliderPositions(const TEQPreset& Preset);
// Loads a preset onto the equaliser's band values, as the sliders would:
// each position held to the sliders' range -100..100.
void ApplyEQPreset(const TEQPreset& Preset, TEqualizerSettings& Settings);

// A presets file of common settings, for a first start.
std::string DefaultEQPresetsXml();
// Writes DefaultEQPresetsXml() to FileName (through a temporary file) when no
// file exists there; creates the folder when needed. True when a file exists
// afterwards.
bool EnsureEQPresetsFile(const std::string& FileName);

}  // namespace qx
