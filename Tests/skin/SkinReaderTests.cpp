// The skin reader: element forms, value syntaxes and defaults, control kinds,
// menus, colour presets and themes, and the built-in base skin.

#include <gtest/gtest.h>

#include "QXSkinReader.h"
#include "QXSkinResources.h"
#include "QXSkinSource.h"

using namespace qx;

namespace {

// Wraps Body in the root element and the version 3.0 that the reader accepts, so a test spells out
// just the part it is about. Body goes in unescaped and has to be markup already.
std::string Skin(const std::string& Body) { return "<?xml version=\"1.0\"?>\n<Quavix3.Skin ver=\"3.0\">" + Body + "</Quavix3.Skin>"; }

// Returns the first control of window W whose Action matches exactly, case included, or null when
// the window is absent or nothing matches. The pointer leads into D, so D has to outlive it. Exact
// case is what lets one test keep "Seek" and "SEEK" apart.
const TSkinControl* Find(const TSkinDescription& D, TSkinWindowId W, std::string_view Action) {
  const TSkinWindow* Window = D.Window(W);
  if (!Window) return nullptr;
  for (const TSkinControl& C : Window->Controls)
    if (C.Action == Action) return &C;
  return nullptr;
}

}  // namespace

// Root and version: a wrong version or root makes the skin unusable with the message.
TEST(SkinReader, RootAndVersion) {
  EXPECT_TRUE(ReadSkinDescription(Skin("")).Usable);
  // The lower-case root still gets as far as the version check, as the message with the version in
  // it shows.
  const TSkinDescription Old = ReadSkinDescription("<quavix3.skin ver=\"2.0\"><window id=\"main\"/></quavix3.skin>");
  EXPECT_FALSE(Old.Usable);
  EXPECT_EQ(Old.Error, "x Skin version NOT supported (2.0)");
  // Here the version is right and the root is wrong: the window inside is not read at all, so the
  // lookup gives null rather than a half-filled window.
  const TSkinDescription Wrong = ReadSkinDescription("<skin ver=\"3.0\"><window id=\"main\" file=\"a.png\"></window></skin>");
  EXPECT_FALSE(Wrong.Usable);
  EXPECT_FALSE(Wrong.Window(TSkinWindowId::Main));
  EXPECT_FALSE(ReadSkinDescription("").Usable);
}

// Controls must be empty elements, windows start tags; a second main window is
// skipped and its controls go to the window read last.
TEST(SkinReader, ElementForms) {
  // Of the four buttons two survive. "Stop" is lost because it has a separate end tag, and the
  // button without attributes adds nothing.
  const TSkinDescription D = ReadSkinDescription(Skin(
      "<WINDOW id=\"Main\" file=\"a.png\">"
      "<Button action=\"Play\" x=\"1\"/>"
      "<button action=\"Stop\" x=\"2\"></button>"
      "<button/>"
      "</WINDOW>"
      "<window id=\"main\" file=\"b.png\"><button action=\"Next\"/></window>"
      "<window id=\"other\"/>"));
  const TSkinWindow* Main = D.Window(TSkinWindowId::Main);
  ASSERT_TRUE(Main);
  // The first main window keeps its own image; b.png from the skipped duplicate must not overwrite
  // it, although "Next" from inside that duplicate is added to the controls.
  EXPECT_EQ(Main->File, "a.png");
  ASSERT_EQ(Main->Controls.size(), 2u);
  EXPECT_EQ(Main->Controls[0].Action, "Play");
  EXPECT_EQ(Main->Controls[0].Command, "Play");
  EXPECT_EQ(Main->Controls[1].Action, "Next");
  EXPECT_FALSE(D.Warnings.empty());
}

// Kinds, styles, fade and band sliders, per the element and action table.
TEST(SkinReader, ControlKindsAndClamps) {
  // Both windows hold elements that are accepted in one and refused in the other, so the lookups
  // below check what was dropped as well as what was read.
  const TSkinDescription D = ReadSkinDescription(Skin(
      "<window id=\"main\">"
      "<slider action=\"Volume\" kind=\"h\" style=\"7\"/>"
      "<slider action=\"Seek\" kind=\"\" style=\"0\"/>"
      "<slider action=\"band3\"/>"
      "<button action=\"Mute\" fade=\"250\" checkbox=\"yes\" checkedx=\"4\"/>"
      "<button action=\"AlwaysOnTop\" fade=\"300\"/>"
      "<timer action=\"Time\" format=\"\"/>"
      "<timer action=\"PlaylistLength\"/>"
      "<label action=\"caption\" text=\"Hi\" file=\"f.png\" align=\"LTB\"/>"
      "<state action=\"Volume\" file=\"v.png\"/>"
      "<visual file=\"bar.png\"/><visual file=\"bar2.png\"/>"
      "<widget action=\"play\"/>"
      "<sliderex action=\"SEEK\" kind=\"H\" tilea=\"1,2,3,4\" bordersize=\"260\"/>"
      "</window>"
      "<window id=\"equalizer\"><slider action=\"Band3\"/><slider action=\"bandx\"/><slider action=\"PreAmp\"/>"
      "<visual/></window>"));
  const TSkinControl* Volume = Find(D, TSkinWindowId::Main, "Volume");
  ASSERT_TRUE(Volume);
  EXPECT_EQ(Volume->Kind, TSkinControlKind::VolumeSlider);
  EXPECT_TRUE(Volume->Horizontal);
  // Style 7 reads as Complex and style 0 as Simple; likewise kind "h" makes a slider horizontal
  // and an empty kind does not.
  EXPECT_EQ(Volume->Style, TSliderStyle::Complex);
  const TSkinControl* Seek = Find(D, TSkinWindowId::Main, "Seek");
  EXPECT_FALSE(Seek->Horizontal);
  EXPECT_EQ(Seek->Style, TSliderStyle::Simple);
  // A band slider belongs to the equalizer window, so the one in the main window is dropped. The
  // PlaylistLength timer is dropped there too.
  EXPECT_FALSE(Find(D, TSkinWindowId::Main, "band3"));
  EXPECT_FALSE(Find(D, TSkinWindowId::Main, "PlaylistLength"));
  const TSkinControl* Mute = Find(D, TSkinWindowId::Main, "Mute");
  // 250 fits in one byte, so only the upper limit of 100 acts on it. Compare the 300 below, which
  // loses its high bits first and ends up under the limit.
  EXPECT_EQ(Mute->Fade, 100);
  EXPECT_TRUE(Mute->CheckBox);
  EXPECT_EQ(Mute->CheckedX, 4);
  const TSkinControl* OnTop = Find(D, TSkinWindowId::Main, "AlwaysOnTop");
  EXPECT_EQ(OnTop->Fade, 44);  // 300 keeps its low byte, then counts up to 100
  // An action without a handler leaves Command empty, but the control itself is kept.
  EXPECT_EQ(OnTop->Command, "");
  // An empty format attribute counts as not given and yields the default.
  EXPECT_EQ(Find(D, TSkinWindowId::Main, "Time")->Format, "hh:mm:ss");
  const TSkinControl* Static = Find(D, TSkinWindowId::Main, "caption");
  EXPECT_EQ(Static->Kind, TSkinControlKind::StaticLabel);
  EXPECT_EQ(Static->Text, "Hi");
  EXPECT_EQ(Static->File, "");  // static labels have no image
  EXPECT_EQ(Static->Anchors, akLeft | akTop | akBottom);
  // A state control further down also has the action "Volume". It does not replace the slider, and
  // Find stops at the first match.
  EXPECT_EQ(Find(D, TSkinWindowId::Main, "Volume")->Kind, TSkinControlKind::VolumeSlider);
  const auto& MainControls = D.Window(TSkinWindowId::Main)->Controls;
  auto IsVisual = [](const TSkinControl& C) { return C.Kind == TSkinControlKind::Visual; };
  // A window keeps one visual: the second element takes the place of the first, so the count stays
  // 1 and the file is the later one.
  EXPECT_EQ(std::count_if(MainControls.begin(), MainControls.end(), IsVisual), 1);
  EXPECT_EQ(std::find_if(MainControls.begin(), MainControls.end(), IsVisual)->File, "bar2.png");
  const TSkinControl* Tiled = Find(D, TSkinWindowId::Main, "SEEK");
  ASSERT_TRUE(Tiled);
  EXPECT_EQ(Tiled->Kind, TSkinControlKind::TiledSeekSlider);
  EXPECT_EQ(Tiled->TileA, (TSpriteRect{1, 2, 3, 4}));
  EXPECT_EQ(Tiled->BorderSize, 4);  // the low byte of 260
  // No align is given here, so these are the defaults of a horizontal tiled slider: held at both
  // sides, it stretches with the window.
  EXPECT_EQ(Tiled->Anchors, akLeft | akTop | akRight);
  const TSkinControl* Band = Find(D, TSkinWindowId::Equalizer, "Band3");
  EXPECT_EQ(Band->Band, 3);
  EXPECT_EQ(Band->Min, -100);
  // A band name without a number still makes a control, marked by Band -1, so code that indexes by
  // Band has to expect that value.
  EXPECT_EQ(Find(D, TSkinWindowId::Equalizer, "bandx")->Band, -1);
  EXPECT_EQ(Find(D, TSkinWindowId::Equalizer, "PreAmp")->Max, 200);
  // The three are Band3, bandx and PreAmp; the visual element adds nothing in the equalizer
  // window.
  EXPECT_EQ(D.Window(TSkinWindowId::Equalizer)->Controls.size(), 3u);
}

// Value syntaxes and their defaults.
TEST(SkinValues, SyntaxesAndDefaults) {
  EXPECT_EQ(SkinColour("#79AF42"), (TRGB{0x79, 0xAF, 0x42}));
  EXPECT_EQ(SkinColour("#79af42"), (TRGB{0x79, 0xAF, 0x42}));
  EXPECT_EQ(SkinColour("79AF42"), (TRGB{0x79, 0xAF, 0x42}));
  // Anything but exactly six hex digits after the optional # gives black, including the
  // three-digit form, which is not expanded.
  for (const char* Black : {"#FFF", "", "FFFFF", "#GGGGGG", "#1234567"}) EXPECT_EQ(SkinColour(Black), TRGB{}) << Black;
  // Each part is clamped to -128..127 on its own: 300 becomes 127, -300 becomes -128 and 5 stays.
  EXPECT_EQ(SkinShift("300,-300,5"), (TColorShift{127, -128, 5}));
  EXPECT_EQ(SkinShift("1,2"), TColorShift{});
  EXPECT_EQ(SkinSpriteRect("1,2,3,4"), (TSpriteRect{1, 2, 3, 4}));
  // One bad number voids the whole rectangle; the good parts 1, 2 and 4 are not kept.
  EXPECT_EQ(SkinSpriteRect("1,2,x,4"), TSpriteRect{});
  // Sprite numbers keep their low 16 bits instead of being clamped: 65537 is 65536 + 1, which
  // leaves 1.
  EXPECT_EQ(SkinSpriteRect("65537,0,0,0").X, 1);
  EXPECT_EQ(SkinInteger("-12", 5), -12);
  EXPECT_EQ(SkinInteger("12a", 5), 5);
  // A number too large for the type gives the default, unlike the wrapping of sprite rectangles
  // above.
  EXPECT_EQ(SkinInteger("99999999999", 5), 5);
  // Text other than "0" counts as true, even "no"; the default is used only when the value is
  // empty.
  EXPECT_TRUE(SkinBoolean("no", false));
  EXPECT_FALSE(SkinBoolean("0", true));
  EXPECT_TRUE(SkinBoolean("", true));
}

// Align codes: label codes only for labels, anything unknown is left and top.
TEST(SkinValues, AnchorsPerKind) {
  EXPECT_EQ(AnchorsOf("ltb", true), akLeft | akTop | akBottom);
  EXPECT_EQ(AnchorsOf("LTB", false), akLeft | akTop);
  EXPECT_EQ(AnchorsOf("rb", false), akRight | akBottom);
  // "C" is a known code that sets no anchors at all, which differs from the left and top given for
  // unknown codes.
  EXPECT_EQ(AnchorsOf("C", false), 0);
  EXPECT_EQ(AnchorsOf("", true), akLeft | akTop);
}

// Lookups: action names without regard to case, initial checks, dynamic menus.
TEST(SkinLookups, ActionsChecksAndDynamicMenus) {
  // The result is the handler's own spelling, not the caller's, so it can be compared exactly
  // afterwards.
  EXPECT_EQ(ActionHandler("MUTE"), "Mute");
  EXPECT_EQ(ActionHandler("imute"), "IMute");
  EXPECT_EQ(ActionHandler("AlwaysOnTop"), "");
  // Pins the size of the action table; adding or removing an action means changing this number
  // too.
  EXPECT_EQ(SkinActionNames().size(), 81u);  // with AddURL
  TPlayerFlags Flags;
  Flags.Muted = true;
  EXPECT_TRUE(InitialChecked("Mute", Flags));
  // Muted checks "Mute" alone, although "IMute" is a handler of its own with a similar name.
  EXPECT_FALSE(InitialChecked("IMute", Flags));
  EXPECT_FALSE(InitialChecked("Play", Flags));
  EXPECT_EQ(DynamicSubmenuKind("changeres"), 16);
  EXPECT_EQ(DynamicSubmenuKind("Skins"), 10);
  // 0 means that the action has no dynamic submenu.
  EXPECT_EQ(DynamicSubmenuKind("Open"), 0);
}

// Menus: items must be start tags, nest into submenus, "Close" starts disabled.
TEST(SkinReader, MenusTree) {
  const TSkinDescription D = ReadSkinDescription(Skin(
      "<menus modern=\"0\" backcolor=\"FF0000\">"
      "<menu id=\"General\">"
      "<item action=\"Open\" iconindex=\"1\"><item action=\"OpenFile\"></item><item action=\"-\"></item></item>"
      "<item action=\"Play\"/>"
      "<item action=\"close\" default=\"1\"></item>"
      "<item action=\"Skins\"><item action=\"x\"></item></item>"
      "</menu><menu id=\"9bad\"></menu><menu></menu></menus>"));
  ASSERT_EQ(D.Menus.size(), 2u);
  EXPECT_FALSE(D.MenuLook.Modern);
  EXPECT_EQ(D.MenuLook.BackColor, TRGB{});  // colours are read only for modern menus
  const TSkinMenu* General = D.FindMenu("General");
  ASSERT_TRUE(General);
  // Menu ids are compared with case, unlike action and theme names.
  EXPECT_FALSE(D.FindMenu("general"));
  // The three are Open, close and Skins. Play is written as an empty element and is therefore
  // dropped.
  ASSERT_EQ(General->Items.size(), 3u);
  EXPECT_EQ(General->Items[0].IconIndex, 1);
  ASSERT_EQ(General->Items[0].Items.size(), 2u);
  EXPECT_EQ(General->Items[0].Items[0].Command, "OpenFile");
  EXPECT_TRUE(General->Items[0].Items[1].IsSeparator());
  EXPECT_FALSE(General->Items[1].Enabled);
  EXPECT_TRUE(General->Items[1].Default);
  // The same number that DynamicSubmenuKind gives for "Skins"; the item gets it from its action.
  EXPECT_EQ(General->Items[2].DynamicKind, 10);
  EXPECT_FALSE(D.Warnings.empty());  // "9bad" is no identifier
}

// Items keep their places when menus and sibling lists grow around them: a
// menu opened inside an item, an item that lands at the top level meanwhile.
TEST(SkinReader, MenusGrowingAroundOpenItems) {
  std::string Many;
  // These forty menus open while "a" and its item "p" are still unfinished, so the storage of the
  // menu list may move under them. A position remembered as a plain pointer would not survive
  // that.
  for (int I = 0; I < 40; ++I) Many += "<menu id=\"m" + std::to_string(I) + "\"></menu>";
  const TSkinDescription D = ReadSkinDescription(Skin(
      "<menus><menu id=\"a\">"
      "<item action=\"p\"><foo><item action=\"q\"></item></foo>" + Many +
      "<item action=\"r\"></item></item></menu></menus>"));
  ASSERT_EQ(D.Menus.size(), 41u);
  const TSkinMenu* A = D.FindMenu("a");
  ASSERT_EQ(A->Items.size(), 2u);  // p, and q which an unknown element moved to the top level
  EXPECT_EQ(A->Items[1].Action, "q");
  // "r" comes after all forty menus and still has to land inside "p".
  ASSERT_EQ(A->Items[0].Items.size(), 1u);
  EXPECT_EQ(A->Items[0].Items[0].Action, "r");
}

// Presets: case-insensitive theme names, first entry per group, clamping, limits.
TEST(ColorThemes, PresetsAndShifts) {
  std::string Many;
  // Twenty different groups, four more than a preset keeps.
  for (int I = 0; I < 20; ++I) Many += "<color group=\"" + std::to_string(I) + "\" value=\"1,1,1\"/>";
  const std::string Xml = Skin(
      "<colors><preset id=\"Copper\"><color group=\"0\" value=\"69,-14,-123\"/><color group=\"0\" value=\"1,1,1\"/>"
      "<color group=\"3\" value=\"300,-300,5\"/></preset>"
      "<preset id=\"Big\">" + Many + "</preset></colors>");
  const TColorPreset Copper = LoadColorPreset(Xml, "COPPER");
  EXPECT_EQ(Copper.Id, "Copper");
  // The first entry for group 0 wins; the later 1,1,1 is ignored.
  EXPECT_EQ(Copper.ShiftOf(0), (TColorShift{69, -14, -123}));
  EXPECT_EQ(Copper.ShiftOf(3), (TColorShift{127, -128, 5}));
  EXPECT_EQ(Copper.ShiftOf(9), TColorShift{});
  // Each channel is added and clamped to a byte: 121 + 69 = 190, 175 - 14 = 161, and 66 - 123 =
  // -57 becomes 0.
  EXPECT_EQ(ShiftColor(TRGB{0x79, 0xAF, 0x42}, Copper.ShiftOf(0)), (TRGB{190, 161, 0}));
  EXPECT_EQ(LoadColorPreset(Xml, "Big").Entries.size(), 16u);
  EXPECT_TRUE(LoadColorPreset(Xml, "None").Entries.empty());
  // An empty Id is how a caller tells that no preset of that name exists.
  EXPECT_TRUE(LoadColorPreset(Xml, "Nope").Id.empty());
  const auto Listed = ListColorPresets(Xml);
  ASSERT_EQ(Listed.size(), 2u);
  EXPECT_EQ(Listed[1].Entries.size(), 16u);
}

// The base skin reads completely: info, four windows, menus, eleven themes, no warnings.
TEST(BaseSkin, ReadsCompletely) {
  // With true as the second argument the built-in skin is located whatever the name says.
  const TSkinSource Source = OpenSkin(LocateSkin("anything", true));
  ASSERT_TRUE(Source.XmlFound);
  const TSkinDescription D = ReadSkinDescription(Source.Xml);
  EXPECT_TRUE(D.Usable);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(D.Warnings.empty()) << D.Warnings.front();
  EXPECT_EQ(D.Info.Name, "Quavix3 Base Skin");
  EXPECT_TRUE(D.MenuLook.Modern);
  EXPECT_EQ(D.Presets.size(), 11u);
  for (size_t I = 0; I < SkinWindowCount; ++I) EXPECT_TRUE(D.Windows[I]) << I;
  const TSkinWindow* Playlist = D.Window(TSkinWindowId::Playlist);
  EXPECT_TRUE(Playlist->Sizable);
  EXPECT_EQ(Playlist->Frame.BR, (TSpriteRect{0, 69, 134, 34}));
  EXPECT_EQ(Playlist->List.BackColor, (TRGB{0x30, 0x30, 0x40}));
  EXPECT_TRUE(D.Window(TSkinWindowId::Main)->Classic);
  EXPECT_EQ(D.Window(TSkinWindowId::Main)->Controls.size(), 24u);
  EXPECT_EQ(D.Window(TSkinWindowId::Equalizer)->Controls.size(), 15u);
  TSkinInfo Info;
  EXPECT_TRUE(ReadSkinInfo(LocateSkin("Base", true), Info));
  EXPECT_EQ(Info.Screenshot, "_screenshot.png");
  // Every image the skin names exists among the resources, with its sprite sheet large enough.
  for (const auto& W : D.Windows)
    for (const TSkinControl& C : W->Controls) {
      if (C.File.empty()) continue;
      TQXBitmap32 Image;
      std::string Error;
      ASSERT_TRUE(LoadSkinImage(Source.Location, C.File, Image, Error)) << Error;
      // Only the height of one sprite is compared with the sheet, not the width or the positions
      // of the sprites.
      EXPECT_GE(Image.Height(), C.H) << C.File;
    }
  TQXBitmap32 Icons;
  EXPECT_TRUE(LoadPNGFromResource(Icons, "MENUICONS"));
  EXPECT_EQ(Icons.Width(), 64);
}

// Anchored layout for resized windows.
TEST(BaseSkin, AnchoredPlacement) {
  const TPlacement D{235, 89, 20, 18};
  // The window grows by 100 both ways, from 275x116 to 375x216. Held right and bottom, the control
  // moves by that much: 235 + 100 = 335 and 89 + 100 = 189.
  EXPECT_EQ(AnchoredPlacement(D, akRight | akBottom, 275, 116, 375, 216), (TPlacement{335, 189, 20, 18}));
  // Held at both sides it widens instead, 20 + 100 = 120, while the top anchor keeps Y at 89.
  EXPECT_EQ(AnchoredPlacement(D, akLeft | akRight | akTop, 275, 116, 375, 216), (TPlacement{235, 89, 120, 18}));
  // Without anchors the control stays centred: its middle goes from 100 of 200 to 200 of 400, so X
  // is 200 - 10 = 190.
  EXPECT_EQ(AnchoredPlacement(TPlacement{90, 0, 20, 10}, 0, 200, 10, 400, 10).X, 190);
}
