// Feeds arbitrary files to LoadSubtitles. The first byte picks the format
// (values above 57 mean "detect", as the player loads) and the second the
// frame rate, so every reader sees hostile input, not only the ones that
// detection happens to choose. The file goes through a memory file so the
// whole path, from reading and decoding to the time lookup, runs.

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "USubtitles.h"

namespace {

int MemoryFile() {
  static const int fd = memfd_create("subtitle", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t format = data[0] <= 57 ? data[0] : 0;
  const float frameRate = static_cast<float>(data[1]) / 4.0f;  // 0 (none) to 63.75
  const int fd = MemoryFile();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data + 2, size - 2, 0) != static_cast<ssize_t>(size - 2))
    return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  std::unique_ptr<qx::TSubtitles> track;
  if (qx::LoadSubtitles(track, path, format, false, true, frameRate)) {
    for (const qx::TSubtitleItem& item : track->All()) {
      (void)qx::GetSubtitleText(track.get(), item.InitialTime);
      (void)qx::GetSubtitleText(track.get(), item.FinalTime < INT32_MAX ? item.FinalTime + 1 : INT32_MIN);
    }
    qx::LoadSubtitles(track, path, format, true, false, frameRate);  // appending behind itself
  }
  return 0;
}
