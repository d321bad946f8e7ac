/*
 * Shows the presets read from a file and passes the chosen one, as slider positions, to the OnLoad
 * callback. The Load button and activating a list item both end in LoadSelected(), while Cancel
 * closes without calling back.
 */
#include "UEQPresetsDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qx {

QPoint PlaceInWorkArea(QPoint Anchor, QSize Size, const QRect& Area) {
  const auto along = [](int Start, int Length, int AreaStart, int AreaLength) {
    // With an area from 0 to 1920, a 260 wide dialog at 1800 would end at 2060, so it moves to
    // 1660; one at -50 moves to 0.
    if (Start + Length > AreaStart + AreaLength) return AreaStart + AreaLength - Length;
    return std::max(Start, AreaStart);
  };
  return {along(Anchor.x(), Size.width(), Area.left(), Area.width()),
          along(Anchor.y(), Size.height(), Area.top(), Area.height())};
}

TfrmEQPresets::TfrmEQPresets(const std::string& FileName, QWidget* Parent) : QDialog(Parent) {
  setObjectName("frmEQPresets");
  setWindowTitle("EQ Presets");
  ReadEQPresets(FileName, FPresets);

  auto* pages = new QTabWidget(this);
  FList = new QListWidget(pages);
  FList->setObjectName("lstPresets");
  // LoadSelected() uses the row as an index into FPresets, so the list must keep that order and
  // stay unsorted.
  for (const std::string& name : EQPresetNames(FPresets)) FList->addItem(QString::fromStdString(name));
  pages->addTab(FList, "Load");

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* load = buttons->addButton("&Load", QDialogButtonBox::AcceptRole);
  load->setObjectName("btnLoad");
  load->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { LoadSelected(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FList, &QListWidget::itemActivated, this, [this] { LoadSelected(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  resize(260, 300);
}

void TfrmEQPresets::LoadSelected() {
  const int row = FList->currentRow();
  // The row is -1 when there is no current item, and a current item can also be unselected.
  if (row < 0 || !FList->currentItem()->isSelected()) return;
  if (OnLoad) OnLoad(EQPresetSliderPositions(FPresets[size_t(row)]));
  accept();
}

}  // namespace qx
