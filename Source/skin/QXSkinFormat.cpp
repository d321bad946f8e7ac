/*
 * Translates the text values of a skin into typed values and places elements when a window's size
 * differs from its design size. The numeric parsers rest on ParseSkinInteger, and malformed text
 * yields a default value or nothing rather than an error message. Names of actions and windows are
 * matched without regard to case, and the names returned are views of static text that outlive the
 * call. No call depends on an earlier one.
 */
#include "QXSkinFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "UFunctions.h"

namespace qx {

namespace {

// Only spaces and tabs are removed. The result is a view into the caller's text and lives no
// longer than it.
std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  return Text;
}

// Comma-separated integers; nothing when the count differs or one is malformed.
template <size_t N>
std::optional<std::array<int32_t, N>> ParseIntegerList(std::string_view Text) {
  std::array<int32_t, N> Values{};
  for (size_t I = 0; I < N; ++I) {
    const size_t Comma = Text.find(',');
    // Every item but the last must be followed by a comma. With N = 3, "1,2" fails at the second
    // item and "1,2,3,4" at the third.
    if ((Comma == std::string_view::npos) != (I == N - 1)) return std::nullopt;
    const auto Value = ParseSkinInteger(Text.substr(0, Comma));
    if (!Value) return std::nullopt;
    Values[I] = *Value;
    if (Comma != std::string_view::npos) Text.remove_prefix(Comma + 1);
  }
  return Values;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

}  // namespace

TRGB ShiftColor(TRGB Colour, TColorShift Shift) {
  // The sum is formed as int and then clamped, so 250 + 20 stops at 255 and 10 - 30 at 0 instead
  // of wrapping.
  auto Add = [](uint8_t C, int8_t A) { return uint8_t(std::clamp(int(C) + int(A), 0, 255)); };
  return TRGB{Add(Colour.R, Shift.Red), Add(Colour.G, Shift.Green), Add(Colour.B, Shift.Blue)};
}

// The first entry of a group wins; a group without an entry gets a default-built shift.
TColorShift TColorPreset::ShiftOf(int Group) const {
  for (const TColorEntry& E : Entries)
    if (E.Group == Group) return E.Shift;
  return {};
}

std::optional<int32_t> ParseSkinInteger(std::string_view Text) {
  Text = Trim(Text);
  // std::from_chars accepts a minus sign but no plus sign, so the plus is removed first.
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  if (Text.empty()) return std::nullopt;
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The error code catches values outside 32 bits, such as 3000000000, and the end pointer catches
  // trailing text, as in "12px".
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  return Value;
}

int32_t SkinInteger(std::string_view Text, int32_t Default) { return ParseSkinInteger(Text).value_or(Default); }

bool SkinBoolean(std::string_view Text, bool Default) {
  if (Text.empty()) return Default;
  // Only the exact text "0" is false; "false" and " 0" both count as true.
  return Text != "0";
}

TRGB SkinColour(std::string_view Text) {
  // Guarantees that front() has a character to read. "#12345" passes here but is rejected by the
  // exact length test below, while "#FF8000" and "FF8000" both give 255, 128, 0.
  if (Text.size() <= 5) return {};
  if (Text.front() == '#') Text.remove_prefix(1);
  if (Text.size() != 6) return {};
  uint8_t Bytes[3];
  for (int I = 0; I < 3; ++I) {
    const int Hi = HexDigit(Text[size_t(I) * 2]), Lo = HexDigit(Text[size_t(I) * 2 + 1]);
    if (Hi < 0 || Lo < 0) return {};
    Bytes[I] = uint8_t(Hi * 16 + Lo);
  }
  return TRGB{Bytes[0], Bytes[1], Bytes[2]};
}

TSpriteRect SkinSpriteRect(std::string_view Text) {
  const auto V = ParseIntegerList<4>(Text);
  if (!V) return {};
  return TSpriteRect{int16_t((*V)[0]), int16_t((*V)[1]), int16_t((*V)[2]), int16_t((*V)[3])};
}

TPlacement SkinPlacement(std::string_view Text) {
  const auto V = ParseIntegerList<4>(Text);
  if (!V) return {};
  return TPlacement{(*V)[0], (*V)[1], (*V)[2], (*V)[3]};
}

TColorShift SkinShift(std::string_view Text) {
  const auto V = ParseIntegerList<3>(Text);
  if (!V) return {};
  // Clamping has to come before the narrowing: 200 becomes 127, where a bare cast would give -56.
  auto Clamp = [](int32_t A) { return int8_t(std::clamp<int32_t>(A, -128, 127)); };
  return TColorShift{Clamp((*V)[0]), Clamp((*V)[1]), Clamp((*V)[2])};
}

// A code that names neither side of an axis leaves both of its bits clear, and AnchoredPlacement
// then scales the centre on that axis: "LRCT" gives only akTop. Unknown codes, and label codes
// where they are not accepted, fall back to top left.
TAnchors AnchorsOf(std::string_view AlignCode, bool AcceptsLabelCodes) {
  struct TCode {
    std::string_view Code;
    TAnchors Anchors;
    bool LabelsOnly;
  };
  static constexpr TCode Codes[] = {
      {"RT", akTop | akRight, false},
      {"LB", akLeft | akBottom, false},
      {"RB", akRight | akBottom, false},
      {"LRCT", akTop, false},
      {"LRCB", akBottom, false},
      {"TBCL", akLeft, false},
      {"TBCR", akRight, false},
      {"C", 0, false},
      {"LRT", akLeft | akRight | akTop, true},
      {"LRB", akLeft | akRight | akBottom, true},
      {"LTB", akLeft | akTop | akBottom, true},
      {"RTB", akRight | akTop | akBottom, true},
      {"LRTB", akLeft | akTop | akRight | akBottom, true},
  };
  const std::string Code = UpperCase(AlignCode);
  for (const TCode& C : Codes)
    if (C.Code == Code && (AcceptsLabelCodes || !C.LabelsOnly)) return C.Anchors;
  return akLeft | akTop;
}

const std::vector<std::string_view>& SkinActionNames() {
  static const std::vector<std::string_view> Names = {
      "Exit", "About", "Preferences", "SkinBrowser", "DigitalZoom", "ColorControls", "JumpTo", "JumpToFile",
      "Minimize", "MaximizeMain", "OpenFile", "OpenURL", "RadioManager", "Close", "Play", "Pause", "Stop",
      "Next", "Prev", "ToggleMain", "TogglePlaylist", "ToggleEqualizer", "ToggleVideo", "Mute", "IMute",
      "VolumeUp", "VolumeDown", "SeekFwd", "SeekBack", "Shuffle", "Repeat", "Fullscreen", "Zoom50", "Zoom100",
      "Zoom200", "ToggleVideoBorder", "AspectOriginal", "AspectStretched", "Aspect43", "Aspect169", "PlayRate50",
      "PlayRate75", "PlayRate100", "PlayRate125", "PlayRate150", "PlayRate175", "PlayRate200", "Snapshot",
      "SnapshotCB", "ClosePlaylist", "MaximizePlaylist", "PlayFocusedFile", "AddFolder", "AddFiles",
      "RemoveSelectedFiles", "RemoveUnselectedFiles", "RemoveDeadFiles", "RemoveDuplicatedFiles",
      "SelectAllFiles", "DeselectAllFiles", "InvertSelectionFiles", "SelectDuplicatedFiles", "ReverseFiles",
      "RandomizeFiles", "SortFilesByName", "SortFilesByPath", "SortFilesBySize", "SortFilesByDate",
      "SortFilesByLength", "NewList", "LoadList", "SaveList", "ScrollUp", "ScrollDown", "FileProperties",
      "CloseEqualizer", "EQ", "EQPresets", "OpenSubtitles", "CloseSubtitles", "AddURL"};
  return Names;
}

std::string_view ActionHandler(std::string_view Action) {
  for (std::string_view Name : SkinActionNames())
    if (SameTextIgnoringCase(Name, Action)) return Name;
  return {};
}

bool InitialChecked(std::string_view Action, const TPlayerFlags& Flags) {
  const std::string A = LowerCase(Action);
  if (A == "eq") return Flags.EqualizerEnabled;
  if (A == "mute") return Flags.Muted;
  if (A == "imute") return !Flags.Muted;
  if (A == "shuffle") return Flags.Shuffle;
  if (A == "repeat") return Flags.Repeat;
  if (A == "playlist") return Flags.PlaylistVisible;
  if (A == "equalizer") return Flags.EqualizerVisible;
  if (A == "fullscreen") return Flags.FullScreen;
  return false;
}

// 0 means that the action has no dynamic submenu.
int DynamicSubmenuKind(std::string_view Action) {
  const std::string A = LowerCase(Action);
  if (A == "skins") return 10;
  if (A == "dsfilters") return 11;
  if (A == "videofilters") return 12;
  if (A == "colors") return 13;
  if (A == "audiostreams") return 14;
  if (A == "changeres") return 16;
  return 0;
}

std::string_view SkinWindowName(TSkinWindowId Id) {
  static constexpr std::string_view Names[] = {"main", "playlist", "equalizer", "fullscreen"};
  // The enumerator is the index and is not range-checked, so the table must keep the order of
  // TSkinWindowId.
  return Names[size_t(Id)];
}

// Searches through SkinWindowName, so both directions share one table. Only the input is lowered,
// which means that the names in the table must stay lower case.
std::optional<TSkinWindowId> SkinWindowFromName(std::string_view Name) {
  const std::string Lower = LowerCase(Name);
  for (size_t I = 0; I < SkinWindowCount; ++I)
    if (SkinWindowName(TSkinWindowId(I)) == Lower) return TSkinWindowId(I);
  return std::nullopt;
}

std::string_view SkinControlKindName(TSkinControlKind Kind) {
  static constexpr std::string_view Names[] = {
      "button", "volume slider", "seek slider", "equalizer slider", "tiled seek slider", "time display",
      "duration display", "playlist length display", "title label", "info label", "static label",
      "playback state", "volume state", "audio mode state", "equalizer display", "visual"};
  // This table too is indexed by the enumerator, so a new kind needs its name at the same
  // position.
  return Names[size_t(Kind)];
}

// The comparison is exact, case included. The pointer refers into Menus and must not be kept
// across changes to that list.
const TSkinMenu* TSkinDescription::FindMenu(std::string_view Id) const {
  for (const TSkinMenu& M : Menus)
    if (M.Id == Id) return &M;
  return nullptr;
}

namespace {

// Skin values may be anywhere in the 32-bit range; placements are computed
// wide and clamped to a range no sum of two can overflow.
constexpr int64_t FarPlacement = int64_t(1) << 30;
int ClampPlacement(int64_t V) { return int(std::clamp(V, -FarPlacement, FarPlacement)); }

}  // namespace

// Each axis is handled alone. Take a design size of 200, a current size of 300, and an element at
// 150 of size 20. Anchored near it stays at 150; anchored far it moves to 250; anchored to both it
// grows to 120. With neither, its centre 160 scales to 240, which puts it at 230.
TPlacement AnchoredPlacement(const TPlacement& D, TAnchors Anchors, int DesignW, int DesignH, int W, int H) {
  auto Axis = [](int Pos, int Size, bool ToNear, bool ToFar, int Design, int Now, int& OutPos, int& OutSize) {
    // These values stand when only the near side is anchored, and also when a centred axis has no
    // positive design size to divide by.
    OutPos = ClampPlacement(Pos);
    OutSize = ClampPlacement(Size);
    if (ToNear && ToFar) OutSize = ClampPlacement(int64_t(Size) + Now - Design);
    else if (ToFar) OutPos = ClampPlacement(int64_t(Pos) + Now - Design);
    else if (!ToNear && Design > 0) OutPos = ClampPlacement(std::llrint((Pos + Size / 2.0) * Now / Design - Size / 2.0));
  };
  TPlacement P;
  Axis(D.X, D.W, Anchors & akLeft, Anchors & akRight, DesignW, W, P.X, P.W);
  Axis(D.Y, D.H, Anchors & akTop, Anchors & akBottom, DesignH, H, P.Y, P.H);
  return P;
}

}  // namespace qx
