/*
 * Reads hot key entries from the settings file into two tables, one for the window and one for
 * global keys, looks pressed keys up in them and writes them back. Stored texts pass through
 * MakeBinding, which drops entries it cannot use. Global keys are also offered to FGrabber, and
 * FGrabbed keeps the outcome at the same index as the binding in FGlobalKeys, so both vectors must
 * grow and be cleared together. The tables hold virtual-key codes; two functions translate between
 * these and X key symbols.
 */
#include "UKeys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <pugixml.hpp>

#include "QXConfig.h"
#include "QXSettings.h"
#include "QXXMLReader.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

struct TKeyName {
  uint16_t VirtualKey;
  uint32_t Keysym;
};

// Virtual-key codes of the settings file and the X key symbols of the same
// keys on an unshifted layout. Letters, digits, F-keys and the number pad
// are ranges (below).
constexpr TKeyName KeyTable[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0D, XK_Return}, {0x13, XK_Pause}, {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape}, {0x20, XK_space}, {0x21, XK_Prior}, {0x22, XK_Next}, {0x23, XK_End}, {0x24, XK_Home},
    {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down}, {0x2C, XK_Print}, {0x2D, XK_Insert},
    {0x2E, XK_Delete}, {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume}, {0xB0, XF86XK_AudioNext}, {0xB1, XF86XK_AudioPrev},
    {0xB2, XF86XK_AudioStop}, {0xB3, XF86XK_AudioPlay}, {0xBA, XK_semicolon}, {0xBB, XK_equal},
    {0xBC, XK_comma}, {0xBD, XK_minus}, {0xBE, XK_period}, {0xBF, XK_slash}, {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe}};

// A run of keys whose codes and symbols both rise by one, so the offset from the first key serves
// both directions. LastKey belongs to the run.
struct TKeyRange {
  uint16_t FirstKey;
  uint16_t LastKey;
  uint32_t FirstKeysym;
};

// Letters start at the lower case symbol, which is why KeysymToVirtualKey folds capitals first.
// Code 0x74 lies 4 past 0x70 and so gives XK_F1 + 4, which is XK_F5; the last run ends at F24.
constexpr TKeyRange KeyRanges[] = {
    {0x30, 0x39, XK_0}, {0x41, 0x5A, XK_a}, {0x60, 0x69, XK_KP_0}, {0x70, 0x87, XK_F1}};

// Blanks around the number are accepted.
bool ParseNumber(std::string_view Text, int& Value) { return TryStrToInt(TrimView(Text), Value); }

// The binding of stored attribute texts, when they are numbers and name an action.
std::optional<TKeyBinding> MakeBinding(std::string_view Action, std::string_view Key, std::string_view Shift) {
  int shift = 0;
  int key = 0;
  if (!ParseNumber(Shift, shift)) return std::nullopt;
  const std::optional<TAction> action = ResolveKeyAction(Action);
  // The range check has to come before the cast to 16 bits: 65601 would otherwise wrap to 65 and
  // bind the A key. The shift value needs no such check, as ModifiersFromStored looks at its
  // lowest three bits only.
  if (!ParseNumber(Key, key) || key < 0 || key > 0xFFFF || !action) return std::nullopt;
  return TKeyBinding{*action, static_cast<uint16_t>(key), ModifiersFromStored(shift)};
}

// The first match in table order wins, so a duplicate further down is reached only when Active
// hides the earlier one. Modifiers must be equal, not just contained: Ctrl+Shift+P does not
// trigger a binding for Ctrl+P. Active, when given, needs one element for each row of Table; null
// lets all rows count.
std::optional<TAction> FindBinding(const std::vector<TKeyBinding>& Table, uint16_t Key, uint8_t Modifiers,
                                   const std::vector<bool>* Active) {
  for (size_t i = 0; i < Table.size(); ++i)
    if (Table[i].Key == Key && Table[i].Modifiers == Modifiers && (!Active || (*Active)[i])) return Table[i].Action;
  return std::nullopt;
}

// Gives the name an action gets in the saved file. PlayFocusedFile becomes PlaySelected this way;
// an action outside BindableActions falls back to ActionName.
std::string_view FileNameOf(TAction Action) {
  for (const TBindableAction& bindable : BindableActions())
    if (bindable.Action == Action) return bindable.KeyTableName;
  return ActionName(Action);
}

// LoadKeysFromXML takes a hotkey only as an empty tag, so the element must get no children. The
// global attribute is left out for window keys, and a missing one reads back as a window key.
void AppendBinding(pugi::xml_node Preset, const TKeyBinding& Binding, bool Global) {
  pugi::xml_node node = Preset.append_child("hotkey");
  // pugixml expects a terminated string, which a string_view does not promise, so the name is
  // copied first. The temporary lives until the attribute has stored its own copy.
  node.append_attribute("action") = std::string(FileNameOf(Binding.Action)).c_str();
  node.append_attribute("key") = Binding.Key;
  node.append_attribute("shift") = StoredFromModifiers(Binding.Modifiers);
  if (Global) node.append_attribute("global") = "true";
}

}  // namespace

// Stored bit 1 is Ctrl, 2 is Shift and 4 is Alt, so 5 gives Ctrl and Alt. Mapping each bit by
// itself keeps the file format independent of the values of KeyCtrl, KeyShift and KeyAlt. Other
// bits are lost: 9 reads as Ctrl alone and is saved as 1.
uint8_t ModifiersFromStored(int Stored) {
  return static_cast<uint8_t>((Stored & 1 ? KeyCtrl : 0) | (Stored & 2 ? KeyShift : 0) | (Stored & 4 ? KeyAlt : 0));
}

int StoredFromModifiers(uint8_t Modifiers) {
  return (Modifiers & KeyCtrl ? 1 : 0) | (Modifiers & KeyShift ? 2 : 0) | (Modifiers & KeyAlt ? 4 : 0);
}

// Code 0x43 lies 2 past 0x41 and gives XK_a + 2, the symbol of c. A key found in neither table
// gives 0, which callers have to treat as no key.
uint32_t VirtualKeyToKeysym(uint16_t VirtualKey) {
  for (const TKeyRange& range : KeyRanges)
    if (VirtualKey >= range.FirstKey && VirtualKey <= range.LastKey)
      return range.FirstKeysym + (VirtualKey - range.FirstKey);
  for (const TKeyName& name : KeyTable)
    if (name.VirtualKey == VirtualKey) return name.Keysym;
  return 0;
}

// Expects the symbol of the unshifted key, with capital letters as the exception: XK_C is folded
// to XK_c and gives 0x41 + 2 = 0x43, while XK_exclam matches nothing and gives 0.
uint16_t KeysymToVirtualKey(uint32_t Keysym) {
  if (Keysym >= XK_A && Keysym <= XK_Z) Keysym += XK_a - XK_A;
  for (const TKeyRange& range : KeyRanges)
    if (Keysym >= range.FirstKeysym && Keysym <= range.FirstKeysym + (range.LastKey - range.FirstKey))
      return static_cast<uint16_t>(range.FirstKey + (Keysym - range.FirstKeysym));
  for (const TKeyName& name : KeyTable)
    if (name.Keysym == Keysym) return name.VirtualKey;
  return 0;
}

// Each row holds a readable text, the name for the settings file and the action. SaveKeys writes
// the name, so it must be one that ResolveKeyAction understands, or the binding is dropped at the
// next load. The table is built on the first call and shared from then on.
const std::vector<TBindableAction>& BindableActions() {
  static const std::vector<TBindableAction> Table = {
      {"General: Exit", "Exit", TAction::Exit},
      {"UI: About", "About", TAction::About},
      {"UI: Preferences", "Preferences", TAction::Preferences},
      {"UI: Skin Browser", "SkinBrowser", TAction::SkinBrowser},
      {"UI: Color Controls", "ColorControls", TAction::ColorControls},
      {"UI: Digital Zoom", "DigitalZoom", TAction::DigitalZoom},
      {"UI: Jump To...", "JumpTo", TAction::JumpTo},
      {"UI: Maximize Main", "MaximizeMain", TAction::MaximizeMain},
      {"UI: Maximize Playlist", "MaximizePlaylist", TAction::MaximizePlaylist},
      {"UI: Playlist", "TogglePlaylist", TAction::TogglePlaylist},
      {"UI: Equalizer", "ToggleEqualizer", TAction::ToggleEqualizer},
      {"Equalizer: EQ Presets", "EQPresets", TAction::EQPresets},
      {"Playlist: File Properties", "FileProperties", TAction::FileProperties},
      {"Playlist: Jump To File...", "JumpToFile", TAction::JumpToFile},
      {"Playlist: Add Folder", "AddFolder", TAction::AddFolder},
      {"Playlist: Add Files", "AddFiles", TAction::AddFiles},
      {"Playlist: Remove Selected Files", "RemoveSelectedFiles", TAction::RemoveSelectedFiles},
      {"Playback: Open Media", "OpenFile", TAction::OpenFile},
      {"Playback: Open URL", "OpenURL", TAction::OpenURL},
      {"Playback: Close Media", "Close", TAction::Close},
      {"Playback: Play", "Play", TAction::Play},
      {"Playback: Pause", "Pause", TAction::Pause},
      {"Playback: Stop", "Stop", TAction::Stop},
      {"Playback: Next Media", "Next", TAction::Next},
      {"Playback: Previous Media", "Prev", TAction::Prev},
      {"Playback: Play focused media", "PlaySelected", TAction::PlayFocusedFile},
      {"Playback: Mute", "Mute", TAction::Mute},
      {"Playback: Shuffle", "Shuffle", TAction::Shuffle},
      {"Playback: Volume Up", "VolumeUp", TAction::VolumeUp},
      {"Playback: Volume Down", "VolumeDown", TAction::VolumeDown},
      {"Playback: Seek Fwd", "SeekFwd", TAction::SeekFwd},
      {"Playback: Seek Back", "SeekBack", TAction::SeekBack},
      {"Playback: Repeat", "Repeat", TAction::Repeat},
      {"Playback: Fullscreen", "Fullscreen", TAction::Fullscreen},
      {"Playback: Zoom 50%", "Zoom50", TAction::Zoom50},
      {"Playback: Zoom 100%", "Zoom100", TAction::Zoom100},
      {"Playback: Zoom 200%", "Zoom200", TAction::Zoom200},
      {"Playback: Toggle Video Border", "ToggleVideoBorder", TAction::ToggleVideoBorder},
      {"Playback: Aspect Ratio (Original)", "AspectOriginal", TAction::AspectOriginal},
      {"Playback: Aspect Ratio (Stretched)", "AspectStretched", TAction::AspectStretched},
      {"Playback: Aspect Ratio (4:3)", "Aspect43", TAction::Aspect43},
      {"Playback: Aspect Ratio (16:9)", "Aspect169", TAction::Aspect169},
      {"Playback: Rate (50%)", "PlayRate50", TAction::PlayRate50},
      {"Playback: Rate (75%)", "PlayRate75", TAction::PlayRate75},
      {"Playback: Rate (100%)", "PlayRate100", TAction::PlayRate100},
      {"Playback: Rate (125%)", "PlayRate125", TAction::PlayRate125},
      {"Playback: Rate (150%)", "PlayRate150", TAction::PlayRate150},
      {"Playback: Rate (175%)", "PlayRate175", TAction::PlayRate175},
      {"Playback: Rate (200%)", "PlayRate200", TAction::PlayRate200},
      {"Subtitles: Open", "OpenSubtitles", TAction::OpenSubtitles},
      {"Subtitles: Close", "CloseSubtitles", TAction::CloseSubtitles}};
  return Table;
}

// PlaySelected is caught before the general lookup, in any letter case; this undoes the renaming
// that FileNameOf does on saving.
std::optional<TAction> ResolveKeyAction(std::string_view Name) {
  if (LowerCase(Name) == "playselected") return TAction::PlayFocusedFile;
  return FindAction(Name);
}

// Appends the keys found inside the element named Preset, in any letter case; bindings already in
// the tables stay. True means that the end tag of the preset was reached. A missing preset, one
// written as a single empty tag or a file cut short gives false, and keys read up to that point
// remain in the tables.
bool TKeys::LoadKeysFromXML(const std::string& FileName, std::string_view Preset) {
  DebugLog("Function: LoadKeysFromXML (" + FileName + ")");
  const std::unique_ptr<TQXXMLReader> reader = TQXXMLReader::FromFile(FileName);
  if (reader->OpenFailed()) {
    DebugLog("* WARNING * File Not Found!");
    return false;
  }
  const std::string preset = LowerCase(Preset);
  bool inPreset = false;
  bool ended = false;
  // Testing ended before Next stops the reading at the preset's end tag, so presets further down
  // add no keys.
  while (!ended && reader->Next()) {
    const std::string name = LowerCase(reader->Name());
    if (reader->Kind() == TXMLTokenKind::StartTag && name == preset) inPreset = true;
    ended = reader->Kind() == TXMLTokenKind::EndTag && inPreset && name == preset;
    if (!inPreset || reader->Kind() != TXMLTokenKind::EmptyTag || name != "hotkey" ||
        reader->Attributes().empty())
      continue;
    const std::string action = reader->AttributeNoCase("action");
    const std::string key = reader->AttributeNoCase("key");
    const std::string shift = reader->AttributeNoCase("shift");
    if (LowerCase(reader->AttributeNoCase("global")) == "true")
      AddGlobalKey(action, key, shift);
    else
      AddKey(action, key, shift);
  }
  DebugLog("Function: LoadKeysFromXML... Success!");
  return ended;
}

// An entry whose shift is not a number is dropped before it is logged; one with a bad key or an
// unknown action is logged and then dropped by MakeBinding.
void TKeys::AddKey(std::string_view Action, std::string_view Key, std::string_view Shift) {
  int shift = 0;
  if (!ParseNumber(Shift, shift)) return;
  DebugLog("Procedure AddKey (" + std::string(Action) + ", " + std::string(Key) + ", " + std::string(Shift) + ")");
  if (const std::optional<TKeyBinding> binding = MakeBinding(Action, Key, Shift)) FWindowKeys.push_back(*binding);
}

void TKeys::AddGlobalKey(std::string_view Action, std::string_view Key, std::string_view Shift) {
  const std::optional<TKeyBinding> binding = MakeBinding(Action, Key, Shift);
  if (!binding) return;
  FGlobalKeys.push_back(*binding);
  // A key another program holds stays in the table (and in the saved file)
  // without effect.
  const bool grabbed = FGrabber && FGrabber->Grab(binding->Key, binding->Modifiers);
  if (!grabbed)
    DebugLog("* WARNING * Global hot key " + std::string(Action) + " (" + std::string(Key) + ", " +
             std::string(Shift) + ") is taken by another program");
  // A failed grab is recorded too, or the flags would slip against FGlobalKeys and later keys
  // would be judged by the wrong one.
  FGrabbed.push_back(grabbed);
}

// Releases only what was really grabbed, which needs the bindings and their flags, so the vectors
// are emptied last.
void TKeys::ClearGlobalKeys() {
  for (size_t i = 0; i < FGlobalKeys.size(); ++i)
    if (FGrabbed[i] && FGrabber) FGrabber->Ungrab(FGlobalKeys[i].Key, FGlobalKeys[i].Modifiers);
  FGlobalKeys.clear();
  FGrabbed.clear();
}

// Empty tables mean the keys were never read: the stored preset is kept. A
// table of global keys alone is saved, or they would be lost at exit.
void TKeys::SaveKeys(TQXConfig& Store) const {
  if (FWindowKeys.empty() && FGlobalKeys.empty()) return;
  Store.Clear(keys::HotKeysDefault);
  pugi::xml_node preset = Store.FindNode(keys::HotKeysDefault, true);
  // Window keys and global keys are each written in table order. Loading appends them in the same
  // order, so the same duplicate wins after a restart.
  for (const TKeyBinding& binding : FWindowKeys) AppendBinding(preset, binding, false);
  for (const TKeyBinding& binding : FGlobalKeys) AppendBinding(preset, binding, true);
  // The nodes are edited directly, so the store has to be told of the change.
  Store.MarkModified();
}

std::optional<TAction> TKeys::FindWindowKey(uint16_t Key, uint8_t Modifiers) const {
  return FindBinding(FWindowKeys, Key, Modifiers, nullptr);
}

// Bindings whose grab failed are skipped, so they stay without effect although they are in the
// table.
std::optional<TAction> TKeys::FindGlobalKey(uint16_t Key, uint8_t Modifiers) const {
  return FindBinding(FGlobalKeys, Key, Modifiers, &FGrabbed);
}

}  // namespace qx
