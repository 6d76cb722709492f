// Reports of a recurring problem: the first, then one per interval, with
// the count of those held back.
#include "ReportLimiter.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

TEST(ReportLimiter, TheFirstThenOnePerInterval)
{
    using namespace std::chrono_literals;
    ReportLimiter limiter(10s);
    const ReportLimiter::Clock::time_point start{};
    EXPECT_TRUE(limiter.Occurred(start));
    EXPECT_EQ(limiter.Held(), 0);
    EXPECT_FALSE(limiter.Occurred(start + 1s));
    EXPECT_FALSE(limiter.Occurred(start + 9s));
    EXPECT_TRUE(limiter.Occurred(start + 10s));
    EXPECT_EQ(limiter.Held(), 2);
    EXPECT_FALSE(limiter.Occurred(start + 19s));
    EXPECT_TRUE(limiter.Occurred(start + 60s));
    EXPECT_EQ(limiter.Held(), 1);
}

} // namespace
