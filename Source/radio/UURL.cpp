/*
 * Asks for a stream address in a modal dialog and accepts it only when it passes the stream path
 * test. Ok leads to Confirm, which reads the text through Url and either accepts or shows a
 * message in the status label; Cancel rejects with no check.
 */
#include "UURL.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QXVideoPlacement.h"

namespace qx {

bool IsOpenableURL(std::string_view Text) { return IsStreamPath(Text); }

TfrmURL::TfrmURL(QWidget* Parent) : QDialog(Parent) {
  setObjectName("OpenURL");
  setWindowTitle("Open URL");
  setModal(true);
  FUrl = new QComboBox;
  FUrl->setObjectName("Url");
  FUrl->setEditable(true);
  FUrl->setMinimumWidth(420);
  FUrl->lineEdit()->setPlaceholderText("http://, https:// or mms:// address of a stream or playlist");
  FStatus = new QLabel;
  FStatus->setObjectName("Status");
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  // The check runs before the dialog closes, so a wrong address stays to be mended.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Confirm(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel("&Address of a stream or playlist:");
  // The buddy makes the label's "&A" shortcut move the focus to the combo box.
  prompt->setBuddy(FUrl);
  layout->addWidget(prompt);
  layout->addWidget(FUrl);
  layout->addWidget(FStatus);
  layout->addWidget(buttons);
}

std::string TfrmURL::Url() const { return FUrl->currentText().trimmed().toStdString(); }

void TfrmURL::Confirm() {
  // The test sees the same trimmed text that Url() gives the caller later, so blanks around a
  // pasted address do no harm.
  if (IsOpenableURL(Url())) {
    accept();
    return;
  }
  FStatus->setText("Invalid URL!!!");
  FUrl->setFocus();
}

}  // namespace qx
