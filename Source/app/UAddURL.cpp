/*
 * Prompts in a loop until the text passes IsStreamAddress or the user cancels, then hands it to
 * AddFile.
 */
#include "UAddURL.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "QXPlaylistCommands.h"

namespace qx {

bool IsStreamAddress(const std::string& Text) {
  const QUrl Url(QString::fromStdString(Text), QUrl::StrictMode);
  static const QStringList Schemes = {"http", "https", "mms", "mmsh", "rtsp", "rtmp", "ftp"};
  return Url.isValid() && Schemes.contains(Url.scheme().toLower()) && !Url.host().isEmpty();
}

bool AddURLFromDialog(TQXPlaylist& List, QWidget* Parent) {
  QString Text;
  for (;;) {
    bool Accepted = false;
    // Text lives outside the loop so that a refused address is offered again for editing.
    Text = QInputDialog::getText(Parent, "Add URL", "Address of the stream (http, https, mms, rtsp...):",
                                 QLineEdit::Normal, Text, &Accepted)
               .trimmed();
    if (!Accepted) return false;
    if (IsStreamAddress(Text.toStdString())) break;
    QMessageBox::warning(Parent, "Add URL", "\"" + Text + "\" is not a stream address the player can open.");
  }
  AddFile(List, Text.toStdString(), 0, false, false, true);
  return true;
}

}  // namespace qx
