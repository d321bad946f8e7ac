/*
 * A key binding editor whose list rows are the working copy: each row holds its action, key and
 * shift state as data beside the visible texts. The constructor fills the rows, the buttons change
 * them, and Bindings() builds a new vector from them, so the caller's bindings stay untouched
 * until it asks for the result. Modifiers come in two bit layouts, one for bindings and one for
 * the hot key field, and are converted on the way in and out.
 */
#include "UPreferencesKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "QXHotKey.h"

namespace qx {

namespace {

enum TKeyRole { ActionRole = Qt::UserRole, KeyRole, ShiftRole };

// An action missing from the bindable list falls back to its plain name, so an existing binding to
// it still gets a readable row.
QString ActionCaption(TAction Action) {
  for (const TBindableAction& bindable : BindableActions())
    if (bindable.Action == Action) return QString::fromUtf8(bindable.DisplayName.data(), bindable.DisplayName.size());
  const std::string_view name = ActionName(Action);
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The action of the chooser's current display name.
TAction ChosenAction(const QComboBox& Actions) {
  // The chooser is sorted by name, so its index does not match the order of BindableActions() and
  // the text is looked up instead. The first action is the fallback, which needs a list that is
  // not empty.
  const std::string chosen = Actions.currentText().toStdString();
  for (const TBindableAction& bindable : BindableActions())
    if (bindable.DisplayName == chosen) return bindable.Action;
  return BindableActions().front().Action;
}

}  // namespace

// Each bit is mapped by itself, so Ctrl+Alt gives ssCtrl | ssAlt, and bits other than these three
// are dropped. ModifiersFromHotKeyShift is the inverse.
uint8_t HotKeyShiftFromModifiers(uint8_t Modifiers) {
  return static_cast<uint8_t>((Modifiers & KeyShift ? ssShift : 0) | (Modifiers & KeyCtrl ? ssCtrl : 0) |
                              (Modifiers & KeyAlt ? ssAlt : 0));
}

uint8_t ModifiersFromHotKeyShift(uint8_t Shift) {
  return static_cast<uint8_t>((Shift & ssShift ? KeyShift : 0) | (Shift & ssCtrl ? KeyCtrl : 0) |
                              (Shift & ssAlt ? KeyAlt : 0));
}

TKeyEditorPage::TKeyEditorPage(const std::vector<TKeyBinding>& Bindings, const std::vector<bool>* Active,
                               QWidget* Parent)
    : QWidget(Parent), FList(new QTreeWidget(this)), FActions(new QComboBox(this)), FKey(new TQXHotKey(this)) {
  auto* presets = new QComboBox(this);
  presets->addItem("Default");
  auto* addPreset = new QPushButton("+", this);
  auto* removePreset = new QPushButton("-", this);
  // One preset is all the settings file keeps.
  for (QPushButton* button : {addPreset, removePreset}) {
    button->setEnabled(false);
    button->setFixedWidth(28);
  }
  FList->setRootIsDecorated(false);
  FList->setHeaderLabels(Active ? QStringList{"Action", "Key", "Status"} : QStringList{"Action", "Key"});
  FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (size_t i = 0; i < Bindings.size(); ++i) {
    // Active runs parallel to Bindings. Null means there is no status to show, while an entry
    // missing from a shorter vector counts as not working.
    const bool works = !Active || (i < Active->size() && (*Active)[i]);
    AddRow(Bindings[i].Action, Bindings[i].Key, HotKeyShiftFromModifiers(Bindings[i].Modifiers),
           works ? QString() : "In use by another program");
  }
  // Sorts once and does not keep the list sorted, so rows added later stay at the end, where
  // AddClicked looks for them.
  FList->sortItems(0, Qt::AscendingOrder);
  QStringList names;
  for (const TBindableAction& bindable : BindableActions())
    names << QString::fromUtf8(bindable.DisplayName.data(), qsizetype(bindable.DisplayName.size()));
  names.sort();
  FActions->addItems(names);
  // Filling an empty chooser selects its first entry. Clearing that makes HaveKeyAndAction refuse
  // until an action is really picked.
  FActions->setCurrentIndex(-1);
  FKey->setPlaceholderText("Press the keys here");
  auto* add = new QPushButton("Add", this);
  auto* set = new QPushButton("Set", this);
  auto* remove = new QPushButton("Remove", this);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel("Preset:", this), 0, 0);
  layout->addWidget(presets, 0, 1, 1, 2);
  layout->addWidget(addPreset, 0, 3);
  layout->addWidget(removePreset, 0, 4);
  layout->addWidget(FList, 1, 0, 1, 5);
  layout->addWidget(new QLabel("Action:", this), 2, 0);
  layout->addWidget(FActions, 2, 1, 1, 4);
  layout->addWidget(new QLabel("Key:", this), 3, 0);
  layout->addWidget(FKey, 3, 1, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {add, set, remove}) buttons->addWidget(button);
  layout->addLayout(buttons, 4, 0, 1, 5);
  layout->setColumnStretch(1, 1);

  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { RowSelected(); });
  connect(add, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(set, &QPushButton::clicked, this, [this] { SetClicked(); });
  // With no current row this deletes null, which does nothing. Deleting an item also takes it out
  // of the tree.
  connect(remove, &QPushButton::clicked, this, [this] { delete FList->currentItem(); });
}

void TKeyEditorPage::AddRow(TAction Action, int Key, uint8_t Shift, const QString& Status) {
  auto* row = new QTreeWidgetItem(FList, {ActionCaption(Action), QString::fromStdString(KeyName(Key, Shift)), Status});
  row->setData(0, ActionRole, static_cast<int>(Action));
  row->setData(0, KeyRole, Key);
  row->setData(0, ShiftRole, Shift);
}

void TKeyEditorPage::RowSelected() {
  const QTreeWidgetItem* row = FList->currentItem();
  // Without a current row, as after removing the last one, the fields keep their contents.
  if (!row) return;
  FKey->SetHotKey(row->data(0, KeyRole).toInt(), static_cast<uint8_t>(row->data(0, ShiftRole).toInt()));
  // An action outside the chooser gives -1, so Add and Set then do nothing until another is
  // picked.
  FActions->setCurrentIndex(FActions->findText(row->text(0)));
}

bool TKeyEditorPage::HaveKeyAndAction() const { return !FKey->text().isEmpty() && FActions->currentIndex() >= 0; }

// Keys are compared by their shown text, so the rows and the hot key field must name a key in the
// same way. Except leaves out the row being edited, which may keep its own key; null checks all
// rows. The warning is shown here, so callers just return.
bool TKeyEditorPage::KeyInUse(const QTreeWidgetItem* Except) {
  for (int i = 0; i < FList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = FList->topLevelItem(i);
    if (row != Except && row->text(1) == FKey->text()) {
      QMessageBox::warning(this, "Oops...", "Key already in use!!");
      return true;
    }
  }
  return false;
}

void TKeyEditorPage::AddClicked() {
  if (!HaveKeyAndAction() || KeyInUse(nullptr)) return;
  AddRow(ChosenAction(*FActions), FKey->Key(), FKey->Shift(), QString());
  // The new row was appended, so it is the last one. Making it current also lets RowSelected load
  // the fields from it.
  QTreeWidgetItem* row = FList->topLevelItem(FList->topLevelItemCount() - 1);
  FList->setCurrentItem(row);
  FList->scrollToItem(row);
}

void TKeyEditorPage::SetClicked() {
  QTreeWidgetItem* row = FList->currentItem();
  if (!row || !HaveKeyAndAction() || KeyInUse(row)) return;
  const TAction action = ChosenAction(*FActions);
  row->setText(0, ActionCaption(action));
  row->setText(1, FKey->text());
  // The status belonged to the old key, and whether the new one is free is not known yet, so it is
  // cleared.
  row->setText(2, QString());
  row->setData(0, ActionRole, static_cast<int>(action));
  row->setData(0, KeyRole, FKey->Key());
  row->setData(0, ShiftRole, FKey->Shift());
}

// The result follows the order of the rows, not that of the bindings passed in, and one action may
// appear several times with different keys.
std::vector<TKeyBinding> TKeyEditorPage::Bindings() const {
  std::vector<TKeyBinding> bindings;
  for (int i = 0; i < FList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = FList->topLevelItem(i);
    bindings.push_back({static_cast<TAction>(row->data(0, ActionRole).toInt()),
                        static_cast<uint16_t>(row->data(0, KeyRole).toInt()),
                        ModifiersFromHotKeyShift(static_cast<uint8_t>(row->data(0, ShiftRole).toInt()))});
  }
  return bindings;
}

}  // namespace qx
