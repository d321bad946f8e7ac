/*
 * Every call overwrites the same file, whose path is fixed once per process, so one input must be
 * finished with before the next.
 */
#include "FuzzFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

const std::string& FuzzFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const std::string folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    return folder + "/quavix3-fuzz-" + std::to_string(getpid());
  }();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}
