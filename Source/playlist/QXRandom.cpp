/*
 * Keeps one seed that Randomize and SetRandSeed overwrite and each Random call advances, so
 * setting a seed again replays the same draws.
 */
#include "QXRandom.h"

#include <chrono>

namespace qx {

namespace {
uint32_t gSeed = 0;
}

void Randomize() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  gSeed = static_cast<uint32_t>(ticks);
}

void SetRandSeed(uint32_t seed) { gSeed = seed; }

uint32_t RandSeed() { return gSeed; }

uint32_t Random(uint32_t n) {
  gSeed = gSeed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(gSeed) * n) >> 32);
}

}  // namespace qx
