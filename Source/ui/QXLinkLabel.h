#pragma once
// A hyperlink in the dialogs: underlined and in its active colours while the
// mouse is over it, opened with the desktop's handler when clicked.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

namespace qx {

// What a click on a link opens: web and mail links only (a text without a
// scheme is a web address, or a mail address when it holds "@" and no "/").
// A skin's home page or address is outside input, and a file or
// custom-scheme link could start a program, so anything else gives an empty
// QUrl and nothing opens.
QUrl LinkTarget(const QString& Url);

class TQXLinkLabel : public QLabel {
 public:
  explicit TQXLinkLabel(QWidget* Parent = nullptr);
  const QString& URL() const { return FURL; }
  void SetURL(const QString& Value) { FURL = Value; }
  QColor NormalColor, ActiveColor, NormalBackColor, ActiveBackColor;
  void SetNormalColor(const QColor& Value);
  void SetNormalBackColor(const QColor& Value);
  std::function<void()> OnMouseEnter, OnMouseLeave;
  // How the link is opened; the desktop's handler unless a test replaces it.
  std::function<bool(const QUrl&)> Opener;
  bool Hovered() const { return FHovered; }

 protected:
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void ApplyLook();
  QString FURL;
  bool FHovered = false;
};

}  // namespace qx
