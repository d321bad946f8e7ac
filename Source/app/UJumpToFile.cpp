/*
 * Finds playlist entries by text and plays the chosen one. Each change of the text runs Refill,
 * which searches the list and rebuilds the rows; Jump maps the chosen row back to a playlist index
 * through FEntries. Row n on screen must therefore belong to FEntries[n]. The playlist is held by
 * reference and must outlive the dialog.
 */
#include "UJumpToFile.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QXPlaylist.h"
#include "QXPlaylistCommands.h"

namespace qx {

TfrmJumpToFile::TfrmJumpToFile(TQXPlaylist& List, std::function<void()> Play, QWidget* Parent)
    : QDialog(Parent), FList(List), FPlay(std::move(Play)) {
  setWindowTitle("Jump To...");
  auto* Page = new QWidget;
  auto* Search = new QGroupBox("Search for text: ");
  auto* SearchLayout = new QVBoxLayout(Search);
  // The widgets are made without a parent; the layouts and the tab widget adopt them, so they are
  // deleted with the dialog.
  FField = new QLineEdit;
  SearchLayout->addWidget(FField);
  FRows = new QListWidget;
  auto* PageLayout = new QVBoxLayout(Page);
  PageLayout->addWidget(Search);
  PageLayout->addWidget(FRows);
  auto* Pages = new QTabWidget;
  Pages->addTab(Page, "File");

  auto* Buttons = new QDialogButtonBox;
  QPushButton* JumpButton = Buttons->addButton("&Jump", QDialogButtonBox::AcceptRole);
  JumpButton->setDefault(true);
  Buttons->addButton("&Close", QDialogButtonBox::RejectRole);
  connect(Buttons, &QDialogButtonBox::accepted, this, [this] { Jump(); });
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FField, &QLineEdit::textChanged, this, [this] { Refill(); });
  connect(FRows, &QListWidget::itemDoubleClicked, this, [this] { Jump(); });

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Pages);
  Layout->addWidget(Buttons);
  resize(420, 360);
  Refill();
  FField->setFocus();
}

// Long lists stay quick to search: the rows are replaced in one batch.
void TfrmJumpToFile::Refill() {
  FEntries = FindEntries(FList, FField->text().toStdString());
  QStringList Captions;
  Captions.reserve(static_cast<qsizetype>(FEntries.size()));
  for (int Index : FEntries) Captions << QString::fromStdString(FList.Items()[Index].Caption);
  FRows->clear();
  FRows->addItems(Captions);
  // With the first match chosen, Enter after typing plays it right away.
  if (!FEntries.empty()) FRows->setCurrentRow(0);
}

void TfrmJumpToFile::Jump() {
  const int Row = FRows->currentRow();
  // No matches means row -1, and the dialog then stays open. The playlist may have become shorter
  // since the last Refill, so the stored index is checked against its present size too.
  if (Row < 0 || Row >= static_cast<int>(FEntries.size()) || FEntries[Row] >= FList.Count()) return;
  // The list scrolls to the entry, which becomes current even when it was
  // the current entry already but lost.
  FList.SetSelectedIndex(FEntries[Row]);
  FList.SetCurrentItem(FEntries[Row]);
  FList.MakeSelectedCurrent();
  // The dialog is closed before playback starts; an empty FPlay only makes the entry current.
  accept();
  if (FPlay) FPlay();
}

}  // namespace qx
