#include "Series.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The envelope's min..max of random spans, at every level, equals a plain
// scan of the same samples, NaN left out of both.
TEST(Envelope, EverySpanEqualsABruteForceScan)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1000, 1000);
    std::uniform_int_distribution<int32> runLength(1, 700);
    Series series(16);
    std::vector<float> samples;
    const int32 total = 600000; // past the third level's first block (262144)
    while (int32(samples.size()) < total) {
        std::vector<float> run(size_t(runLength(random)));
        for (float& v : run)
            v = random() % 50 == 0 ? std::numeric_limits<float>::quiet_NaN() : value(random);
        series.AddRun(run.data(), int32(run.size()), int64(samples.size()));
        samples.insert(samples.end(), run.begin(), run.end());
    }
    const int32 n = int32(samples.size());
    ASSERT_EQ(series.Count(), n);
    std::uniform_int_distribution<int32> index(0, n);
    for (int32 trial = 0; trial < 3000; trial++) {
        int32 begin = index(random), end = index(random);
        if (trial % 3 == 0)
            end = std::min(n, begin + trial % 200); // short spans too
        if (begin > end)
            std::swap(begin, end);
        float low = std::numeric_limits<float>::max(), high = -low;
        bool any = false;
        for (int32 i = begin; i < end; i++) {
            if (std::isnan(samples[size_t(i)]))
                continue;
            low = std::min(low, samples[size_t(i)]);
            high = std::max(high, samples[size_t(i)]);
            any = true;
        }
        const Envelope::Range range = series.Span(begin, end);
        ASSERT_EQ(range.Empty(), !any) << begin << ".." << end;
        if (any) {
            ASSERT_EQ(range.min, low) << begin << ".." << end;
            ASSERT_EQ(range.max, high) << begin << ".." << end;
        }
    }
    EXPECT_TRUE(series.Span(5, 5).Empty());
    EXPECT_EQ(series.Span(-10, n + 10).min, series.Min()); // clamped to the samples
}

// Runs for the lanes (16 samples and more) and the plain loop: lanes of NaN
// alone, which zero comes first, and lengths no multiple of a lane's.
std::vector<std::vector<float>> LaneRuns()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {nan},
        std::vector<float>(17, nan),
        {nan, 2, nan, nan, nan, nan, nan, nan, -3, nan, 7, nan, nan, nan, nan, nan, nan, nan, 4},
        {0.0f, -0.0f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -0.0f, 0.0f},
        {5, -0.0f, 5, 5, 5, 5, 5, 5, 0.0f, 5, 5, 5, 5, 5, 5, 5, -0.0f},
        {-1, -0.0f, -1, -1, -1, -1, -1, -1, 0.0f, -1, -1, -1, -1, -1, -1, -1},
        {FLT_MAX, -FLT_MAX, 1e-30f, -1e-30f, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    };
}

// Taken in lanes, a run's min..max is bit for bit the one of its samples
// added one at a time.
TEST(Envelope, RangeOfARunIsTheOneOfItsSamplesOneByOne)
{
    const std::vector<std::vector<float>> runs = LaneRuns();
    for (size_t r = 0; r < runs.size(); r++) {
        const std::vector<float>& run = runs[r];
        Envelope::Range one;
        for (float value : run)
            one.Add(value);
        const Envelope::Range lanes = Envelope::RangeOf(run.data(), int32(run.size()));
        EXPECT_EQ(std::memcmp(&lanes.min, &one.min, sizeof(float)), 0) << "run " << r;
        EXPECT_EQ(std::memcmp(&lanes.max, &one.max, sizeof(float)), 0) << "run " << r;
    }
}

// Copying on the way, as a series stores a run, the samples land bit for
// bit and the min..max is the one taken without copying.
TEST(Envelope, CopyRangeOfCopiesBitForBitAndTakesTheSameRange)
{
    const std::vector<std::vector<float>> runs = LaneRuns();
    for (size_t r = 0; r < runs.size(); r++) {
        const std::vector<float>& run = runs[r];
        const int32 n = int32(run.size());
        std::vector<float> copy(run.size() + 1, 42.0f);
        const Envelope::Range copied = Envelope::CopyRangeOf(run.data(), n, copy.data());
        const Envelope::Range taken = Envelope::RangeOf(run.data(), n);
        EXPECT_EQ(std::memcmp(copy.data(), run.data(), run.size() * sizeof(float)), 0)
            << "run " << r;
        EXPECT_EQ(copy.back(), 42.0f) << "run " << r;
        EXPECT_EQ(std::memcmp(&copied, &taken, sizeof(Envelope::Range)), 0) << "run " << r;
    }
}

// Runs that fill the range by blocks widen it exactly as one sample at a time does.
TEST(Envelope, RunsWidenTheRangeAsSingleSamplesDo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> run = {nan, 5, nan, 3, 9, 9, -1};
    Series byRun(16), bySample(16);
    byRun.AddRun(run.data(), 1, int64(0));
    EXPECT_FALSE(byRun.RangeChanged());
    byRun.AddRun(run.data() + 1, int32(run.size()) - 1, int64(0));
    for (float v : run)
        bySample.AddValue(v);
    EXPECT_EQ(byRun.Min(), bySample.Min());
    EXPECT_EQ(byRun.Max(), bySample.Max());
    EXPECT_TRUE(byRun.RangeChanged());
}

} // namespace
