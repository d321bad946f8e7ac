#pragma once
// Key combinations as the settings file keeps them (Windows virtual-key
// codes with Ctrl, Shift and Alt) and as the dialogs show them ("Ctrl+F5"),
// and the one-line field in which the user presses a combination.

#include <QLineEdit>
#include <cstdint>
#include <string>
#include <string_view>

#include "QXControls.h"

namespace qx {

// "Ctrl+", "Shift+", "Alt+" (those held, in that order) and the key's name;
// empty for a modifier alone or code 0. Shift uses ssShift, ssCtrl, ssAlt.
std::string KeyName(int Key, uint8_t Shift);
// The inverse; Ok is false for an empty key part. An unknown name gives key 0.
struct TParsedKey {
  int Key = 0;
  uint8_t Shift = 0;
  bool Ok = false;
};
TParsedKey ParseKeyName(std::string_view Text);
// The virtual-key code of a Qt key (Keypad set for keys of the number pad);
// 0 for keys without one.
int VirtualKeyFromQt(int QtKey, bool Keypad);

// A read-only field showing the combination last pressed in it. Backspace
// on a field that shows "Backspace" empties it; modifiers alone change
// nothing.
class TQXHotKey : public QLineEdit {
 public:
  explicit TQXHotKey(QWidget* Parent = nullptr);
  int Key() const { return FKey; }
  uint8_t Shift() const { return FShift; }
  // Shows a combination (and keeps it for Key and Shift).
  void SetHotKey(int Key, uint8_t Shift);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  int FKey = 0;
  uint8_t FShift = 0;
};

}  // namespace qx
