/*
 * Turns XML preset lists into TEQPreset records and writes a starter list when no file exists. A
 * file or a string goes through a TQXXMLReader into ReadPresets, the one parsing loop behind both
 * public readers. Stored bands have the opposite sign of slider positions: EQPresetSliderPositions
 * negates them on the way to the equaliser, and DefaultEQPresetsXml negates the built-in table on
 * the way out. The two must change together, or a preset would load upside down.
 */
#include "UEQPresets.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "QXConfig.h"
#include "QXXMLReader.h"
#include "UFunctions.h"

namespace qx {

namespace {

// Must stay lower case, because ReadPresets lowers each tag name before comparing it with this.
constexpr std::string_view kRoot = "quavix3.equalizer";
constexpr int kSliderRange = 100;

// Slider positions (+100 = +12 dB) of the presets a first start offers.
struct TDefaultPreset {
  const char* Name;
  std::array<int, EQBandCount> Positions;
};

// Keep positions within -100..100: their negation must fit the signed byte BandValue reads back.
constexpr TDefaultPreset kDefaults[] = {
    {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Classical", {0, 0, 0, 0, 0, 0, -40, -40, -40, -55}},
    {"Dance", {60, 45, 10, 0, 0, -30, -40, -40, 0, 0}},
    {"Full Bass", {60, 60, 60, 35, 10, -25, -50, -60, -65, -65}},
    {"Full Bass & Treble", {45, 35, 0, -45, -30, 10, 50, 70, 75, 75}},
    {"Full Treble", {-60, -60, -60, -25, 15, 60, 90, 90, 90, 95}},
    {"Headphones", {30, 70, 35, -20, -15, 10, 30, 60, 80, 90}},
    {"Jazz", {30, 20, 10, 20, -20, -20, 0, 10, 20, 30}},
    {"Live", {-30, 0, 25, 30, 30, 30, 25, 15, 15, 15}},
    {"Pop", {-10, 25, 40, 45, 30, 0, -10, -10, -10, -10}},
    {"Rock", {50, 30, -20, -40, -15, 20, 45, 60, 60, 60}},
    {"Soft", {25, 10, 0, -15, 0, 25, 50, 60, 70, 75}},
    {"Techno", {50, 40, 0, -35, -30, 0, 50, 60, 60, 55}},
    {"Vocal", {-20, -30, -30, 10, 40, 40, 30, 10, 0, -20}},
};

// The first Count characters of UTF-8 Text (never half a character).
std::string FirstCharacters(const std::string& text, size_t count) {
  // A byte offset that stops only at character boundaries. With a count of 1, the two bytes C3 A9
  // give at = 1 for the lead byte, then 2 for its continuation byte, so both are kept.
  size_t at = 0;
  for (size_t characters = 0; at < text.size() && characters < count; ++characters) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// A band attribute: a decimal integer kept as a signed byte (200 becomes -56);
// anything else is 0.
int8_t BandValue(const TQXXMLReader& reader, int band) {
  int value = 0;
  if (!TryStrToInt(reader.Attribute("band" + std::to_string(band)), value)) value = 0;
  return static_cast<int8_t>(value);
}

TEQPreset PresetFrom(const TQXXMLReader& reader) {
  TEQPreset preset;
  preset.Name = FirstCharacters(reader.Attribute("id"), EQPresetNameLength);
  for (int band = 0; band < EQBandCount; ++band) preset.Bands[band] = BandValue(reader, band);
  return preset;
}

// The list is emptied first, so a null reader leaves no old presets behind. Tag names are lowered
// before they are compared, which makes "Preset" match too.
bool ReadPresets(TQXXMLReader* reader, std::vector<TEQPreset>& presets) {
  presets.clear();
  if (!reader) return false;
  bool inside = false;
  while (reader->Next()) {
    const std::string name = LowerCase(reader->Name());
    switch (reader->Kind()) {
      case TXMLTokenKind::StartTag:
        // A preset written with content arrives as a start tag and clears the flag, and its end
        // tag does not set it again.
        inside = name == kRoot;
        break;
      case TXMLTokenKind::EmptyTag:
        // Presets past the limit are skipped without stopping the loop, so a long but complete
        // file still returns true.
        if (inside && name == "preset" && presets.size() < MaxEQPresets) presets.push_back(PresetFrom(*reader));
        break;
      case TXMLTokenKind::EndTag:
        if (name == kRoot) return true;
        break;
      case TXMLTokenKind::Text:
        break;
    }
  }
  return false;
}

// Works on single bytes, so an inserted ampersand is not escaped again and UTF-8 sequences pass
// unchanged. "Full Bass & Treble" needs this to be read back.
std::string XmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

bool ReadEQPresets(const std::string& FileName, std::vector<TEQPreset>& Presets) {
  // Selects the overload that reports errors without throwing; an error counts as no file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) {
    Presets.clear();
    return false;
  }
  return ReadPresets(TQXXMLReader::FromFile(FileName).get(), Presets);
}

bool ParseEQPresets(std::string_view Xml, std::vector<TEQPreset>& Presets) {
  return ReadPresets(TQXXMLReader::FromMemory(Xml).get(), Presets);
}

std::vector<std::string> EQPresetNames(const std::vector<TEQPreset>& Presets) {
  std::vector<std::string> names;
  for (const TEQPreset& preset : Presets) {
    // Stopping instead of skipping keeps index i of the names equal to index i of Presets.
    if (preset.Name.empty()) break;
    names.push_back(preset.Name);
  }
  return names;
}

std::array<int, EQBandCount> EQPresetSliderPositions(const TEQPreset& Preset) {
  // Ints, because a stored -128 becomes 128, which a signed byte cannot hold; ApplyEQPreset then
  // cuts it to 100.
  std::array<int, EQBandCount> positions{};
  for (int band = 0; band < EQBandCount; ++band) positions[band] = -int{Preset.Bands[band]};
  return positions;
}

void ApplyEQPreset(const TEQPreset& Preset, TEqualizerSettings& Settings) {
  TEQBands bands{};
  const std::array<int, EQBandCount> positions = EQPresetSliderPositions(Preset);
  for (int band = 0; band < EQBandCount; ++band)
    bands[band] = static_cast<int8_t>(std::clamp(positions[band], -kSliderRange, kSliderRange));
  SetEQBands(Settings, bands);
}

std::string DefaultEQPresetsXml() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(kRoot) + ">\n";
  for (const TDefaultPreset& preset : kDefaults) {
    xml += "  <preset id=\"" + XmlEscape(preset.Name) + "\"";
    // Dance has 60 in its first band, so band0="-60" is written, and loading negates it back to
    // 60.
    for (int band = 0; band < EQBandCount; ++band)
      xml += " band" + std::to_string(band) + "=\"" + std::to_string(-preset.Positions[band]) + "\"";
    xml += "/>\n";
  }
  return xml + "</" + std::string(kRoot) + ">\n";
}

bool EnsureEQPresetsFile(const std::string& FileName) {
  std::error_code error;
  if (std::filesystem::exists(FileName, error)) return true;
  const std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
  // A failure here is not checked on its own, as the write that follows decides the result.
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  return WriteFileAtomically(FileName, DefaultEQPresetsXml());
}

}  // namespace qx
