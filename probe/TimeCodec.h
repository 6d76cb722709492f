// TimeCodec: a list of times in whole milliseconds, stored compressed as the
// difference of successive differences (delta-of-delta), bit-packed: a
// steady clock costs one bit a time, a jitter of a millisecond three, and
// any step, forward or back, is kept exactly. A checkpoint every
// kCheckpoint times lets a reader start anywhere without decoding from the
// first time. Times are only appended.
#ifndef ZENTREL_TIME_CODEC_H
#define ZENTREL_TIME_CODEC_H

#include <SupportDefs.h>

#include <cstddef>
#include <vector>

class TimeCodec {
public:
    static constexpr int32 kCheckpoint = 512;

    // False, with nothing stored, when there is no memory for it.
    bool Append(int64 time);
    // Appends n times spread evenly after `since` up to `since + span`
    // (span >= 0): since + span * j / n for j = 1..n, in whole milliseconds.
    // False, with nothing stored, when there is no memory for them.
    bool AppendEven(int64 since, int64 span, int32 n);
    // Appends n times in order, one earlier than the time before it taken
    // as that time; how many were stored (fewer when memory ran out).
    int32 AppendRising(const int64* times, int32 n);
    int32 Count() const { return count; }
    int64 Last() const { return last_time; }
    // The time at `index` (0 <= index < Count()).
    int64 At(int32 index) const;
    // The first index whose time is at least `time` (Count() when none is),
    // for times that never fall.
    int32 LowerBound(int64 time) const;
    // The bytes the stored times take.
    size_t Bytes() const;

    // Reads the times in order from any index.
    class Cursor {
    public:
        Cursor(const TimeCodec& codec, int32 index);
        int32 Index() const { return index; }
        // The time at Index(); Index() < Count().
        int64 Time() const { return time; }
        // Moves on by one; false at the last time.
        bool Next();
        // Moves on to the first index at or after this one whose time is at
        // least `time` (Count() when none is), for times that never fall.
        void SkipTo(int64 time);

    private:
        void Seek(int32 index);
        uint64 Bits(int32 n);

        const TimeCodec* codec;
        int32 index = 0;
        int64 time = 0;
        int64 delta = 0;
        size_t bit = 0;
    };

private:
    struct Checkpoint {
        int64 time;  // of the time at its index
        int64 delta; // from the time before it
        size_t bit;  // where the code of the time after it starts
    };

    bool AppendCoded(int64 time);
    void Put(uint64 value, int32 n);
    bool Reserve(int64 bits, int32 times);
    // Appends n times after the last, each `delta` after the one before,
    // as zero codes: the last difference is `delta` (room for them reserved).
    void AppendSteady(int64 delta, int32 n);
    // Appends n times from `first` on, `delta` apart (room reserved).
    void AppendLine(int64 first, int64 delta, int32 n);
    // The last checkpoint earlier than `time`, or the first.
    int32 CheckpointBefore(int64 time) const;

    std::vector<uint64> words;
    size_t bits = 0;
    int32 count = 0;
    int64 last_time = 0;
    int64 last_delta = 0;
    std::vector<Checkpoint> checkpoints;
};

// A time as far after the last as the last after the one before is one
// zero bit, and the words are zero already: the common case, inline.
inline bool TimeCodec::Append(int64 time)
{
    if (count % kCheckpoint == 0 || int64(uint64(time) - uint64(last_time)) != last_delta ||
        bits + 1 > words.size() * 64)
        return AppendCoded(time);
    bits++;
    last_time = time;
    count++;
    return true;
}

#endif
