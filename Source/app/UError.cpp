/*
 * Catches exceptions that escape Qt event handlers and shows them in a modal report.
 * TQXApplication::notify wraps event delivery and passes the message and class names to ShowCrash,
 * which pauses the media timer, builds the text with the end of the debug log and runs TfrmError.
 * Ok returns to the event loop, whereas Terminate ends the process. SetMediaTimer supplies the
 * timer to pause; until it is called that step is skipped.
 */
#include "UError.h"

#include <cxxabi.h>

#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "QXTimers.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t LogTailBytes = 64 * 1024;

std::string Demangle(const char* Name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw name is returned.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(Name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? plain.get() : Name;
}

std::string CurrentExceptionClass() {
  // Gives a type only while an exception is being handled, so call this from inside a catch block.
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type ? Demangle(type->name()) : "unknown";
}

}  // namespace

std::string CrashReportText(std::string_view Message, std::string_view RaiserClass,
                            std::string_view ExceptionClass, std::string_view LogTail) {
  std::string text = std::string(ProductName) + " has detected a problem and will be terminated...\n\n" +
                     MakerName + " " + ProductName + " v" + VersionNumber() + " (" + ReleaseTag() + ")\n\n" +
                     "Please report this info to the author with description what were you doing:\n\n" +
                     std::string(Message) + "\n";
  if (!RaiserClass.empty()) text += std::string(RaiserClass) + "\n";
  text += std::string(ExceptionClass) + "\n";
  if (!LogTail.empty()) text += "\nDebug log:\n" + std::string(LogTail);
  return text;
}

std::string DebugLogTail(int Lines) {
  std::string log;
  if (!ReadFileBytes(DebugLogFileName(), 1 << 30, log)) return {};
  // Caps the text at its last 64 KiB, so the first remaining line may be cut short.
  if (log.size() > LogTailBytes) log.erase(0, log.size() - LogTailBytes);
  size_t start = log.size();
  // Walks back over Lines + 1 newlines, the extra one being the newline that ends the last line.
  // With Lines = 2, "a\nb\nc\n" stops at the newline after "a" and returns "b\nc\n".
  for (int seen = 0; start > 0 && seen <= Lines;) {
    --start;
    if (log[start] == '\n') ++seen;
  }
  return log.substr(start == 0 ? 0 : start + 1);
}

TfrmError::TfrmError(const QString& Report, QWidget* Parent) : QDialog(Parent), FText(new QPlainTextEdit(this)) {
  setWindowTitle("CRASH? :'(");
  // ShowCrash creates the dialog on the stack, so Qt must not delete it on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  FText->setReadOnly(true);
  FText->setPlainText(Report);
  auto* copy = new QPushButton("&Copy To Clipboard", this);
  auto* ok = new QPushButton("&Ok", this);
  auto* terminate = new QPushButton("&Terminate", this);
  ok->setDefault(true);
  connect(copy, &QPushButton::clicked, this, [this] {
    FText->selectAll();
    QGuiApplication::clipboard()->setText(FText->toPlainText());
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Ends at once: nothing is saved, as the user asked.
  connect(terminate, &QPushButton::clicked, this, [] { std::_Exit(0); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(terminate);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FText);
  layout->addLayout(buttons);
  resize(520, 360);
}

TQXApplication::TQXApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

// The timer is borrowed, not owned, and must stay valid while it is set here.
void TQXApplication::SetMediaTimer(TQXThreadTimer* Timer, std::function<bool()> MediaOpen) {
  FTimer = Timer;
  FMediaOpen = std::move(MediaOpen);
}

bool TQXApplication::notify(QObject* Receiver, QEvent* Event) {
  // Read before delivery, because the handler may destroy the receiver before it throws.
  const char* raiser = Receiver ? Receiver->metaObject()->className() : "";
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& error) {
    // typeid on the reference yields the thrown class, such as std::runtime_error, rather than
    // std::exception.
    ShowCrash(error.what(), raiser, Demangle(typeid(error).name()));
  } catch (...) {
    ShowCrash("Unknown exception", raiser, CurrentExceptionClass());
  }
  // Reports the event as unhandled and lets the event loop go on.
  return false;
}

void TQXApplication::ShowCrash(std::string_view Message, std::string_view RaiserClass,
                               std::string_view ExceptionClass) {
  // A second fault while the dialog is up is logged, not stacked.
  if (FInCrash) {
    DebugLog("* FAIL * " + std::string(Message));
    return;
  }
  FInCrash = true;
  const bool timerWasOn = FTimer && FTimer->Enabled();
  // exec() below runs its own event loop, in which the timer could otherwise keep firing behind
  // the report.
  if (FTimer) FTimer->SetEnabled(false);
  TfrmError dialog(QString::fromStdString(
      CrashReportText(Message, RaiserClass, ExceptionClass, DebugLogTail(CrashLogLines))));
  dialog.exec();
  // The media may have closed or the application begun to quit while the dialog was up, so both
  // are checked again. A timer that was off before stays off.
  if (FTimer && timerWasOn && FMediaOpen && FMediaOpen() && !closingDown()) FTimer->SetEnabled(true);
  FInCrash = false;
}

}  // namespace qx
