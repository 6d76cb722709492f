// Series: the samples of one probe in the order they arrived, with the
// smallest and largest seen so far, and the readers that the trace draws:
// the n-th newest sample, the sample at a fraction of the history, the mean
// of the oldest part of it, each normalised to 0..1 over the range.
//
// Samples are never removed or changed; the series only grows. It has no
// lock of its own: its probe's window lock covers it.
#ifndef ZENTREL_SERIES_H
#define ZENTREL_SERIES_H

#include <SupportDefs.h>

#include <vector>

class Series {
public:
    // `capacity`: room for that many samples at first (16 when not positive).
    explicit Series(int32 capacity);
    ~Series();
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    void AddValue(float value);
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
    bool GrowBuffer();

    float* values = nullptr;
    int32 capacity;
    int32 count = 0;
    float min_value;
    float max_value;
    bool range_changed = false;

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
    if (values == nullptr || count >= capacity) {
        // An earlier growth failed: try again, and drop the sample if there
        // is still no room for it.
        BufferCare();
        if (values == nullptr || count >= capacity)
            return;
    }
    if (value > max_value) {
        max_value = value;
        range_changed = true;
    }
    if (value < min_value) {
        min_value = value;
        range_changed = true;
    }
    values[count] = value;
    count++;
    BufferCare();
}

inline void Series::BufferCare()
{
    if (values == nullptr || count >= capacity)
        GrowBuffer();
}

#endif
