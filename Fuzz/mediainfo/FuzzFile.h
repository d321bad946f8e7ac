#pragma once
// The readers take file names: each input becomes a file in memory-backed
// storage, private to the fuzzing process.

#include <cstddef>
#include <cstdint>
#include <string>

// Writes Data to this process's scratch file and returns its path.
const std::string& FuzzFile(const uint8_t* Data, size_t Size);
