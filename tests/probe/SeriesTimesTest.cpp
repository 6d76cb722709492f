#include "Series.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

std::vector<int64> TimesOf(const Series& series)
{
    std::vector<int64> times;
    for (int32 i = 0; i < series.Count(); i++)
        times.push_back(series.Times().At(i));
    return times;
}

TEST(SeriesTimes, ARunIsSpreadEvenlySinceThePreviousOne)
{
    Series series(16);
    const float one[] = {1};
    const float four[] = {1, 2, 3, 4};
    series.AddRun(four, 4, 1000); // no run before: all at its arrival
    series.AddRun(one, 1, 1010);
    series.AddRun(four, 4, 1030);
    series.AddRun(four, 3, 1031); // 1 ms over 3 samples, kept to the millisecond
    EXPECT_EQ(TimesOf(series), (std::vector<int64>{1000, 1000, 1000, 1000, 1010, 1015, 1020, 1025,
                                                   1030, 1030, 1030, 1031}));
    EXPECT_EQ(series.Count(), 12);
    EXPECT_EQ(series.Sample(11), 3);
}

TEST(SeriesTimes, TimesNeverFall)
{
    Series series(16);
    const float values[] = {1, 2, 3};
    const int64 given[] = {5000, 4000, 6000};
    series.AddRun(values, 1, 2000);
    series.AddRun(values, 3, given);
    series.AddRun(values, 2, 1000); // an arrival before the last: at the last
    series.AddValue(9);             // a plain sample: at the time before it
    EXPECT_EQ(TimesOf(series), (std::vector<int64>{2000, 5000, 5000, 6000, 6000, 6000, 6000}));
}

// Runs of a message's values, with one arrival or a time each, store the
// times, the range and the envelope that the same samples store one at a
// time: odd lengths, across the envelope's blocks and the times' checkpoints.
TEST(SeriesTimes, RunsStoreWhatSamplesOneByOneStore)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values;
    for (int32 i = 0; i < 20000; i++)
        values.push_back(i % 997 == 0 ? nan : float((i * 7919) % 1013) - 500.0f);
    Series byRun(16), bySample(16);
    int32 next = 0;
    int64 arrival = 1766617200000;
    for (int32 n : {1, 63, 64, 65, 511, 4097, 3, 1023, 777}) {
        arrival += 5;
        byRun.AddRun(&values[size_t(next)], n, arrival);
        const int64 since = bySample.Count() > 0 ? bySample.Times().Last() : arrival;
        for (int32 j = 1; j <= n; j++) {
            const int64 time = since + (arrival - since) * j / n;
            bySample.AddRun(&values[size_t(next + j - 1)], 1, &time);
        }
        next += n;
    }
    std::vector<int64> given;
    for (int32 i = 0; i < 5001; i++)
        given.push_back(arrival + 2 * i + (i > 3000 ? 7 : 0));
    byRun.AddRun(&values[size_t(next)], int32(given.size()), given.data());
    for (size_t i = 0; i < given.size(); i++)
        bySample.AddRun(&values[size_t(next) + i], 1, &given[i]);

    ASSERT_EQ(byRun.Count(), bySample.Count());
    EXPECT_EQ(TimesOf(byRun), TimesOf(bySample));
    EXPECT_EQ(byRun.Min(), bySample.Min());
    EXPECT_EQ(byRun.Max(), bySample.Max());
    for (int32 begin = 0; begin < byRun.Count(); begin += 611) {
        for (int32 end : {begin + 1, begin + 64, begin + 4099, byRun.Count()}) {
            const Envelope::Range a = byRun.Span(begin, end), b = bySample.Span(begin, end);
            EXPECT_EQ(a.min, b.min) << begin << ".." << end;
            EXPECT_EQ(a.max, b.max) << begin << ".." << end;
        }
    }
}

TEST(SeriesTimes, UsualIntervalIsTheMedianOfTheLast32)
{
    Series series(16);
    EXPECT_EQ(series.UsualInterval(), 0);
    int64 t = 0;
    series.Received(t);
    EXPECT_EQ(series.UsualInterval(), 0);
    for (int32 i = 0; i < 20; i++)
        series.Received(t += 5000); // slow at first
    for (int32 i = 0; i < 20; i++)
        series.Received(t += i % 2 == 0 ? 90 : 110);
    EXPECT_EQ(series.UsualInterval(), 110); // 12 slow, 10 at 90, 10 at 110
    for (int32 i = 0; i < 7; i++)
        series.Received(t += 90);
    EXPECT_EQ(series.UsualInterval(), 90); // 5 slow, 17 at 90, 10 at 110
    EXPECT_EQ(series.LastArrival(), t);
}

// Large runs, warmed ahead, land in the series sample for sample.
TEST(SeriesTimes, LargeRunsWarmedAheadKeepEverySample)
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
