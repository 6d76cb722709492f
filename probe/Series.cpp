#include "Series.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

Series::Series(int32 initialCapacity)
    : capacity(initialCapacity > 0 ? initialCapacity : 16), min_value(FLT_MAX), max_value(-FLT_MAX)
{
    GrowBuffer(0);
}

namespace {

// Runs of fewer samples leave the pages to fault as they are written.
const int32 kWarmedRun = 1 << 16;

} // namespace

Series::~Series()
{
    const auto held = warmer.Hold();
    free(values);
}

void Series::AddRun(const float* run, int32 n, int64 arrival)
{
    n = Room(n);
    if (n <= 0)
        return;
    const int64 since = count > 0 ? times.Last() : arrival;
    const int64 span = arrival > since ? arrival - since : 0;
    if (!times.AppendEven(since, span, n))
        return;
    StoreValues(run, n);
    WarmAhead(n);
}

void Series::AddRun(const float* run, int32 n, const int64* runTimes)
{
    n = Room(n);
    if (n <= 0)
        return;
    n = times.AppendRising(runTimes, n);
    StoreValues(run, n);
    WarmAhead(n);
}

void Series::WarmAhead(int32 n)
{
    if (n >= kWarmedRun && values != nullptr)
        warmer.Warm(values + count,
                    size_t(std::min<int64>(2 * int64(n), capacity - count)) * sizeof(float));
}

// When the buffer cannot grow to hold them all, as many as it holds.
int32 Series::Room(int32 n)
{
    if (n > 0 && int64(count) + n >= capacity)
        GrowBuffer(int32(std::min<int64>(int64(count) + n, INT32_MAX)));
    return values == nullptr ? 0 : std::min(n, capacity - 1 - count);
}

void Series::Received(int64 arrival)
{
    if (arrived) {
        intervals[size_t(interval_count % kIntervals)] = arrival - last_arrival;
        interval_count++;
    }
    last_arrival = arrival;
    arrived = true;
}

int64 Series::UsualInterval() const
{
    const int32 n = std::min(interval_count, kIntervals);
    if (n == 0)
        return 0;
    std::array<int64, kIntervals> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
    return sorted[size_t(n / 2)];
}

// Doubles the capacity until a free element follows `needed` samples and moves
// the buffer there; false, with the buffer as it was, when that cannot be done.
bool Series::GrowBuffer(int32 needed)
{
    int32 wanted = capacity;
    while (needed >= wanted) {
        if (wanted > INT32_MAX / 2)
            return false;
        wanted *= 2;
    }
    if (!envelope.Reserve(wanted))
        return false;
    const auto held = warmer.Hold();
    void* grown = realloc(values, size_t(wanted) * sizeof(float));
    if (grown == nullptr)
        return false;
    values = static_cast<float*>(grown);
    capacity = wanted;
    return true;
}

double Series::Normalised(double value) const
{
    const double r = (value - double(min_value)) / (double(max_value) - double(min_value));
    if (r >= 0.0 && r <= 1.0)
        return r == 0.0 ? 0.0 : r;
    return 0.5;
}

float Series::GetValue(long n) const
{
    return float(Normalised(Newest(n)));
}

float Series::GetValue(float a) const
{
    return float(Normalised(Interpolated(a)));
}

float Series::AvgValue(float x) const
{
    return float(Normalised(MeanOfOldest(x)));
}

// The n-th newest sample, clamped to the history; 0 without samples.
double Series::Newest(long n) const
{
    if (count < 1)
        return 0;
    return values[std::clamp<long>(long(count) - n, 0, count - 1)];
}

// The sample at fraction `a` of the history from the newest, interpolated.
double Series::Interpolated(float a) const
{
    if (!(a >= 0.0f && a <= 1.0f))
        a = 0.5f;
    if (count < 1)
        return 0;
    const double h = std::max(0.0, count - (double(a) * count + 1.0));
    const int32 i = int32(h);
    const double f = h - i;
    return f == 0.0 ? double(values[i]) : (1.0 - f) * values[i] + f * values[i + 1];
}

double Series::MeanOfOldest(float x) const
{
    const double a = double(x) * count;
    const int32 m = SummedCount(a);
    const double sum = m > 0 ? SumOfOldest(m) : 0.0;
    return sum / a;
}

int32 Series::SummedCount(double a) const
{
    return a > 0 ? int32(std::min<double>(std::ceil(a), count)) : 0;
}

// The stored block sums are the very partial sums of the loop in index order.
double Series::SumOfOldest(int32 m) const
{
    int32 block = m / kSumBlock;
    try {
        while (int32(prefix_sums.size()) <= block) {
            const int32 b = int32(prefix_sums.size());
            double sum = b == 0 ? 0.0 : prefix_sums[b - 1];
            for (int32 i = (b - 1) * kSumBlock; b > 0 && i < b * kSumBlock; i++)
                sum += values[i];
            prefix_sums.push_back(sum);
        }
    } catch (const std::bad_alloc&) {
        // No room for more block sums: add the rest one by one.
        block = std::min(block, int32(prefix_sums.size()) - 1);
    }
    double sum = block >= 0 ? prefix_sums[block] : 0.0;
    for (int32 i = std::max(block, 0) * kSumBlock; i < m; i++)
        sum += values[i];
    return sum;
}
