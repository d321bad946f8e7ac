/*
 * Translates key combinations between three forms: Qt key events, Windows virtual-key codes with a
 * modifier mask, and the text shown to the user. A key press in the field passes through
 * VirtualKeyFromQt to a code, then SetHotKey stores it and KeyName turns it into the displayed
 * text. ParseKeyName goes the other way, stripping the modifiers and looking up what is left. One
 * table of named keys serves both directions, and codes without a name are written as "#" and the
 * number, so they can be read back.
 */
#include "QXHotKey.h"

#include <QKeyEvent>
#include <array>
#include <utility>

#include "UFunctions.h"

namespace qx {

namespace {

struct TKeyNameEntry {
  int Key;
  std::string_view Name;
};

constexpr std::array<TKeyNameEntry, 24> NamedKeys{{
    {8, "Backspace"},  {9, "Tab"},       {13, "Enter"},       {19, "Pause"},         {20, "Caps Lock"},
    {27, "Esc"},       {32, "Space"},    {33, "Page Up"},     {34, "Page Down"},     {35, "End"},
    {36, "Home"},      {37, "Left"},     {38, "Up"},          {39, "Right"},         {40, "Down"},
    {45, "Ins"},       {46, "Del"},      {106, "*"},          {107, "+"},            {109, "-"},
    {110, "."},        {111, "/"},       {144, "Num Lock"},   {145, "Scroll Lock"},
}};

constexpr int VkShift = 16, VkControl = 17, VkAlt = 18;

// The name alone; empty for a key without one.
std::string BareKeyName(int Key) {
  // KeyName passes this empty result on, so a modifier alone has no text even when the mask is
  // set.
  if (Key == 0 || Key == VkShift || Key == VkControl || Key == VkAlt) return {};
  for (const auto& Entry : NamedKeys)
    if (Entry.Key == Key) return std::string(Entry.Name);
  // The ten digits of the number pad: 101 gives "Num 5". The pad's operators, 106 to 111, lie just
  // above and come from the table.
  if (Key >= 96 && Key <= 105) return "Num " + std::to_string(Key - 96);
  // F1 to F24: 116 - 111 = 5 gives "F5".
  if (Key >= 112 && Key <= 135) return "F" + std::to_string(Key - 111);
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, char(Key));
  return "#" + std::to_string(Key);
}

// The code of a key name; 0 when no key has it.
int KeyOfName(std::string_view Name) {
  // Reads the "#186" form that BareKeyName writes for unnamed codes. A lone "#" has no digits and
  // ends as 0 below.
  if (Name.size() > 1 && Name[0] == '#') {
    int Value = 0;
    for (const char C : Name.substr(1)) {
      // The size is tested before the multiplication, so Value stays near one million at most and
      // can't overflow on a long run of digits.
      if (C < '0' || C > '9' || Value > 100000) return 0;
      Value = Value * 10 + (C - '0');
    }
    return Value;
  }
  for (const auto& Entry : NamedKeys)
    if (Entry.Name == Name) return Entry.Key;
  // Compares against the generated names, so "Num 5" and "F5" are spelled in BareKeyName alone.
  // Codes 106 to 111 are skipped because the table has already covered them.
  for (int Key = 96; Key <= 135; ++Key)
    if ((Key <= 105 || Key >= 112) && BareKeyName(Key) == Name) return Key;
  // Capital letters only: "a" gives 0.
  if (Name.size() == 1 && ((Name[0] >= '0' && Name[0] <= '9') || (Name[0] >= 'A' && Name[0] <= 'Z'))) return Name[0];
  return 0;
}

// Removes the first occurrence of Part; whether there was one.
bool TakePart(std::string& Text, std::string_view Part) {
  const size_t At = Text.find(Part);
  if (At == std::string::npos) return false;
  Text.erase(At, Part.size());
  return true;
}

// Keys of a US layout whose shifted symbol Qt reports instead of the key.
constexpr std::array<std::pair<char, int>, 32> SymbolKeys{{
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'}, {'*', '8'},
    {'(', '9'}, {')', '0'}, {';', 186}, {':', 186}, {'=', 187}, {'+', 187}, {',', 188}, {'<', 188},
    {'-', 189}, {'_', 189}, {'.', 190}, {'>', 190}, {'/', 191}, {'?', 191}, {'`', 192}, {'~', 192},
    {'[', 219}, {'{', 219}, {'\\', 220}, {'|', 220}, {']', 221}, {'}', 221}, {'\'', 222}, {'"', 222},
}};

}  // namespace

std::string KeyName(int Key, uint8_t Shift) {
  const std::string Name = BareKeyName(Key);
  if (Name.empty()) return {};
  std::string Text;
  if (Shift & ssCtrl) Text += "Ctrl+";
  if (Shift & ssShift) Text += "Shift+";
  if (Shift & ssAlt) Text += "Alt+";
  return std::string(TrimView(Text + Name));
}

// Modifiers may stand in any order, since each is cut out wherever it is found. "Shift+Ctrl+F5"
// leaves "F5", which is 116 with both bits set; "Ctrl++" leaves "+", the keypad plus, 107.
TParsedKey ParseKeyName(std::string_view Text) {
  std::string Rest(Text);
  TParsedKey Result;
  if (TakePart(Rest, "Ctrl+")) Result.Shift |= ssCtrl;
  if (TakePart(Rest, "Alt+")) Result.Shift |= ssAlt;
  if (TakePart(Rest, "Shift+")) Result.Shift |= ssShift;
  // The modifiers found so far stay in Shift although Ok is false.
  if (Rest.empty()) return Result;
  Result.Key = KeyOfName(Rest);
  Result.Ok = true;
  return Result;
}

int VirtualKeyFromQt(int QtKey, bool Keypad) {
  // The pad must come first because Qt uses one code for both places: Key_5 is 101 here but 53
  // below. Pad keys not listed, such as Enter or the arrows, fall through to the general mapping.
  if (Keypad) {
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return 96 + (QtKey - Qt::Key_0);
    switch (QtKey) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Period:
      case Qt::Key_Comma: return 110;
      case Qt::Key_Slash: return 111;
      default: break;
    }
  }
  // For digits and capital letters Qt's codes, the ASCII codes and the virtual-key codes are the
  // same numbers.
  if ((QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) || (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)) return QtKey;
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return 112 + (QtKey - Qt::Key_F1);
  switch (QtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return VkShift;
    case Qt::Key_Control: return VkControl;
    case Qt::Key_Alt: return VkAlt;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: break;
  }
  // Shift changes the key Qt reports: Shift+5 arrives as "%" and is mapped back to 53, so the
  // combination reads "Shift+5".
  for (const auto& [Symbol, Key] : SymbolKeys)
    if (QtKey == Symbol) return Key;
  return 0;
}

TQXHotKey::TQXHotKey(QWidget* Parent) : QLineEdit(Parent) { setReadOnly(true); }

void TQXHotKey::SetHotKey(int Key, uint8_t Shift) {
  FKey = Key;
  FShift = Shift;
  setText(QString::fromStdString(KeyName(Key, Shift)));
  setCursorPosition(int(text().size()));
}

// The base class isn't called, so a press never edits or moves within the text; it replaces the
// whole combination or leaves it alone.
void TQXHotKey::keyPressEvent(QKeyEvent* Event) {
  const int Key = VirtualKeyFromQt(Event->key(), Event->modifiers() & Qt::KeypadModifier);
  if (Key == 0 || Key == VkShift || Key == VkControl || Key == VkAlt) return;
  // Backspace can itself be chosen: the first press shows "Backspace", and the next one finds that
  // text and clears the field.
  if (Key == 8 && text() == QStringLiteral("Backspace")) {
    FKey = 0;
    FShift = 0;
    clear();
    return;
  }
  uint8_t Shift = 0;
  if (Event->modifiers() & Qt::ShiftModifier) Shift |= ssShift;
  if (Event->modifiers() & Qt::ControlModifier) Shift |= ssCtrl;
  if (Event->modifiers() & Qt::AltModifier) Shift |= ssAlt;
  SetHotKey(Key, Shift);
}

}  // namespace qx
