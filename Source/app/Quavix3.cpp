// The player's entry point: the single-instance check and hand-over, the
// splash, the controller's creation, the command line, the event loop, and
// the exit save when it ends (also on SIGINT and SIGTERM).

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QXAccessibility.h"
#include "QXConfig.h"
#include "QXPlayerWindows.h"
#include "QXSettings.h"
#include "UError.h"
#include "UFunctions.h"
#include "UInstance.h"
#include "UMain.h"
#include "UMpris.h"
#include "USplash.h"

namespace {

constexpr char Usage[] =
    "Usage: quavix3 [FILE]\n"
    "       quavix3 /ADD:FILE\n"
    "       quavix3 /INSTALL:SKIN.qz3\n"
    "\n"
    "Plays FILE (a media file or a playlist) in the running player, starting it\n"
    "when none runs. /ADD: adds FILE to the playlist; /INSTALL: installs a skin\n"
    "package. Only one player runs per user: a second start hands its file to\n"
    "the first one and ends.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "quavix3-tool remote COMMAND sends remote commands to the running player.\n";

int gSignalPipe[2] = {-1, -1};

// SIGINT and SIGTERM end the event loop, so that the exit save runs. The loop
// is left with exit() rather than quit(): quit() first asks every window to
// close, and the equaliser window refuses (it only hides).
void CatchTermination(QApplication& App) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, &App);
  QObject::connect(notifier, &QSocketNotifier::activated, &App, [&App] { App.exit(0); });
  struct sigaction action {};
  action.sa_handler = [](int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[0], &byte, 1);
  };
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool AskedFor(int Argc, char** Argv, const char* Option) {
  for (int i = 1; i < Argc; ++i)
    if (std::strcmp(Argv[i], Option) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AskedFor(argc, argv, "--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (AskedFor(argc, argv, "--version")) {
    std::printf("%s v%s (%s)\n", qx::ApplicationTitle, qx::VersionNumber().c_str(), qx::ReleaseTag().c_str());
    return 0;
  }
  qx::PreferX11Platform();
  qx::TQXApplication app(argc, argv);
  app.setApplicationName(qx::ProductName);
  app.setApplicationDisplayName(qx::ApplicationTitle);
  app.setQuitOnLastWindowClosed(false);
  const QStringList arguments = app.arguments().mid(1);

  qx::TInstanceLock lock;
  if (!qx::BecomePrimaryInstance(lock, arguments)) return 0;

  qx::InstallAccessibility();

  // The splash goes away by itself; the main window is built meanwhile.
  // Once hidden it is freed: its faces would hold about 600 KiB for nothing.
  qx::TQXFormGroup splashGroup;
  std::unique_ptr<qx::TfrmSplash> splash;
  if (qx::ReadSettingBool(qx::keys::SplashScreen, "", true)) {
    splash = std::make_unique<qx::TfrmSplash>(splashGroup);
    splash->ShowFor();
    QTimer::singleShot(qx::TfrmSplash::ShowMs, &app, [&splash] { splash.reset(); });
  }

  qx::TfrmMain main;
  main.ListenForInstances();
  app.SetMediaTimer(&main.MediaTimer(), [&main] { return main.Player().GetState() != qx::StateClosed; });
  main.OnExit = [&app] { app.exit(0); };
  qx::TQXMpris* mpris = qx::TQXMpris::Create(main, &app);
  if (mpris) main.OnDisplaysChanged = [mpris] { mpris->AnnounceChanges(); };
  CatchTermination(app);
  main.Start(arguments);

  const int result = app.exec();
  main.OnDisplaysChanged = nullptr;
  main.Shutdown();
  return result;
}
