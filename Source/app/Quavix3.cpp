// The player's entry point: the start-up spine (log header, data folders,
// settings records), the skinned windows, and the exit save. Without an
// argument it shows the base skin's main, equaliser and playlist windows
// docked together; with a file it still plays it in the terminal (Ctrl+C
// stops it) until the windows drive playback.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

#include "QXConfig.h"
#include "QXFileFormat.h"
#include "QXSettings.h"
#include "QXTimeUtils.h"
#include "UDebug.h"
#include "QXMediaPlayer.h"
#include "QXGraphBuilder.h"
#include "UFunctions.h"
#include "QXAccessibility.h"
#include "QXPlayerWindows.h"
#include "USplash.h"

#include <QApplication>

namespace {

volatile std::sig_atomic_t gStop = 0;

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void Describe(const qx::TRuntimeSettings& s) {
  std::cout << "Settings file: " << qx::SettingsFileName() << '\n'
            << "Debug log:     " << qx::DebugLogFileName() << '\n'
            << "Volume " << int(s.AudioSettings.Volume) << "%, equaliser "
            << (s.AudioSettings.EqualizerEnabled ? "on" : "off") << ", repeat "
            << (s.PlayOptions.Repeat ? "on" : "off") << ", shuffle " << (s.PlayOptions.Shuffle ? "on" : "off")
            << '\n';
}

void ApplyAudioSettings(qx::TQXMediaPlayer& player, const qx::TAudioSettings& audio) {
  player.ApplyVolume(audio);
  qx::IQXAudioFilterInterface* filter = player.AudioFilter();
  if (!filter) return;
  filter->SetEQBands(audio.Bands);
  filter->SetPreAmp(audio.Preamp * 100u);
  filter->SetEQEnabled(qx::QXBool(audio.EqualizerEnabled));
}

// Plays Path to its end through the configured outputs, showing the time.
void Play(const std::string& path, const qx::TAudioSettings& audio) {
  qx::TQXMediaPlayer player;
  const qx::HRESULT result = player.OpenFile(path);
  if (result != qx::S_OK) {
    std::cout << path << ": " << qx::OpenFileMessage(result) << '\n';
    return;
  }
  const int64_t length = qx::ReferenceToMs(player.MediaInformation().Duration);
  std::cout << "Playing " << path << " (" << qx::FormatTime(length, "h:mm:ss") << ")\n";
  ApplyAudioSettings(player, audio);
  player.PlayPause();
  std::signal(SIGINT, [](int) { gStop = 1; });
  qx::TGraphEvent event;
  while (!gStop && !player.GetEvent(event, 500))
    std::cout << '\r' << qx::FormatTime(player.GetPositionMs(), "h:mm:ss") << " / "
              << qx::FormatTime(length, "h:mm:ss") << std::flush;
  std::cout << '\n';
  if (event.Kind == qx::TGraphEventKind::ErrorAbort && !gStop) std::cout << "Playback stopped: " << event.Text << '\n';
  player.CloseFile();
}

// The base skin's windows until the user closes the main window.
int ShowWindows(int argc, char** argv, const qx::TRuntimeSettings& s) {
  qx::PreferX11Platform();
  QApplication app(argc, argv);
  app.setApplicationName(qx::ApplicationTitle);
  qx::InstallAccessibility();
  qx::TQXPlayerWindows windows;
  const int scale = qx::ReadSettingInteger(qx::keys::WindowScale, "", 0);
  windows.Group.SetScale(scale > 0 ? scale : qx::TQXFormGroup::DefaultScale());
  windows.Group.SnapBuffer = s.DockingDistance;
  std::unique_ptr<qx::TfrmSplash> splash;
  if (qx::ReadSettingBool(qx::keys::SplashScreen, "", true)) {
    splash = std::make_unique<qx::TfrmSplash>(windows.Group);
    splash->ShowFor();
  }
  if (!windows.Skin.LoadSkin("Base", "None", true)) std::cout << windows.Skin.Error() << '\n';
  windows.ShowDocked();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  qx::DebugLogHeader();
  qx::DebugLog("Initialize Main Window");
  qx::TRuntimeSettings settings = qx::InitialValues();
  qx::DefaultValues();
  qx::DebugLog("Initialize Configuration");
  {
    const qx::TQXConfig config(qx::SettingsFileName(), qx::ConfigRoot);
    qx::ReadRuntimeSettings(config, settings);
  }

  std::cout << qx::ApplicationTitle << " v" << qx::VersionNumber() << " - " << qx::ReleaseName << " ("
            << qx::ReleaseTag() << ")\n";
  Describe(settings);
  if (argc == 1) {
    ShowWindows(argc, argv, settings);
  } else if (argc == 2 && IsExistingFile(argv[1])) {
    std::cout << argv[1] << ": " << qx::FileFormatName(qx::GetFileFormat(argv[1])) << '\n';
    Play(argv[1], settings.AudioSettings);
  } else if (argc == 2) {
    std::cout << argv[1] << ": " << qx::OpenFileMessage(qx::E_INVALIDARG) << '\n';
  }

  qx::DebugLog("Save Configuration");
  {
    qx::TQXConfig config(qx::SettingsFileName(), qx::ConfigRoot);
    qx::WriteRuntimeSettings(config, settings);
    qx::EnsureFilterListSection(config);
  }
  qx::DebugLog("Save Configuration... Success!");
  qx::DebugLog("Close Main Window");
  qx::DebugLogExit();
  return 0;
}
