// Warming a buffer's pages ahead of its writer: what the writer wrote is
// what the buffer holds, and the buffer may move or go while it is warmed.
#include "PageWarmer.h"
#include "Series.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(PageWarmer, WarmedPagesHoldWhatWasWrittenAndTheBufferMayMoveOrGo)
{
    const size_t kBytes = size_t(8) << 20;
    for (int round = 0; round < 20; round++) {
        PageWarmer warmer;
        auto* bytes = static_cast<unsigned char*>(std::malloc(kBytes));
        ASSERT_NE(bytes, nullptr);
        for (size_t i = 0; i < kBytes / 2; i++)
            bytes[i] = static_cast<unsigned char>(i * 7);
        warmer.Warm(bytes, kBytes);
        for (size_t i = kBytes / 2; i < kBytes; i++)
            bytes[i] = static_cast<unsigned char>(i * 7);
        bool same = true;
        for (size_t i = 0; i < kBytes; i += 4093)
            same = same && bytes[i] == static_cast<unsigned char>(i * 7);
        EXPECT_TRUE(same) << "round " << round;
        warmer.Warm(bytes, kBytes);
        const auto held = warmer.Hold();
        if (round % 2 == 0) {
            std::free(bytes);
        } else {
            bytes = static_cast<unsigned char*>(std::realloc(bytes, 2 * kBytes));
            ASSERT_NE(bytes, nullptr);
            std::free(bytes);
        }
    }
}

// Large runs, warmed ahead, land in the series sample for sample.
TEST(PageWarmer, ASeriesOfLargeRunsKeepsEverySample)
{
    const int32 kRun = 1 << 18;
    std::vector<float> run(kRun);
    Series series(16);
    for (int32 k = 0; k < 12; k++) {
        for (int32 i = 0; i < kRun; i++)
            run[size_t(i)] = float(k * kRun + i);
        series.AddRun(run.data(), kRun, 1700000000000 + k);
    }
    ASSERT_EQ(series.Count(), 12 * kRun);
    bool same = true;
    for (int32 i = 0; i < series.Count(); i += 97)
        same = same && series.Sample(i) == float(i);
    EXPECT_TRUE(same);
    EXPECT_EQ(series.Sample(series.Count() - 1), float(series.Count() - 1));
}

} // namespace
