// The player's entry point: the start-up spine (log header, data folders,
// settings records), playback of the file given, and the exit save. The
// skinned windows are not built yet; until they are, the player runs in the
// terminal, plays the file given to its end (Ctrl+C stops it) and says so.

#include <csignal>
#include <filesystem>
#include <iostream>

#include "QXConfig.h"
#include "QXFileFormat.h"
#include "QXSettings.h"
#include "QXTimeUtils.h"
#include "UDebug.h"
#include "QXMediaPlayer.h"
#include "QXGraphBuilder.h"
#include "UFunctions.h"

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
  std::cout << "The player's skinned windows are not built yet; it runs in this terminal.\n";
  if (argc == 2 && IsExistingFile(argv[1])) {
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
