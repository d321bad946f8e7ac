// The player's entry point: the start-up spine (log header, data folders,
// settings records) and the exit save. The skinned windows are not built yet;
// until they are, the player runs headless, says what it did, and exits.

#include <filesystem>
#include <iostream>

#include "QXConfig.h"
#include "QXFileFormat.h"
#include "QXSettings.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace {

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
  if (argc == 2 && IsExistingFile(argv[1])) {
    const qx::TFileFormat kind = qx::GetFileFormat(argv[1]);
    std::cout << argv[1] << ": " << qx::FileFormatName(kind) << '\n';
  }
  std::cout << "The player's windows and playback are not built yet; this run only\n"
               "read the settings, wrote the debug log and checked the file given.\n";

  qx::DebugLog("Save Configuration");
  {
    qx::TQXConfig config(qx::SettingsFileName(), qx::ConfigRoot);
    qx::WriteRuntimeSettings(config, settings);
  }
  qx::DebugLog("Save Configuration... Success!");
  qx::DebugLog("Close Main Window");
  qx::DebugLogExit();
  return 0;
}
