#pragma once
// The process-wide random generator behind list randomizing and shuffle play:
// a 32-bit linear congruential generator, seed := seed * 134775813 + 1.
// User-interface thread only.

#include <cstdint>

namespace qx {

// Seeds from the monotonic clock.
void Randomize();
void SetRandSeed(uint32_t Seed);
uint32_t RandSeed();
// A value in 0..N-1 (0 when N is 0): the high half of seed * N after a step.
uint32_t Random(uint32_t N);

}  // namespace qx
