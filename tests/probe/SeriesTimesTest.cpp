#include "Series.h"

#include <gtest/gtest.h>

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

} // namespace
