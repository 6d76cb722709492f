#include "Envelope.h"

#include <algorithm>
#include <new>

bool Envelope::Reserve(int32 samples)
{
    try {
        for (int32 level = 0; level < kLevels; level++) {
            const size_t wanted = size_t(samples) >> (kShift * (level + 1));
            if (wanted > blocks[level].capacity())
                blocks[level].reserve(wanted);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Level `level`'s filling block is complete: it is kept, and counts in
// the next level's.
void Envelope::Complete(int32 level)
{
    blocks[level].push_back(filling[level]);
    if (level + 1 < kLevels) {
        filling[level + 1].Add(filling[level]);
        if (blocks[level].size() % (size_t(1) << kShift) == 0)
            Complete(level + 1);
    }
    filling[level] = Range{};
}

Envelope::Range Envelope::Of(const float* values, int32 begin, int32 end) const
{
    return Span(values, kLevels - 1, std::max(begin, 0), std::min(end, count));
}

// The complete blocks of `level` inside the span, and the ends beside them
// from the level below (level -1: the samples themselves).
Envelope::Range Envelope::Span(const float* values, int32 level, int32 begin, int32 end) const
{
    Range range;
    if (begin >= end)
        return range;
    if (level < 0) {
        for (int32 i = begin; i < end; i++)
            range.Add(values[i]);
        return range;
    }
    const int32 shift = kShift * (level + 1);
    const int64 size = int64(1) << shift;
    const int32 first = int32((begin + size - 1) >> shift);
    const int32 last = std::min(end >> shift, int32(blocks[level].size()));
    if (first >= last)
        return Span(values, level - 1, begin, end);
    for (int32 b = first; b < last; b++)
        range.Add(blocks[level][size_t(b)]);
    range.Add(Span(values, level - 1, begin, int32(int64(first) << shift)));
    range.Add(Span(values, level - 1, int32(int64(last) << shift), end));
    return range;
}
