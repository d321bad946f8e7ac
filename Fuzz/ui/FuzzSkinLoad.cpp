// Any skin.xml loaded by the live loader into the player's windows, off
// screen, beside the base skin's pictures: windows and controls of any size,
// place and kind are built, composed at scale 1 or 2, and cleared again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QApplication>

#include "QXPlayerWindows.h"
#include "QXSkinReader.h"
#include "QXSkinResources.h"
#include "UFunctions.h"

namespace {

void WriteBytes(const std::string& Path, std::string_view Bytes) {
  std::ofstream(Path, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

// A folder holding every picture the base skin names, under its own name.
std::string SkinFolder() {
  const std::string Folder = std::filesystem::temp_directory_path().string() + "/fuzz_ui_skin_" +
                             std::to_string(getpid()) + "/";
  std::filesystem::create_directories(Folder);
  const qx::TSkinDescription Base = qx::ReadSkinDescription(qx::FindResource("SKIN"));
  auto Copy = [&Folder](const std::string& File) {
    if (File.empty()) return;
    const std::string Stem = File.substr(0, File.rfind('.'));
    WriteBytes(Folder + File, qx::FindResource("_" + qx::UpperCase(Stem)));
  };
  for (const auto& W : Base.Windows) {
    if (!W) continue;
    Copy(W->File);
    for (const qx::TSkinControl& C : W->Controls) Copy(C.File);
  }
  return Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static int Argc = 1;
  static char Name[] = "fuzz_ui_skin";
  static char* Argv[] = {Name, nullptr};
  static QApplication* App = (setenv("QT_QPA_PLATFORM", "offscreen", 1), new QApplication(Argc, Argv));
  static const std::string Folder = SkinFolder();
  static qx::TQXPlayerWindows* Windows = new qx::TQXPlayerWindows;
  (void)App;
  WriteBytes(Folder + "skin.xml", std::string_view(reinterpret_cast<const char*>(Data), Size));
  // One scale per input, picked by its length: both are covered, and each run
  // loads the skin once.
  Windows->Group.SetScale(1 + static_cast<int>(Size & 1));
  Windows->Skin.LoadSkin(qx::LocateSkinPath(Folder), "copper");
  for (qx::TQXFormEx* Form : {&Windows->Main, static_cast<qx::TQXFormEx*>(&Windows->Equalizer), &Windows->Playlist}) {
    Form->SetClientSize(Form->ClientWidth() + 37, Form->ClientHeight() + 11);
    Form->ComposeFace();
  }
  Windows->Skin.Clear();
  return 0;
}
