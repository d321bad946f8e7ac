// Package extraction must survive any archive and write only inside its folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QXUnZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string Root = [] {
    // Memory-backed storage where there is one: every run writes the archive
    // and what it extracts.
    const std::filesystem::path Base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string Dir = Base / ("qx-fuzz-zip-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    return Dir;
  }();
  const std::string Zip = Root + "/input.zip";
  const std::string Out = Root + "/out/inner";
  std::ofstream(Zip, std::ios::binary).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  qx::TUnzipLimits Limits;
  Limits.MaxTotalBytes = 1 << 20;
  Limits.MaxEntries = 64;
  std::filesystem::create_directories(Root + "/out");
  qx::ExtractZip(Zip, Out, Limits);
  // Nothing may appear beside the target folder.
  for (const auto& Entry : std::filesystem::directory_iterator(Root + "/out"))
    if (Entry.path().filename() != "inner") std::abort();
  std::filesystem::remove_all(Root + "/out");
  return 0;
}
