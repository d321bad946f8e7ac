/*
 * Gathers a folder and search options in a dialog, then fills a playlist from a search on a second
 * thread. Folder() and Options() read the widgets directly, so they reflect whatever the fields
 * hold at the time of the call. In AddFolderWithProgress the two threads share Search, which
 * carries the running count out and the cancel request in, plus the Done flag and the result
 * vector. The playlist itself is touched only by the calling thread, after the worker has been
 * joined.
 */
#include "UAddFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <thread>

namespace qx {

namespace {

// Values match the row order of the items put into FSearchFor, because Options() compares them
// with currentIndex(); reorder both together.
enum TSearchFor { sfAudioAndVideo = 0, sfAudio = 1, sfVideo = 2 };

}  // namespace

TfrmAddFolder::TfrmAddFolder(const std::string& Folder, QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("Add Folder");
  auto* Pages = new QTabWidget;

  auto* Search = new QWidget;
  auto* SearchRow = new QHBoxLayout(Search);
  FFolder = new QLineEdit(QString::fromStdString(Folder.empty() ? QDir::homePath().toStdString() : Folder));
  auto* BrowseButton = new QPushButton("&Browse...");
  connect(BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });
  SearchRow->addWidget(FFolder);
  SearchRow->addWidget(BrowseButton);
  Pages->addTab(Search, "Search");

  auto* Options = new QWidget;
  auto* OptionsForm = new QFormLayout(Options);
  FSubfolders = new QCheckBox("Include subfolders");
  FSubfolders->setChecked(true);
  FSearchFor = new QComboBox;
  FSearchFor->addItems({"Audio and Video files", "Audio files", "Video files"});
  OptionsForm->addRow(FSubfolders);
  OptionsForm->addRow("Search for:", FSearchFor);
  Pages->addTab(Options, "Options");

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // QDialog::accept is virtual, so this connection still reaches the override below that checks
  // the folder.
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Pages);
  Layout->addWidget(Buttons);
  resize(420, sizeHint().height());
}

std::string TfrmAddFolder::Folder() const { return FFolder->text().trimmed().toStdString(); }

TAddFolderOptions TfrmAddFolder::Options() const {
  const int Choice = FSearchFor->currentIndex();
  // Row 0 gives true, true for the two middle flags, row 1 false, true and row 2 true, false. The
  // braces fill the fields by position, so their declaration order matters.
  return {FSubfolders->isChecked(), Choice != sfAudio, Choice != sfVideo, false};
}

void TfrmAddFolder::Browse() {
  const QString Chosen = QFileDialog::getExistingDirectory(this, "Add Folder", FFolder->text());
  // A cancelled picker returns an empty string, and the typed path is then kept.
  if (!Chosen.isEmpty()) FFolder->setText(Chosen);
}

// Only a folder that exists closes the dialog; a mistyped one says why.
void TfrmAddFolder::accept() {
  if (!QFileInfo(FFolder->text().trimmed()).isDir()) {
    QMessageBox::warning(this, "Add Folder", "\"" + FFolder->text().trimmed() + "\" is not a folder.");
    return;
  }
  QDialog::accept();
}

int AddFolderWithProgress(TQXPlaylist& List, const std::string& Folder, const TAddFolderOptions& Options,
                          QWidget* Parent) {
  TFolderSearch Search;
  std::vector<std::string> Files;
  std::atomic<bool> Done{false};
  // The lambda captures locals by reference, so the function must not return before join().
  std::thread Worker([&] {
    Files = FindFolderFiles(Folder, Options, &Search);
    Done = true;
  });
  // Equal minimum and maximum give a busy indicator, as the total is unknown until the search
  // ends.
  QProgressDialog Progress(QString::fromStdString("Searching " + Folder), "Cancel", 0, 0, Parent);
  Progress.setWindowTitle("Add Folder");
  Progress.setWindowModality(Qt::WindowModal);
  Progress.setMinimumDuration(500);
  while (!Done) {
    Progress.setLabelText(QString("Searching %1\n%2 files found").arg(QString::fromStdString(Folder)).arg(Search.Found));
    Progress.setValue(0);
    // This only asks the search to stop; the loop keeps running until the worker sets Done.
    if (Progress.wasCanceled()) Search.Cancel = true;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    // processEvents returns early once no events are pending, so without the sleep this loop would
    // spin.
    if (!Done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Worker.join();
  if (Search.Cancel) return 0;
  // The result is the list's growth, not Files.size(), so it counts what AddFiles really put in.
  const int Before = List.Count();
  AddFiles(List, Files, false);
  return List.Count() - Before;
}

}  // namespace qx
