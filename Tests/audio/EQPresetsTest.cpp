#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "UEQPresets.h"

namespace {

using qx::TEQPreset;

std::vector<TEQPreset> Parse(const std::string& xml, bool* complete = nullptr) {
  std::vector<TEQPreset> presets;
  const bool ok = qx::ParseEQPresets(xml, presets);
  if (complete) *complete = ok;
  return presets;
}

std::vector<std::string> Names(const std::string& xml) { return qx::EQPresetNames(Parse(xml)); }

// A preset lists by its id and loads its negated values onto the bands.
TEST(EQPresets, PresetLoadsNegatedValuesOntoTheBands) {
  bool complete = false;
  const std::vector<TEQPreset> presets =
      Parse("<quavix3.equalizer><preset id=\"Rock\" band0=\"-50\" band9=\"30\"/></quavix3.equalizer>", &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(qx::EQPresetNames(presets), std::vector<std::string>{"Rock"});
  EXPECT_EQ(qx::EQPresetSliderPositions(presets[0]), (std::array<int, 10>{50, 0, 0, 0, 0, 0, 0, 0, 0, -30}));
  qx::TEqualizerSettings settings;
  settings.GainsChanged = false;
  qx::ApplyEQPreset(presets[0], settings);
  EXPECT_TRUE(settings.GainsChanged);
  EXPECT_EQ(qx::GetEQBands(settings), (qx::TEQBands{50, 0, 0, 0, 0, 0, 0, 0, 0, -30}));
}

// Only empty preset elements directly under the root's start tag count; the
// root's name is compared without regard to case.
TEST(EQPresets, WhichPresetsAreRead) {
  const struct {
    const char* Xml;
    std::vector<std::string> Listed;
  } cases[] = {
      {"<Quavix3.Equalizer><preset id=\"A\"/><PRESET id=\"B\"/></Quavix3.Equalizer>", {"A", "B"}},
      {"<x><preset id=\"Before\"/><quavix3.equalizer><preset id=\"A\"/></quavix3.equalizer></x>", {"A"}},
      {"<quavix3.equalizer><preset id=\"A\"/><group><preset id=\"Hidden\"/></group>"
       "<preset id=\"AfterGroup\"/></quavix3.equalizer>",
       {"A"}},
      {"<quavix3.equalizer><preset id=\"A\"/><preset id=\"Content\">x</preset><preset id=\"C\"/></quavix3.equalizer>",
       {"A"}},
      {"<quavix3.equalizer><preset id=\"A\"/><preset id=\"\"/><preset id=\"C\"/></quavix3.equalizer>", {"A"}},
      {"<other><preset id=\"A\"/></other>", {}},
      {"not xml at all", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.Xml), c.Listed) << c.Xml;
}

// Band values are decimal integers kept as signed bytes; anything else is 0.
TEST(EQPresets, BandValuesWrapToSignedBytes) {
  const std::vector<TEQPreset> presets =
      Parse("<quavix3.equalizer><preset id=\"P\" band0=\"200\" band1=\"abc\" band2=\"-128\" band3=\"+7\" "
            "band4=\"1e3\" band5=\"99999999999\" band6=\" 5\" band8=\"-100\" band9=\"128\"/></quavix3.equalizer>");
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].Bands, (qx::TEQBands{-56, 0, -128, 7, 0, 0, 0, 0, -100, -128}));
  EXPECT_EQ(qx::EQPresetSliderPositions(presets[0]), (std::array<int, 10>{56, 0, 128, -7, 0, 0, 0, 0, 100, 128}));
  qx::TEqualizerSettings applied, expected;
  qx::ApplyEQPreset(presets[0], applied);
  qx::SetEQBands(expected, {56, 0, 100, -7, 0, 0, 0, 0, 100, 100});
  EXPECT_EQ(applied.Gains, expected.Gains);
}

// A file that breaks off keeps what was read; ids are cut to 255 characters
// (never inside a character); no more than 255 presets are kept.
TEST(EQPresets, LimitsAndBrokenFiles) {
  bool complete = true;
  EXPECT_EQ(qx::EQPresetNames(Parse("<quavix3.equalizer><preset id=\"A\"/><preset id=\"B\"/>", &complete)),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(complete);

  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "\xC3\xA9";  // é
  const std::vector<TEQPreset> named =
      Parse("<quavix3.equalizer><preset id=\"" + longName + "\"/></quavix3.equalizer>");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].Name, longName.substr(0, 510));

  std::string many = "<quavix3.equalizer>";
  for (int i = 0; i < 300; ++i) many += "<preset id=\"P" + std::to_string(i) + "\"/>";
  EXPECT_EQ(Parse(many + "</quavix3.equalizer>").size(), qx::MaxEQPresets);
}

// A first start writes the default presets; an existing file is never
// replaced; a missing file reads as an empty list.
TEST(EQPresets, DefaultFileIsWrittenOnlyWhenMissing) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("sub/Quavix3.eq");
  std::vector<TEQPreset> presets{{"stale", {}}};
  EXPECT_FALSE(qx::ReadEQPresets(file, presets));
  EXPECT_TRUE(presets.empty());

  ASSERT_TRUE(qx::EnsureEQPresetsFile(file));
  ASSERT_TRUE(qx::ReadEQPresets(file, presets));
  const std::vector<std::string> names = qx::EQPresetNames(presets);
  ASSERT_GE(names.size(), 10u);
  EXPECT_EQ(names[0], "Flat");
  EXPECT_NE(std::find(names.begin(), names.end(), "Full Bass & Treble"), names.end());
  EXPECT_EQ(presets[0].Bands, qx::TEQBands{});

  qxtest::WriteFile(file, "<quavix3.equalizer/>");
  EXPECT_TRUE(qx::EnsureEQPresetsFile(file));
  EXPECT_EQ(qxtest::ReadFile(file), "<quavix3.equalizer/>");
}

}  // namespace
