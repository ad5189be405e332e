/*
 * All draws advance one shared generator, so adding or reordering calls changes every later result
 * for the same seed.
 */
#include "platform/core/Random.h"

#include <random>

namespace vx::Random {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e(0x5eed);
    return e;
}
}  // namespace

void InitState(uint64_t seed) {
    Engine().seed(seed);
}

int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The distribution includes both ends, so Range(0, 3) draws 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(Engine());
}

float Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(Engine());
}

float Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace vx::Random
