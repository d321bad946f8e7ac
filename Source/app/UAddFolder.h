#pragma once
// The "Add Folder" dialog: a folder (typed, or chosen with the desktop's
// folder picker), whether to include its subfolders, and which kinds of
// media to look for. AddFolderWithProgress then searches the folder on a
// worker thread while the window stays responsive, showing how many files
// were found, and appends them to the list in one batch.

#include <QDialog>
#include <string>

#include "QXPlaylistCommands.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qx {

class TfrmAddFolder : public QDialog {
 public:
  explicit TfrmAddFolder(const std::string& Folder = {}, QWidget* Parent = nullptr);

  std::string Folder() const;
  TAddFolderOptions Options() const;
  QLineEdit* FolderField() const { return FFolder; }
  QCheckBox* Subfolders() const { return FSubfolders; }
  QComboBox* SearchFor() const { return FSearchFor; }

 private:
  void Browse();
  void accept() override;

  QLineEdit* FFolder;
  QCheckBox* FSubfolders;
  QComboBox* FSearchFor;
};

// Searches Folder on a worker thread, with a progress dialog when it takes
// longer than a moment, and appends what it found (unless the user cancelled)
// with titles and lengths asked for as the metadata setting says. Returns the
// number of entries added.
int AddFolderWithProgress(TQXPlaylist& List, const std::string& Folder, const TAddFolderOptions& Options,
                          QWidget* Parent = nullptr);

}  // namespace qx
