#pragma once
// The key editor of the preferences: one list of bindings (Action, Key) with
// the action chooser, the field that takes a key combination, and Add, Set,
// Remove. The Keyboard page edits the window keys with it, the Global
// Hotkeys page the keys grabbed from the whole desktop.

#include <QWidget>
#include <vector>

#include "UKeys.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace qx {

class TQXHotKey;

// The editor's modifier bits (those of TQXHotKey) and the key tables' bits.
uint8_t HotKeyShiftFromModifiers(uint8_t Modifiers);
uint8_t ModifiersFromHotKeyShift(uint8_t Shift);

class TKeyEditorPage : public QWidget {
 public:
  // Active, when given, says per binding whether it works (a global key
  // another program holds does not); such rows say so in a third column.
  TKeyEditorPage(const std::vector<TKeyBinding>& Bindings, const std::vector<bool>* Active, QWidget* Parent);

  // The rows in list order. Bindings of actions the chooser does not offer
  // (a hand-edited file) are kept as they were.
  std::vector<TKeyBinding> Bindings() const;

 private:
  void AddRow(TAction Action, int Key, uint8_t Shift, const QString& Status);
  void RowSelected();
  void AddClicked();
  void SetClicked();
  // Another row than Except with the key text shown in the key field; the
  // user is told, and true returned.
  bool KeyInUse(const QTreeWidgetItem* Except);
  bool HaveKeyAndAction() const;

  QTreeWidget* FList;
  QComboBox* FActions;
  TQXHotKey* FKey;
};

}  // namespace qx
