/*
 * Checks how a probe stores samples and scales what it reads back. Readings are placed in the
 * range of the samples so far, (value - min) / (max - min), and become 0.5 when that gives no
 * number from 0 to 1. Samples go in through AddValue and come out through GetValue and AvgValue,
 * while ProbeInspector shows the probe's live state. Draw is called just to clear the
 * range-changed flag.
 */
#include "PrivateState.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>

namespace {

void Add(Probe& probe, std::initializer_list<float> samples)
{
    for (float sample : samples)
        probe.AddValue(sample);
}

TEST(ProbeSeries, NewProbeHasInvertedRangeAndReadsHalf)
{
    Probe probe("p", 16);
    ProbeInspector in(probe);
    EXPECT_EQ(in.Count(), 0);
    // The ends start inverted so that an ordinary first sample of either sign replaces both.
    EXPECT_EQ(in.Min(), FLT_MAX);
    EXPECT_EQ(in.Max(), -FLT_MAX);
    EXPECT_FALSE(in.RangeChanged());
    EXPECT_EQ(probe.GetValue(1L), 0.5f);
    EXPECT_EQ(probe.GetValue(0.3f), 0.5f);
    EXPECT_EQ(probe.AvgValue(0.5f), 0.5f);
}

TEST(ProbeSeries, CapacityArgument)
{
    // Zero and negative capacities fall back to 16; a positive one is taken as given, even 1.
    for (auto [given, expected] : {std::pair{0, 16}, {-5, 16}, {1, 1}, {7, 7}, {16, 16}}) {
        Probe probe("p", given);
        EXPECT_EQ(ProbeInspector(probe).Capacity(), expected) << given;
    }
}

TEST(ProbeSeries, FirstSampleSetsBothEnds)
{
    for (float sample : {5.0f, -3.0f}) {
        Probe probe("p", 16);
        probe.AddValue(sample);
        ProbeInspector in(probe);
        EXPECT_EQ(in.Min(), sample);
        EXPECT_EQ(in.Max(), sample);
        EXPECT_TRUE(in.RangeChanged());
        // With min equal to max the quotient is 0 / 0, which reads as 0.5.
        EXPECT_EQ(probe.GetValue(1L), 0.5f);
        EXPECT_EQ(probe.GetValue(0.0f), 0.5f);
        EXPECT_EQ(probe.AvgValue(1.0f), 0.5f);
    }
}

TEST(ProbeSeries, NthNewest)
{
    Probe probe("p", 16);
    Add(probe, {0, 10});
    EXPECT_EQ(probe.GetValue(1L), 1.0f);
    EXPECT_EQ(probe.GetValue(2L), 0.0f);
    EXPECT_EQ(probe.GetValue(3L), 0.0f);
    EXPECT_EQ(probe.GetValue(1000000L), 0.0f);
}

TEST(ProbeSeries, FractionOfHistoryInterpolates)
{
    Probe probe("p", 16);
    Add(probe, {0, 10, 20, 30});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fraction walks back from the newest sample by a * count places, stopping at the oldest.
    // For 0.3125 that is 1.25 places back from index 3: index 1.75, value 17.5, reading 17.5 / 30
    // = 7/12. Fractions outside 0 to 1, and NaN, read the same as fraction 0.5.
    const std::pair<float, double> cases[] = {
        {0.0f, 1.0},         {0.25f, 2.0 / 3}, {0.5f, 1.0 / 3},  {1.0f, 0.0},
        {0.3125f, 7.0 / 12}, {1.5f, 1.0 / 3},  {-1.0f, 1.0 / 3}, {nan, 1.0 / 3},
    };
    for (auto [a, expected] : cases)
        EXPECT_FLOAT_EQ(probe.GetValue(a), float(expected)) << a;
}

TEST(ProbeSeries, AverageDividesByTheUnroundedCount)
{
    Probe probe("p", 16);
    Add(probe, {0, 10, 20, 30});
    EXPECT_FLOAT_EQ(probe.AvgValue(0.5f), 1.0f / 6); // (0 + 10) / 2 = 5
    EXPECT_FLOAT_EQ(probe.AvgValue(0.625f), 0.4f);   // (0 + 10 + 20) / 2.5 = 12
    EXPECT_FLOAT_EQ(probe.AvgValue(1.0f), 0.5f);     // 60 / 4 = 15
    EXPECT_EQ(probe.AvgValue(0.0f), 0.5f);           // 0 / 0
}

// The block sums behind the average must give exactly the plain sum in
// index order, at and around every block edge.
TEST(ProbeSeries, AverageEqualsThePlainSumInIndexOrder)
{
    Probe probe("p", 16);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1000, 1000);
    const int32 n = 1000;
    std::vector<float> samples;
    for (int32 i = 0; i < n; i++) {
        samples.push_back(sample(random));
        probe.AddValue(samples.back());
    }
    ProbeInspector in(probe);
    for (int32 step = 0; step <= 200; step++) {
        const float x = float(step) / 200;
        // Widened from the same float that AvgValue receives: 20 / 200 becomes slightly more than
        // 0.1, so a is just over 100 and the loop takes 101 samples.
        const double a = double(x) * n;
        double sum = 0;
        for (int32 i = 0; i < a; i++)
            sum += samples[i];
        const double r = (sum / a - in.Min()) / (double(in.Max()) - in.Min());
        // At step 0, r is NaN and fails the comparisons, so 0.5 is expected.
        const float expected = r >= 0 && r <= 1 ? float(r) : 0.5f;
        ASSERT_EQ(probe.AvgValue(x), expected) << x;
    }
}

TEST(ProbeSeries, RangeChangesOnlyWhenItWidens)
{
    Probe probe("p", 16);
    Add(probe, {0, 10});
    probe.Draw(BRect()); // shows the range and clears the flag
    ProbeInspector in(probe);
    ASSERT_FALSE(in.RangeChanged());
    Add(probe, {10, 0, 5});
    EXPECT_FALSE(in.RangeChanged());
    probe.AddValue(-1);
    EXPECT_TRUE(in.RangeChanged());
}

TEST(ProbeSeries, NanIsStoredButLeavesTheRange)
{
    Probe probe("p", 16);
    Add(probe, {1, 2});
    probe.Draw(BRect());
    ProbeInspector in(probe);
    probe.AddValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(in.Count(), 3);
    EXPECT_EQ(in.Min(), 1);
    EXPECT_EQ(in.Max(), 2);
    EXPECT_FALSE(in.RangeChanged());
    EXPECT_EQ(probe.GetValue(1L), 0.5f);
}

TEST(ProbeSeries, InfiniteSampleReadsHalf)
{
    Probe probe("p", 16);
    Add(probe, {0, std::numeric_limits<float>::infinity()});
    // (inf - 0) / (inf - 0) is NaN, hence 0.5, while the finite sample gives 0 / inf = 0.
    EXPECT_EQ(probe.GetValue(1L), 0.5f);
    EXPECT_EQ(probe.GetValue(2L), 0.0f);
}

TEST(ProbeSeries, BufferDoublesAndKeepsEverySample)
{
    Probe probe("p", 16);
    ProbeInspector in(probe);
    for (int32 i = 0; i < 40; i++) {
        probe.AddValue(float(i));
        // The buffer doubles as soon as it is full, so a free slot remains after each AddValue:
        // the 16th sample already brings 32.
        const int32 expected = i + 1 < 16 ? 16 : i + 1 < 32 ? 32 : 64;
        ASSERT_EQ(in.Capacity(), expected) << "after sample " << i + 1;
        ASSERT_LT(in.Count(), in.Capacity());
    }
    for (int32 i = 0; i < 40; i++)
        ASSERT_EQ(in.Value(i), float(i));
}

TEST(ProbeSeries, ExtremeRangeDoesNotOverflow)
{
    Probe probe("p", 16);
    Add(probe, {-3e38f, 3e38f});
    // The range is 6e38, more than a float can hold, so the subtraction needs double.
    EXPECT_EQ(probe.GetValue(1L), 1.0f);
    EXPECT_EQ(probe.GetValue(2L), 0.0f);
    EXPECT_FLOAT_EQ(probe.AvgValue(1.0f), 0.5f);
}

} // namespace
