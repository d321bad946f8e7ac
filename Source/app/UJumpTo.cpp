/*
 * Seeks to a position typed as a time or as a frame number. One field serves both pages:
 * PageChanged converts its text when the page changes, and TargetMs reads it in the form of the
 * active page. Jump turns that into a seek and closes the dialog. The frame rate is taken once
 * from the media information, while the player is held by reference and must outlive the dialog.
 */
#include "UJumpTo.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>

#include "QXMediaPlayer.h"
#include "QXTimeUtils.h"

namespace qx {

namespace {

constexpr int TimePage = 0;
constexpr int FramePage = 1;
constexpr char TimeFormat[] = "hh:mm:ss.zzz";

QString TimeText(int64_t Ms) { return QString::fromStdString(FormatTime(Ms, TimeFormat)); }

}  // namespace

TfrmJumpTo::TfrmJumpTo(TQXMediaPlayer& Player, const TMediaInformation& Media, QWidget* Parent)
    : QDialog(Parent),
      FPlayer(Player),
      FFrameRate(Media.FrameRate),
      FPages(new QTabBar(this)),
      FField(new QLineEdit(this)),
      FLength(new QLabel(this)) {
  setWindowTitle("Jump To...");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  FPages->addTab("Time");
  FPages->addTab("Frame");
  const int64_t lengthMs = ReferenceToMs(Media.Duration);
  FLength->setText(QString("Movie Length: %1 (%2)").arg(TimeText(lengthMs)).arg(ScaledRate(lengthMs, FFrameRate)));
  FField->setText(TimeText(ReferenceToMs(Player.GetPosition())));
  FField->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9:.]*"), FField));
  connect(FPages, &QTabBar::currentChanged, this, [this](int page) { PageChanged(page); });

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* jump = buttons->addButton("&Jump", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  jump->setDefault(true);
  QFont bold = jump->font();
  bold.setBold(true);
  jump->setFont(bold);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Jump(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addWidget(FField);
  layout->addWidget(FLength);
  layout->addWidget(buttons);
  FField->setFocus();
}

// Runs after the page has switched, so the text is still in the form of the page just left: on the
// frame page it is read as a time, on the time page as a frame number. An empty field stays empty.
void TfrmJumpTo::PageChanged(int Page) {
  const bool frames = Page == FramePage;
  FField->setValidator(
      new QRegularExpressionValidator(QRegularExpression(frames ? "[0-9]*" : "[0-9:.]*"), FField));
  if (!FField->text().isEmpty()) {
    if (frames)
      FField->setText(QString::number(ScaledRate(ParseTime(FField->text().toStdString(), false), FFrameRate)));
    else
      FField->setText(TimeText(FFrameRate > 0 ? PerThousand(FFrameRate, FField->text().toLongLong()) : 0));
  }
  FField->setFocus();
}

// Without a positive frame rate a frame number has no time and gives 0, which also avoids a
// division by zero. An empty frame field counts as frame 0.
int64_t TfrmJumpTo::TargetMs() const {
  if (FPages->currentIndex() == TimePage) return ParseTime(FField->text().toStdString(), false);
  return FFrameRate > 0 ? PerThousand(FFrameRate, FField->text().toLongLong()) : 0;
}

// The target is not compared with the media's length here; whatever TargetMs gives is passed to
// Seek.
void TfrmJumpTo::Jump() {
  FPlayer.Seek(MsToReference(TargetMs()));
  accept();
}

}  // namespace qx
