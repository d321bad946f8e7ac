#pragma once
// Key bindings: the window key table, which acts while one of the player's
// windows has the keyboard, and the global hot keys, grabbed from the X server
// so that they act from anywhere. Both come from a preset of the settings
// file, which keeps Windows virtual-key codes (its file format); the one table
// of VirtualKeyToKeysym maps them to X key symbols.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UActions.h"

namespace qx {

class TQXConfig;

// In-memory modifier bits (the stored ones differ: 1 Ctrl, 2 Shift, 4 Alt).
inline constexpr uint8_t KeyShift = 1 << 0;
inline constexpr uint8_t KeyAlt = 1 << 1;
inline constexpr uint8_t KeyCtrl = 1 << 2;

uint8_t ModifiersFromStored(int Stored);
int StoredFromModifiers(uint8_t Modifiers);

// The X key symbol of a virtual-key code, 0 when the table has none; and back
// (letters in either case give the letter's code).
uint32_t VirtualKeyToKeysym(uint16_t VirtualKey);
uint16_t KeysymToVirtualKey(uint32_t Keysym);

struct TKeyBinding {
  TAction Action;
  uint16_t Key = 0;       // virtual-key code
  uint8_t Modifiers = 0;  // in-memory bits
};

// The key-bindable actions: display name and the name written to the file.
struct TBindableAction {
  std::string_view DisplayName;
  std::string_view KeyTableName;
  TAction Action;
};
const std::vector<TBindableAction>& BindableActions();
// A key-table name or an action name (any case); "PlaySelected" is PLAYFOCUSEDFILE.
std::optional<TAction> ResolveKeyAction(std::string_view Name);

// Grabs global keys from the window system; Grab is false when another
// program holds the key already.
class IQXHotKeyGrabber {
 public:
  virtual ~IQXHotKeyGrabber() = default;
  virtual bool Grab(uint16_t VirtualKey, uint8_t Modifiers) = 0;
  virtual void Ungrab(uint16_t VirtualKey, uint8_t Modifiers) = 0;
};

class TKeys {
 public:
  explicit TKeys(IQXHotKeyGrabber* Grabber = nullptr) : FGrabber(Grabber) {}
  ~TKeys() { ClearGlobalKeys(); }
  TKeys(const TKeys&) = delete;
  TKeys& operator=(const TKeys&) = delete;

  // Reads the bindings of Preset; false when the file is missing or the
  // preset's end tag was not reached.
  bool LoadKeysFromXML(const std::string& FileName, std::string_view Preset);
  // One stored binding, from its attribute texts; bad numbers or an unknown
  // action skip it.
  void AddKey(std::string_view Action, std::string_view Key, std::string_view Shift);
  void AddGlobalKey(std::string_view Action, std::string_view Key, std::string_view Shift);
  void ClearKeys() { FWindowKeys.clear(); }
  // Releases every grab, then empties the table.
  void ClearGlobalKeys();
  // Writes the "default" preset; with both tables empty it stays untouched.
  void SaveKeys(TQXConfig& Store) const;

  const std::vector<TKeyBinding>& WindowKeys() const { return FWindowKeys; }
  const std::vector<TKeyBinding>& GlobalKeys() const { return FGlobalKeys; }
  bool GlobalKeyActive(size_t Index) const { return Index < FGrabbed.size() && FGrabbed[Index]; }

  // The action of the first window key with this key and these modifiers.
  std::optional<TAction> FindWindowKey(uint16_t Key, uint8_t Modifiers) const;
  // The action of the first grabbed global key with this key and modifiers.
  std::optional<TAction> FindGlobalKey(uint16_t Key, uint8_t Modifiers) const;

 private:
  IQXHotKeyGrabber* FGrabber;
  std::vector<TKeyBinding> FWindowKeys;
  std::vector<TKeyBinding> FGlobalKeys;
  std::vector<bool> FGrabbed;  // per global key: the grab succeeded
};

}  // namespace qx
