#pragma once
// The crash dialog and the application-wide exception handler: an exception
// that escapes an event handler is shown with the log's last entries, the
// media timer rests while the dialog is open, and the player goes on.

#include <QApplication>
#include <QDialog>
#include <functional>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace qx {

class TQXThreadTimer;

inline constexpr int CrashLogLines = 20;

// The report: the fixed lines, the exception's message, the class of the
// object whose handler raised it and the exception's class, then the log's tail.
std::string CrashReportText(std::string_view Message, std::string_view RaiserClass,
                            std::string_view ExceptionClass, std::string_view LogTail);
// The last Lines lines of the debug log.
std::string DebugLogTail(int Lines);

class TfrmError : public QDialog {
 public:
  explicit TfrmError(const QString& Report, QWidget* Parent = nullptr);
  QPlainTextEdit* Text() const { return FText; }

 private:
  QPlainTextEdit* FText;
};

class TQXApplication : public QApplication {
 public:
  TQXApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;

  // The timer that rests during the dialog, and whether media is open (the
  // timer restarts only then).
  void SetMediaTimer(TQXThreadTimer* Timer, std::function<bool()> MediaOpen);
  void ShowCrash(std::string_view Message, std::string_view RaiserClass, std::string_view ExceptionClass);

 private:
  TQXThreadTimer* FTimer = nullptr;
  std::function<bool()> FMediaOpen;
  bool FInCrash = false;
};

}  // namespace qx
