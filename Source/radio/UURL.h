#pragma once
// The "Open URL" dialog: a combo box for a stream or playlist URL, checked
// before the dialog closes; the caller opens what Url() gives after exec()
// accepted.

#include <QDialog>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;

namespace qx {

// http://, https:// and mms:// addresses, in any letter case.
bool IsOpenableURL(std::string_view Text);

class TfrmURL : public QDialog {
 public:
  explicit TfrmURL(QWidget* Parent = nullptr);
  std::string Url() const;
  // "&Ok": accepts a URL, else says "Invalid URL!!!" and keeps the dialog open.
  void Confirm();

 private:
  QComboBox* FUrl = nullptr;
  QLabel* FStatus = nullptr;
};

}  // namespace qx
