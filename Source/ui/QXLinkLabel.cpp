/*
 * Turns a label into a link whose look follows the mouse and whose click opens a filtered address.
 * Entering and leaving set one hover flag, and ApplyLook derives underline and colours from it. A
 * left release inside the label passes the stored text through LinkTarget, and Opener is called
 * only for a valid result.
 */
#include "QXLinkLabel.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>

namespace qx {

QUrl LinkTarget(const QString& Url) {
  const QString Text = Url.trimmed();
  if (Text.isEmpty()) return {};
  QUrl Target(Text, QUrl::StrictMode);
  if (Target.scheme().isEmpty()) {
    const bool Mail = Text.contains(u'@') && !Text.contains(u'/');
    // Texts that look like file paths are refused before a web scheme could be put in front of
    // them.
    if (!Mail && (Text.startsWith(u'/') || Text.startsWith(u'.') || Text.startsWith(u'~'))) return {};
    Target = QUrl((Mail ? QStringLiteral("mailto:") : QStringLiteral("http://")) + Text, QUrl::StrictMode);
  }
  const QString Scheme = Target.scheme().toLower();
  if (!Target.isValid() || (Scheme != u"http" && Scheme != u"https" && Scheme != u"mailto")) return {};
  // A mail address has no host part, so only web links are required to have one.
  if (Scheme != u"mailto" && Target.host().isEmpty()) return {};
  return Target;
}

TQXLinkLabel::TQXLinkLabel(QWidget* Parent) : QLabel(Parent) {
  NormalColor = Qt::blue;
  ActiveColor = Qt::red;
  NormalBackColor = ActiveBackColor = palette().color(QPalette::Window);
  Opener = [](const QUrl& Target) { return QDesktopServices::openUrl(Target); };
  setCursor(Qt::PointingHandCursor);
  // Without this a label doesn't paint its own background, and the two background colours would
  // not show.
  setAutoFillBackground(true);
  ApplyLook();
}

void TQXLinkLabel::SetNormalColor(const QColor& Value) {
  NormalColor = Value;
  ApplyLook();
}

void TQXLinkLabel::SetNormalBackColor(const QColor& Value) {
  NormalBackColor = Value;
  ApplyLook();
}

void TQXLinkLabel::ApplyLook() {
  QFont F = font();
  F.setUnderline(FHovered);
  setFont(F);
  QPalette P = palette();
  P.setColor(QPalette::WindowText, FHovered ? ActiveColor : NormalColor);
  P.setColor(QPalette::Window, FHovered ? ActiveBackColor : NormalBackColor);
  setPalette(P);
}

void TQXLinkLabel::enterEvent(QEnterEvent* Event) {
  // The callback runs before the flag changes, so Hovered() is still false inside it (and still
  // true in OnMouseLeave). Colours it assigns are used by the ApplyLook that follows.
  if (OnMouseEnter) OnMouseEnter();
  FHovered = true;
  ApplyLook();
  QLabel::enterEvent(Event);
}

void TQXLinkLabel::leaveEvent(QEvent* Event) {
  if (OnMouseLeave) OnMouseLeave();
  FHovered = false;
  ApplyLook();
  QLabel::leaveEvent(Event);
}

void TQXLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  // Dragging off the label before letting go cancels the click.
  if (Event->button() != Qt::LeftButton || !rect().contains(Event->position().toPoint())) return;
  // A failed open shows nothing: the desktop reports it if it wants to.
  if (const QUrl Target = LinkTarget(FURL); Target.isValid() && Opener) Opener(Target);
}

}  // namespace qx
