#include "TimeCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct TimeCase {
    std::string name;
    std::vector<int64> times;
};

std::vector<int64> Steady(int64 start, int64 step, int32 n)
{
    std::vector<int64> times;
    for (int32 i = 0; i < n; i++)
        times.push_back(start + step * i);
    return times;
}

// Arrivals every `period` ms, each late or early by up to `jitter` ms, kept to the millisecond.
std::vector<int64> Jittered(double period, double jitter, int32 n, uint32 seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> late(-jitter, jitter);
    std::vector<int64> times;
    for (int32 i = 0; i < n; i++)
        times.push_back(int64(std::floor(1.7e12 + period * i + late(random))));
    return times;
}

std::vector<TimeCase> Cases()
{
    std::vector<TimeCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one", {1766617200123}});
    cases.push_back({"steady 100 Hz", Steady(1766617200000, 10, 5000)});
    cases.push_back({"jittered 1 ms", Jittered(10, 1, 5000, 1)});
    cases.push_back({"jittered 40 ms", Jittered(50, 40, 3000, 2)});
    std::vector<int64> bursts;
    for (int32 burst = 0; burst < 40; burst++) {
        for (int32 i = 0; i < 100; i++)
            bursts.push_back(1766617200000 + burst * 60000 + i / 10);
    }
    cases.push_back({"bursts", bursts});
    std::vector<int64> steps = Steady(1766617200000, 10, 1500);
    for (size_t i = 500; i < steps.size(); i++)
        steps[i] += i < 1000 ? 3600000 : -7200000; // forward an hour, then back two
    steps.push_back(INT64_MAX);
    steps.push_back(INT64_MIN);
    steps.push_back(0);
    cases.push_back({"clock steps", steps});
    return cases;
}

// Every case reads back exactly, from the first time and from any index.
TEST(TimeCodec, ReadsBackExactlyAsStored)
{
    for (const TimeCase& c : Cases()) {
        TimeCodec codec;
        for (int64 t : c.times)
            ASSERT_TRUE(codec.Append(t));
        ASSERT_EQ(codec.Count(), int32(c.times.size())) << c.name;
        TimeCodec::Cursor cursor(codec, 0);
        for (size_t i = 0; i < c.times.size(); i++) {
            ASSERT_EQ(cursor.Time(), c.times[i]) << c.name << " at " << i;
            ASSERT_EQ(cursor.Next(), i + 1 < c.times.size()) << c.name << " at " << i;
        }
        for (size_t i = 0; i < c.times.size(); i += 97) {
            ASSERT_EQ(codec.At(int32(i)), c.times[i]) << c.name << " at " << i;
        }
        if (!c.times.empty()) {
            EXPECT_EQ(codec.Last(), c.times.back()) << c.name;
        }
    }
}

TEST(TimeCodec, SteadyTimesCostAboutABitEach)
{
    TimeCodec codec;
    for (int64 t : Steady(1766617200000, 10, 100000))
        codec.Append(t);
    EXPECT_LT(double(codec.Bytes()) / codec.Count(), 0.25);
}

TEST(TimeCodec, LowerBoundFindsTheFirstTimeNotEarlier)
{
    TimeCodec codec;
    std::vector<int64> times = Jittered(3, 2.5, 4000, 3);
    for (size_t i = 1; i < times.size(); i++)
        times[i] = std::max(times[i], times[i - 1]); // never falling, with runs of equal times
    for (int64 t : times)
        codec.Append(t);
    for (int64 target = times.front() - 5; target <= times.back() + 5; target += 7) {
        const int32 expected =
            int32(std::lower_bound(times.begin(), times.end(), target) - times.begin());
        ASSERT_EQ(codec.LowerBound(target), expected) << target;
    }
    // A cursor moving on keeps finding the same, also across checkpoints.
    TimeCodec::Cursor cursor(codec, 0);
    for (int64 target = times.front(); target <= times.back(); target += 1000) {
        cursor.SkipTo(target);
        ASSERT_EQ(cursor.Index(), codec.LowerBound(target)) << target;
    }
}

// Runs spread evenly, steady ones across checkpoints too, read back as computed.
TEST(TimeCodec, EvenRunsReadBackAsComputed)
{
    TimeCodec codec;
    std::vector<int64> expected;
    int64 since = 1766617200000;
    const std::pair<int64, int32> runs[] = {{0, 1},    {10, 1},     {0, 700}, {1000, 1000},
                                            {7, 3},    {5000, 1},   {1, 999}, {2000, 1000},
                                            {0, 1500}, {3600000, 2}};
    for (auto [span, n] : runs) {
        ASSERT_TRUE(codec.AppendEven(since, span, n));
        for (int32 j = 1; j <= n; j++)
            expected.push_back(since + span * j / n);
        since += span;
    }
    ASSERT_TRUE(codec.AppendEven(since - 50, 10, 5)); // from before the last time
    for (int32 j = 1; j <= 5; j++)
        expected.push_back(since - 50 + 2 * j);
    ASSERT_EQ(codec.Count(), int32(expected.size()));
    TimeCodec::Cursor cursor(codec, 0);
    for (size_t i = 0; i < expected.size(); i++, cursor.Next())
        ASSERT_EQ(cursor.Time(), expected[i]) << i;
}

std::vector<int64> ReadBack(const TimeCodec& codec)
{
    std::vector<int64> times;
    if (codec.Count() == 0)
        return times;
    TimeCodec::Cursor cursor(codec, 0);
    do
        times.push_back(cursor.Time());
    while (cursor.Next());
    return times;
}

// A run stored in one step reads back as the same times appended one by
// one: from an empty codec and after a jittered start, with and without a
// remainder, odd lengths, across checkpoints.
TEST(TimeCodec, RunsInOneStepReadBackAsTimesOneByOne)
{
    struct Run {
        int64 from; // `since` after the last time
        int64 span;
        int32 n;
    };
    const std::vector<Run> runs = {
        {0, 0, 1},    {0, 3, 1001},      {0, 1000, 1000}, {0, 999, 1000},
        {0, 0, 1537}, {-40, 10, 5},      {0, 7, 3},       {0, 2047, 2048},
        {25, 5, 513}, {0, 123457, 1023}, {0, 3600000, 2}, {0, 1, 100001},
    };
    for (const std::vector<int64>& start : {std::vector<int64>{}, Jittered(10, 3, 7, 5)}) {
        // Times one by one as given (AppendEven takes them so), and as
        // never falling (AppendRising's).
        TimeCodec even, rising, single, risingSingle;
        for (TimeCodec* codec : {&even, &rising, &single, &risingSingle}) {
            for (int64 t : start)
                codec->Append(t);
        }
        int64 since = start.empty() ? 1766617200000 : start.back();
        for (const Run& run : runs) {
            since += run.from;
            std::vector<int64> times;
            for (int32 j = 1; j <= run.n; j++)
                times.push_back(since + run.span * j / run.n);
            ASSERT_TRUE(even.AppendEven(since, run.span, run.n));
            ASSERT_EQ(rising.AppendRising(times.data(), run.n), run.n);
            for (int64 t : times) {
                single.Append(t);
                risingSingle.Append(std::max(t, risingSingle.Last()));
            }
            since = single.Last();
        }
        const std::vector<int64> expected = ReadBack(single);
        EXPECT_EQ(ReadBack(even), expected);
        EXPECT_EQ(ReadBack(rising), ReadBack(risingSingle));
        EXPECT_EQ(even.Last(), single.Last());
        for (int32 index : {0, 511, 512, 1025, single.Count() - 1})
            EXPECT_EQ(even.At(index), expected[size_t(index)]) << index;
    }
}

// Given times with falls, equal times, steady stretches and steps: stored
// as appended one by one, each fall taken as the time before it.
TEST(TimeCodec, RisingTimesReadBackAsTimesOneByOne)
{
    for (const TimeCase& c : Cases()) {
        std::vector<int64> given = c.times;
        const std::vector<int64> steady = Steady(1766617300000, 4, 1400);
        given.insert(given.end(), steady.begin(), steady.end());
        given.insert(given.end(), 700, 1766617400000); // equal times
        given.push_back(1766617000000);                // a fall
        TimeCodec rising, single;
        ASSERT_EQ(rising.AppendRising(given.data(), int32(given.size())), int32(given.size()));
        for (int64 t : given)
            single.Append(single.Count() > 0 ? std::max(t, single.Last()) : t);
        EXPECT_EQ(ReadBack(rising), ReadBack(single)) << c.name;
    }
}

} // namespace
