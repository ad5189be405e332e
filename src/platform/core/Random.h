#pragma once
// The game's random numbers. Seeded the same on every run unless a host seeds it, so
// headless runs repeat exactly.
#include <cstdint>

namespace vx::Random {

void InitState(uint64_t seed);
// [min, max) for ints (min when max <= min); [min, max] for floats.
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
float Value();  // [0, 1]

}  // namespace vx::Random
