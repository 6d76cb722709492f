// Envelope: the smallest and largest sample of every block of 64 samples,
// of every 4096, every 262144 and every 16777216, kept as the samples
// arrive, so that the min..max of any span of a series costs at most
// 2 x 63 looks at each level instead of one per sample. NaN samples are
// left out: a span of NaN alone has no min..max.
#ifndef ZENTREL_ENVELOPE_H
#define ZENTREL_ENVELOPE_H

#include <SupportDefs.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

class Envelope {
public:
    struct Range {
        float min = FLT_MAX;
        float max = -FLT_MAX;

        bool Empty() const { return !(min <= max); }
        void Add(float value)
        {
            if (value < min)
                min = value;
            if (value > max)
                max = value;
        }
        void Add(const Range& other)
        {
            if (other.Empty())
                return;
            Add(other.min);
            Add(other.max);
        }
    };

    static constexpr int32 kBlock = 64; // samples in a block of the first level

    // The min..max of n samples, the very one that adding them one at a
    // time gives.
    static Range RangeOf(const float* values, int32 n);
    // The same, copying the samples to `to` on the way.
    static Range CopyRangeOf(const float* values, int32 n, float* to);

    // Room for the blocks of `samples` samples; false when there is no memory for it.
    bool Reserve(int32 samples);
    // Takes n more samples whose min..max is `part`; they stay within one
    // block: n <= kBlock - Count() % kBlock (room for them reserved).
    void Append(const Range& part, int32 n);
    int32 Count() const { return count; }
    // The min..max of values[begin .. end - 1]; `values` are the samples appended.
    Range Of(const float* values, int32 begin, int32 end) const;

private:
    template <bool kCopy> static Range Scan(const float* values, int32 n, float* to);

    static constexpr int32 kLevels = 4;
    static constexpr int32 kShift = 6; // kBlock blocks of a level make one of the next
    static_assert(kBlock == 1 << kShift);

    void Complete(int32 level);
    Range Span(const float* values, int32 level, int32 begin, int32 end) const;

    std::vector<Range> blocks[kLevels]; // the complete blocks of each level
    Range filling[kLevels];             // the block of each level that samples fill now
    int32 count = 0;
};

// In lanes of vector instructions. Lanes find the same extremes, but of a
// zero and a negative zero the first seen is the one kept, which the lanes
// may not know. An extreme that is a zero is the run's first zero, found
// without a second scan: no sample before it lay beyond it.
template <bool kCopy> inline Envelope::Range Envelope::Scan(const float* values, int32 n, float* to)
{
    constexpr int32 kLanes = 8;
    Range range;
    if (n < 2 * kLanes) { // a single sample above all
        for (int32 i = 0; i < n; i++) {
            if constexpr (kCopy)
                to[i] = values[i];
            range.Add(values[i]);
        }
        return range;
    }
    alignas(16) float low[kLanes], high[kLanes];
    int32 i = 0;
#if defined(__SSE2__)
    // min and max take the second operand unless the first is beyond it,
    // as Range::Add does: a NaN never replaces an extreme.
    __m128 low0 = _mm_set1_ps(FLT_MAX), low1 = low0;
    __m128 high0 = _mm_set1_ps(-FLT_MAX), high1 = high0;
    for (; i + kLanes <= n; i += kLanes) {
        const __m128 a = _mm_loadu_ps(values + i);
        const __m128 b = _mm_loadu_ps(values + i + 4);
        if constexpr (kCopy) {
            _mm_storeu_ps(to + i, a);
            _mm_storeu_ps(to + i + 4, b);
        }
        low0 = _mm_min_ps(a, low0);
        low1 = _mm_min_ps(b, low1);
        high0 = _mm_max_ps(a, high0);
        high1 = _mm_max_ps(b, high1);
    }
    _mm_store_ps(low, low0);
    _mm_store_ps(low + 4, low1);
    _mm_store_ps(high, high0);
    _mm_store_ps(high + 4, high1);
#else
    for (int32 k = 0; k < kLanes; k++) {
        low[k] = FLT_MAX;
        high[k] = -FLT_MAX;
    }
    for (; i + kLanes <= n; i += kLanes) {
        for (int32 k = 0; k < kLanes; k++) {
            const float value = values[i + k];
            if constexpr (kCopy)
                to[i + k] = value;
            low[k] = value < low[k] ? value : low[k];
            high[k] = value > high[k] ? value : high[k];
        }
    }
#endif
    for (int32 k = 0; k < kLanes; k++) {
        range.min = low[k] < range.min ? low[k] : range.min;
        range.max = high[k] > range.max ? high[k] : range.max;
    }
    for (; i < n; i++) {
        if constexpr (kCopy)
            to[i] = values[i];
        range.Add(values[i]);
    }
    if (range.min == 0.0f || range.max == 0.0f) {
        const float zero = *std::find(values, values + n, 0.0f);
        range.min = range.min == 0.0f ? zero : range.min;
        range.max = range.max == 0.0f ? zero : range.max;
    }
    return range;
}

inline Envelope::Range Envelope::RangeOf(const float* values, int32 n)
{
    return Scan<false>(values, n, nullptr);
}

inline Envelope::Range Envelope::CopyRangeOf(const float* values, int32 n, float* to)
{
    return Scan<true>(values, n, to);
}

// Every sample passes here: inline.
inline void Envelope::Append(const Range& part, int32 n)
{
    filling[0].Add(part);
    count += n;
    if (count % kBlock == 0)
        Complete(0);
}

#endif
