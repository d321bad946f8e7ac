#pragma once
// The plain description of a skin: what skin.xml says, with every value
// syntax, default and clamp already applied, and no window or control built.
// The reader (QXSkinReader) fills it; the user interface's loader builds the
// live windows from it, and quavix3-tool prints it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QXBitmap32.h"

namespace qx {

// A piece of an image: four signed 16-bit values.
struct TSpriteRect {
  int16_t X = 0, Y = 0, W = 0, H = 0;
  TRect Bounds() const { return TRect{X, Y, X + W, Y + H}; }
  bool operator==(const TSpriteRect&) const = default;
};

// An area inside a window.
struct TPlacement {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const TPlacement&) const = default;
};

struct TRGB {
  uint8_t R = 0, G = 0, B = 0;
  TColor32 ToColor32(uint8_t Alpha = 255) const { return Color32(R, G, B, Alpha); }
  bool operator==(const TRGB&) const = default;
};

struct TColorShift {
  int8_t Red = 0, Green = 0, Blue = 0;
  bool IsZero() const { return Red == 0 && Green == 0 && Blue == 0; }
  bool operator==(const TColorShift&) const = default;
};

// A colour with a theme's shift added, each channel clamped to 0..255.
TRGB ShiftColor(TRGB Colour, TColorShift Shift);

struct TColorEntry {
  uint8_t Group = 0;
  TColorShift Shift;
};

inline constexpr size_t MaxPresetEntries = 16;
inline constexpr size_t MaxListedPresets = 31;

struct TColorPreset {
  std::string Id;                    // at most 255 characters
  std::vector<TColorEntry> Entries;  // at most MaxPresetEntries
  // The shift of the first entry for Group; 0,0,0 when none names it.
  TColorShift ShiftOf(int Group) const;
};

// Value syntaxes. Every parser returns its default for a missing, empty or
// malformed text.
std::optional<int32_t> ParseSkinInteger(std::string_view Text);
int32_t SkinInteger(std::string_view Text, int32_t Default);
bool SkinBoolean(std::string_view Text, bool Default);
// "#79AF42", "79af42"; anything else (five characters or fewer included) is black.
TRGB SkinColour(std::string_view Text);
TSpriteRect SkinSpriteRect(std::string_view Text);
TPlacement SkinPlacement(std::string_view Text);
TColorShift SkinShift(std::string_view Text);

// Anchors: the window edges a control keeps its distance to.
enum TAnchor : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;
// The anchor set of an align code (compared upper-cased). The three- and
// four-letter codes count only when the control accepts label codes.
TAnchors AnchorsOf(std::string_view AlignCode, bool AcceptsLabelCodes);

// Where a control lands when its window is resized from the design size
// (DesignW × DesignH) to W × H: anchored to both opposite edges it
// stretches, to one it keeps that distance, to neither it keeps its centre at
// the same fraction of the size.
TPlacement AnchoredPlacement(const TPlacement& Design, TAnchors Anchors, int DesignW, int DesignH, int W, int H);

// The skin action names, in their canonical spelling; the command of a button
// or menu item is its action looked up without regard to case.
const std::vector<std::string_view>& SkinActionNames();
// The canonical name of Action, or "" when it is no skin action.
std::string_view ActionHandler(std::string_view Action);
// The state a two-state button bound to Action starts in, given the player's state.
struct TPlayerFlags {
  bool EqualizerEnabled = false;
  bool Muted = false;
  bool Shuffle = false;
  bool Repeat = false;
  bool PlaylistVisible = false;
  bool EqualizerVisible = false;
  bool FullScreen = false;
};
bool InitialChecked(std::string_view Action, const TPlayerFlags& Flags);
// 10 "Skins", 11 "DSFilters", 12 "VideoFilters", 13 "Colors", 14 "AudioStreams",
// 16 "ChangeRes" (compared without regard to case); 0 otherwise.
int DynamicSubmenuKind(std::string_view Action);

struct TSkinInfo {
  std::string Name, Version, Author, Email, Homepage, Comment, Screenshot;
};

struct TSkinMenuItem {
  std::string Action;      // caption as written; "-" is a separator
  std::string Command;     // ActionHandler(Action)
  int DynamicKind = 0;     // DynamicSubmenuKind(Action)
  int IconIndex = -1;
  bool Default = false;
  bool Enabled = true;     // items whose command is "Close" start disabled
  std::vector<TSkinMenuItem> Items;
  bool IsSeparator() const { return Action == "-"; }
};

struct TSkinMenu {
  std::string Id;
  std::vector<TSkinMenuItem> Items;
};

struct TSkinMenuLook {
  bool Modern = false;  // the colours below are read only when true
  TRGB BackColor, IconBarColor, SelectionBackColor, SelectionBorderColor, TextHighlightedColor, TextColor,
      TextDisabledColor, SeparatorColor;
  bool DrawGradientBar = false;
  bool DrawSelectionBar = false;
};

enum class TSkinWindowId { Main, Playlist, Equalizer, Fullscreen };
inline constexpr size_t SkinWindowCount = 4;
std::string_view SkinWindowName(TSkinWindowId Id);  // "main", "playlist", ...
std::optional<TSkinWindowId> SkinWindowFromName(std::string_view Name);

enum class TSkinControlKind {
  Button,
  VolumeSlider,
  SeekSlider,
  EqualizerSlider,
  TiledSeekSlider,
  TimeDisplay,
  DurationDisplay,
  PlaylistLengthDisplay,
  TitleLabel,
  InfoLabel,
  StaticLabel,
  PlaybackState,
  VolumeState,
  AudioModeState,
  EqualizerDisplay,
  Visual,
};
std::string_view SkinControlKindName(TSkinControlKind Kind);

enum class TSliderStyle : uint8_t { Simple = 0, Complex = 1, Mix = 2, Rotator = 3 };

struct TSkinFont {
  std::string Face;  // empty: the platform's default face
  int Size = 0;      // points; 0: the default size
  bool Bold = false, Italic = false, Underline = false;
};

// One control. Only the attributes its kind reads are filled; the rest keep
// their defaults.
struct TSkinControl {
  TSkinControlKind Kind = TSkinControlKind::Button;
  std::string Element;  // lower-cased element name
  std::string Action;   // as written
  std::string Command;  // buttons: ActionHandler(Action)
  int X = 0, Y = 0, W = 0, H = 0;
  std::string File;
  int Group = 0;
  std::string Menu;
  TAnchors Anchors = akLeft | akTop;
  // Buttons and slider thumbs.
  int16_t NormalX = 0, NormalY = 0, PressedX = 0, PressedY = 0, HighlightedX = 0, HighlightedY = 0;
  bool CheckBox = false;
  int16_t CheckedX = 0, CheckedY = 0;
  uint8_t Fade = 0;  // 20 ms steps, at most 100
  // Sliders.
  int ButtonW = 0, ButtonH = 0;
  TSliderStyle Style = TSliderStyle::Complex;
  bool Horizontal = false;
  int Min = 0, Max = 0;  // value range
  int Band = -1;         // equaliser band 0..9; -1 for the pre-amplifier or no band
  bool PreAmp = false;
  TSpriteRect TileA, TileB;
  uint8_t BorderSize = 0;
  // Text and time displays.
  std::string Format;
  TSkinFont Font;
  TRGB Color, BackColor;
  int TimeAlign = 0;
  std::string Text;
  // Equaliser display and visual.
  TRGB LineColor, BandsColor, PeaksColor;
  std::string Custom;
  // Number of pictures stacked in a state picture's image.
  int Pictures = 0;
};

struct TSkinFramePieces {
  TSpriteRect TL, TM, TR, BL, BM, BR, LM, RM, TC;
};

struct TSkinPlaylistView {
  TPlacement Rect;
  std::string Font;
  std::optional<TRGB> Color, BackColor, CurrentColor, SelectedColor, SelectionColor;
  std::string TimeFormat = "h:mm:ss";
  std::string MenuItems;
  bool AutoHideScrollBar = false;
  uint8_t ScrollBarWidth = 0, ScrollBarTopMargin = 0, ScrollBarBottomMargin = 0;
  std::string ScrollBar;
  int NormalX = 0, NormalY = 0, PressedX = 0, PressedY = 0, HighlightedX = 0, HighlightedY = 0;
  int ButtonW = 0, ButtonH = 0;
  TSpriteRect Tile;
  uint8_t BorderSize = 0;
  std::string DragDrop;
};

struct TSkinWindow {
  TSkinWindowId Id = TSkinWindowId::Main;
  std::string File;
  int Group = 0;
  std::string Menu;
  bool Sizable = false;
  // Main window.
  std::string Style;  // as written
  bool Classic = true;
  TRGB VideoColor;
  TPlacement VideoRect;
  std::string Logo;
  // Sizable windows.
  int W = 320, H = 240, MinW = 320, MinH = 240, MaxW = 0, MaxH = 0;
  TSkinFramePieces Frame;
  // Playlist window.
  TSkinPlaylistView List;
  std::vector<TSkinControl> Controls;
};

struct TSkinDescription {
  bool RootFound = false;
  std::string Version;   // the root's ver
  bool Usable = false;   // root found with ver "3.0"
  std::string Error;     // why it is not usable
  TSkinInfo Info;
  bool InfoComplete = false;  // the info block was closed
  TSkinMenuLook MenuLook;
  std::vector<TSkinMenu> Menus;
  std::vector<TColorPreset> Presets;  // ListColorPresets
  std::array<std::optional<TSkinWindow>, SkinWindowCount> Windows;
  std::vector<std::string> Warnings;  // what was ignored, and why

  const TSkinWindow* Window(TSkinWindowId Id) const {
    const auto& W = Windows[size_t(Id)];
    return W ? &*W : nullptr;
  }
  const TSkinMenu* FindMenu(std::string_view Id) const;
};

}  // namespace qx
