// A broken invariant stops a debug build with its place and hint; release builds log it.
#include <gtest/gtest.h>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace {

int Checked(int n) {
    VX_ASSERT(n >= 0, "a count is never negative");
    return n;
}

TEST(Assert, HoldingInvariantChangesNothing) {
    EXPECT_EQ(Checked(3), 3);
}

#ifndef NDEBUG
TEST(AssertDeathTest, BrokenInvariantStopsADebugRunWithPlaceAndHint) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Checked(-1),
                 "Assert_test.cpp:[0-9]+: a count is never negative \\(broken: n >= 0\\)");
}
#else
TEST(Assert, BrokenInvariantIsLoggedOncePerPlaceInRelease) {
    vx::Log::Capture log;
    EXPECT_EQ(Checked(-1), -1);
    Checked(-2);
    EXPECT_EQ(log.Count("a count is never negative"), 1);
}
#endif

}  // namespace
