#pragma once
// The "Jump To..." dialog of the playlist (page "File"): entries whose title
// contains the typed text, refilled as the text changes; Jump (or a double
// click on a row) makes the chosen entry current and plays it.

#include <QDialog>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

namespace qx {

class TQXPlaylist;

class TfrmJumpToFile : public QDialog {
 public:
  // Play plays the current entry, as a double click in the list does.
  TfrmJumpToFile(TQXPlaylist& List, std::function<void()> Play, QWidget* Parent = nullptr);

  QLineEdit* Field() const { return FField; }
  QListWidget* Rows() const { return FRows; }
  // The list index of each shown row.
  const std::vector<int>& RowEntries() const { return FEntries; }
  void Jump();

 private:
  void Refill();

  TQXPlaylist& FList;
  std::function<void()> FPlay;
  QLineEdit* FField;
  QListWidget* FRows;
  std::vector<int> FEntries;
};

}  // namespace qx
