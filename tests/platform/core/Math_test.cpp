// Float to int conversions never overflow: a timer or a counter fed an absurd value shows a
// clamped number instead of undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Math.h"

using namespace vx;

namespace {

TEST(MathfToInt, ClampsAtTheIntRangeAndTakesNanAsZero) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        int floor, round, ceil;
    } cases[] = {
        {2.5f, 2, 3, 3},
        {-2.5f, -3, -3, -2},
        {59.99f, 59, 60, 60},
        {1e30f, kMax, kMax, kMax},
        {-1e30f, kMin, kMin, kMin},
        {inf, kMax, kMax, kMax},
        {-inf, kMin, kMin, kMin},
        {nan, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
}

}  // namespace
