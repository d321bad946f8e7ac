/*
 * Shows which pins found no partner during a graph build. The constructor fills the combo box from
 * the log, and each change of choice goes through ShowEntry, which puts the text of
 * GraphLogEntryText in the box. The dialog keeps a reference to the log, so the log must outlive
 * it and its entries must keep their order.
 */
#include "UGraphLog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

QString GraphLogEntryText(const TQXGraphLogItem& Item) {
  QString text;
  for (size_t i = 0; i < Item.SubItems.size(); ++i)
    for (const std::string& line : MediaTypeDescription(Item.SubItems[i], i))
      text += QString::fromStdString(line) + "\n";
  return text;
}

TfrmGraphLog::TfrmGraphLog(const TQXGraphLog& Log, QWidget* Parent)
    : QDialog(Parent), FLog(Log), FPins(new QComboBox(this)), FDetails(new QPlainTextEdit(this)) {
  setWindowTitle("Warning");
  setMinimumSize(370, 400);
  auto* intro = new QLabel(
      "Quavix3 could not render some of the pins in the graph, you may not have the needed codecs or filters "
      "installed on the system.",
      this);
  intro->setWordWrap(true);
  FDetails->setReadOnly(true);
  for (size_t i = 0; i < Log.Count(); ++i) FPins->addItem(QString::fromStdString(Log.Item(i).Name));
  connect(FPins, &QComboBox::currentIndexChanged, this, [this](int index) { ShowEntry(index); });
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(new QLabel("The following pin(s) failed to find a connectable filter:", this));
  layout->addWidget(FPins);
  layout->addWidget(FDetails, 1);
  layout->addWidget(buttons);
  // The first item became current while the box was filled, before the signal was connected, so
  // its text has to be shown by hand.
  if (Log.Count() > 0) ShowEntry(0);
}

// A combo box reports -1 when nothing is chosen; such an index leaves the old text standing.
void TfrmGraphLog::ShowEntry(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FLog.Count()) return;
  FDetails->setPlainText(GraphLogEntryText(FLog.Item(static_cast<size_t>(Index))));
}

}  // namespace qx
