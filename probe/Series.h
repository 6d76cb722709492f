// Series: the samples of one probe in the order they arrived, with the
// smallest and largest seen so far, and the readers that the trace draws:
// the n-th newest sample, the sample at a fraction of the history, the mean
// of the oldest part of it, each normalised to 0..1 over the range.
//
// Every sample has a time, in milliseconds since the epoch, kept compressed
// (TimeCodec). A run of samples (one message's values of one field) that
// arrived at once is spread evenly over the time since the previous run;
// times never fall: one earlier than the last is stored as the last.
//
// Samples are never removed or changed; the series only grows. It has no
// lock of its own: its probe's window lock covers it. After a large run the
// pages the next two runs of that size would fill are faulted in beforehand,
// on another thread (PageWarmer).
#ifndef ZENTREL_SERIES_H
#define ZENTREL_SERIES_H

#include "Envelope.h"
#include "TimeCodec.h"

#include <PageWarmer.h>
#include <SupportDefs.h>

#include <algorithm>
#include <array>
#include <vector>

class Series {
public:
    // `capacity`: room for that many samples at first (16 when not positive).
    explicit Series(int32 capacity);
    ~Series();
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    // One sample, at the time of the sample before it (0 for the first).
    void AddValue(float value);
    // A run of n samples that arrived at `arrival`: the last takes that
    // time, the others are spaced evenly back to the previous sample's.
    void AddRun(const float* values, int32 n, int64 arrival);
    // A run of n samples with a time each.
    void AddRun(const float* values, int32 n, const int64* times);
    // Makes room for the next sample: after it, one element is free.
    void BufferCare();

    // The n-th newest sample (n >= 1), normalised to 0..1 over the range.
    float GetValue(long n) const;
    // The sample at fraction `a` of the history counted back from the
    // newest, interpolated between neighbours, normalised.
    float GetValue(float a) const;
    // The mean of the oldest fraction `x` of the history (x <= 1), normalised.
    float AvgValue(float x) const;

    int32 Count() const { return count; }
    int32 Capacity() const { return capacity; }
    float Sample(int32 index) const { return values[index]; }
    float Min() const { return min_value; }
    float Max() const { return max_value; }
    // A sample has widened the range since RangeShown().
    bool RangeChanged() const { return range_changed; }
    void RangeShown() { range_changed = false; }

    // The min..max of samples begin .. end - 1 (NaN left out), at a cost
    // of the blocks of the envelope it touches.
    Envelope::Range Span(int32 begin, int32 end) const { return envelope.Of(values, begin, end); }

    // The samples' times; Times().At(i) is sample i's.
    const TimeCodec& Times() const { return times; }
    // Notes that a run arrived at `now` (the viewer's clock, whatever times
    // its samples carry).
    void Received(int64 now);
    // When the last run arrived; 0 before any.
    int64 LastArrival() const { return last_arrival; }
    // The median of the intervals between the last 33 arrivals; 0 before two.
    int64 UsualInterval() const;

    // The readers before normalisation, and the normalisation itself.
    double Normalised(double value) const;
    double Newest(long n) const;
    double Interpolated(float a) const;
    double MeanOfOldest(float x) const;
    // The sum of the m oldest samples, added in index order.
    double SumOfOldest(int32 m) const;
    // How many of the oldest samples a mean over `a` samples adds up: every
    // index below a.
    int32 SummedCount(double a) const;
    // How many additions SumOfOldest costs at most.
    static constexpr int32 SumBlock() { return kSumBlock; }

private:
    bool GrowBuffer(int32 needed);
    bool Store(float value, int64 time);
    // How many of n more samples there is room for, growing the buffer.
    int32 Room(int32 n);
    // Stores n samples whose times are stored already.
    void StoreValues(const float* run, int32 n);
    // After a run of n samples: warms the room for two more as large, so
    // that the warming keeps a run ahead of the samples.
    void WarmAhead(int32 n);

    float* values = nullptr;
    int32 capacity;
    int32 count = 0;
    float min_value;
    float max_value;
    bool range_changed = false;
    TimeCodec times;
    Envelope envelope;
    PageWarmer warmer; // the buffer's pages ahead of the samples

    // The intervals between the last runs, oldest overwritten first.
    static constexpr int32 kIntervals = 32;
    std::array<int64, kIntervals> intervals{};
    int32 interval_count = 0;
    int64 last_arrival = 0;
    bool arrived = false;

    // Running sums of the samples, in index order, at every
    // kSumBlock-th index (a public constant, see SumBlock()): prefix_sums[b] is the sum of values[0
    // .. b * kSumBlock - 1]. Samples never change, so the sums stay valid and only grow; they let a
    // mean over any prefix cost at most kSumBlock additions.
    static constexpr int32 kSumBlock = 16;
    mutable std::vector<double> prefix_sums;
};

// Appending is the hot path of every message: inline.
inline void Series::AddValue(float value)
{
    Store(value, times.Last());
}

inline bool Series::Store(float value, int64 time)
{
    if (values == nullptr || count >= capacity) {
        // An earlier growth failed: try again, and drop the sample if there
        // is still no room for it.
        BufferCare();
        if (values == nullptr || count >= capacity)
            return false;
    }
    if (!times.Append(count > 0 && time < times.Last() ? times.Last() : time))
        return false;
    StoreValues(&value, 1);
    return true;
}

// The samples go in by the envelope's blocks: the min..max of each part
// widens the range and the block alike.
inline void Series::StoreValues(const float* run, int32 n)
{
    while (n > 0) {
        const int32 part = std::min(n, Envelope::kBlock - count % Envelope::kBlock);
        const Envelope::Range range = Envelope::CopyRangeOf(run, part, values + count);
        if (range.max > max_value) {
            max_value = range.max;
            range_changed = true;
        }
        if (range.min < min_value) {
            min_value = range.min;
            range_changed = true;
        }
        envelope.Append(range, part);
        count += part;
        run += part;
        n -= part;
    }
    BufferCare();
}

inline void Series::BufferCare()
{
    if (values == nullptr || count >= capacity)
        GrowBuffer(count);
}

#endif
