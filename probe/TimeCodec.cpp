#include "TimeCodec.h"

#include <algorithm>
#include <new>

namespace {

// How a difference of differences d is written, by its size: a prefix of
// ones closed by a zero (none after the last class), then d in `width` bits
// (two's complement), with the class's bias added.
struct CodeClass {
    int32 prefix; // bits of the prefix
    uint64 code;  // its value, first bit lowest
    int32 width;
    int64 low; // the smallest d of the class
    int64 high;
};

constexpr CodeClass kClasses[] = {
    {1, 0b0, 0, 0, 0},
    {2, 0b01, 1, -1, 1}, // the bit picks -1 or 1
    {3, 0b011, 3, -4, 3},
    {4, 0b0111, 7, -64, 63},
    {5, 0b01111, 12, -2048, 2047},
    {6, 0b011111, 20, -(int64(1) << 19), (int64(1) << 19) - 1},
    {6, 0b111111, 64, INT64_MIN, INT64_MAX},
};
constexpr int32 kLongestPrefix = 6;
constexpr int32 kMaxCodeBits = kLongestPrefix + 64;

const CodeClass& ClassOf(int64 d)
{
    for (const CodeClass& c : kClasses) {
        if (d >= c.low && d <= c.high)
            return c;
    }
    return kClasses[std::size(kClasses) - 1];
}

} // namespace

// Room for `more` bits and the checkpoints of `times` more times. The
// words grow by doubling and are zero: a zero code is written by moving on.
// The checkpoints, one a kCheckpoint times, start at what the times need:
// most series need one or two.
bool TimeCodec::Reserve(int64 more, int32 times)
{
    try {
        const size_t wanted = (bits + size_t(more) + 63) / 64;
        if (wanted > words.size()) {
            if (wanted > words.capacity())
                words.reserve(std::max(wanted, 2 * words.capacity()));
            words.resize(wanted, 0);
        }
        const size_t marks = (size_t(count) + size_t(times) + kCheckpoint - 1) / kCheckpoint;
        if (marks > checkpoints.capacity())
            checkpoints.reserve(std::max(marks, 2 * checkpoints.capacity()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TimeCodec::Put(uint64 value, int32 n)
{
    if (n == 0)
        return;
    const size_t word = bits / 64;
    const int32 shift = int32(bits % 64);
    if (n < 64)
        value &= (uint64(1) << n) - 1;
    words[word] |= value << shift;
    if (shift + n > 64)
        words[word + 1] |= value >> (64 - shift);
    bits += n;
}

bool TimeCodec::AppendCoded(int64 time)
{
    if (!Reserve(kMaxCodeBits, 1))
        return false;
    const int64 delta = count == 0 ? 0 : int64(uint64(time) - uint64(last_time));
    if (count % kCheckpoint == 0) {
        checkpoints.push_back(Checkpoint{time, delta, bits});
    } else {
        const int64 d = int64(uint64(delta) - uint64(last_delta));
        const CodeClass& c = ClassOf(d);
        Put(c.code, c.prefix);
        if (c.width == 1)
            Put(d > 0 ? 1 : 0, 1);
        else
            Put(uint64(d), c.width);
    }
    last_time = time;
    last_delta = delta;
    count++;
    return true;
}

// The times are `step` = span / n apart, one millisecond more wherever the
// remainder's share, rest * j / n, reaches a further whole: a stair. From a
// stair to the next they are steady, and written as one run.
bool TimeCodec::AppendEven(int64 since, int64 span, int32 n)
{
    if (n <= 0)
        return true;
    // Every difference of differences is -1, 0 or 1 (three bits at most)
    // but for the first two times, and a coded time asks for room for the
    // longest code.
    if (!Reserve(3 * int64(kMaxCodeBits) + 3 * int64(n), n))
        return false;
    const int64 step = span / n;
    const int64 rest = span % n;
    for (int32 j = 1; j <= n;) {
        const int64 share = rest * j / n;
        const int64 stair = rest == 0 ? int64(n) + 1 : ((share + 1) * n + rest - 1) / rest;
        const int32 flat = int32(std::min<int64>(stair, int64(n) + 1) - j);
        AppendLine(since + step * j + share, step, flat);
        j += flat;
    }
    return true;
}

void TimeCodec::AppendLine(int64 first, int64 delta, int32 n)
{
    uint64 time = uint64(first);
    for (; n > 0 && (count == 0 || last_delta != delta || int64(time - uint64(last_time)) != delta);
         n--) {
        Append(int64(time));
        time += uint64(delta);
    }
    if (n > 0)
        AppendSteady(delta, n);
}

int32 TimeCodec::AppendRising(const int64* run, int32 n)
{
    int32 j = 0;
    while (j < n) {
        if (!Append(count > 0 && run[j] < last_time ? last_time : run[j]))
            return j;
        j++;
        // The times after it that go on as steadily: never falling, as the
        // difference is not negative, up to the largest time.
        int32 steady = 0;
        int64 next = last_time;
        while (last_delta >= 0 && j + steady < n &&
               !__builtin_add_overflow(next, last_delta, &next) && run[j + steady] == next)
            steady++;
        if (steady == 0)
            continue;
        if (!Reserve(steady, steady))
            return j;
        AppendSteady(last_delta, steady);
        j += steady;
    }
    return n;
}

void TimeCodec::AppendSteady(int64 delta, int32 n)
{
    while (n > 0) {
        if (count % kCheckpoint == 0) {
            last_time += delta;
            checkpoints.push_back(Checkpoint{last_time, delta, bits});
            count++;
            n--;
            continue;
        }
        // Zero codes up to the next checkpoint: the words are zero already.
        const int32 run = std::min(n, kCheckpoint - count % kCheckpoint);
        bits += size_t(run);
        last_time += delta * run;
        count += run;
        n -= run;
    }
    last_delta = delta;
}

int64 TimeCodec::At(int32 index) const
{
    return Cursor(*this, index).Time();
}

int32 TimeCodec::CheckpointBefore(int64 time) const
{
    auto first = std::lower_bound(checkpoints.begin(), checkpoints.end(), time,
                                  [](const Checkpoint& c, int64 t) { return c.time < t; });
    return first == checkpoints.begin() ? 0 : int32(first - checkpoints.begin()) - 1;
}

int32 TimeCodec::LowerBound(int64 time) const
{
    Cursor cursor(*this, 0);
    cursor.SkipTo(time);
    return cursor.Index();
}

size_t TimeCodec::Bytes() const
{
    return words.capacity() * sizeof(uint64) + checkpoints.capacity() * sizeof(Checkpoint);
}

TimeCodec::Cursor::Cursor(const TimeCodec& timeCodec, int32 at) : codec(&timeCodec)
{
    Seek(std::clamp(at, 0, std::max(codec->count - 1, 0)));
    while (index < at && Next()) {
    }
}

void TimeCodec::Cursor::Seek(int32 at)
{
    index = at - at % kCheckpoint;
    if (codec->count == 0)
        return;
    const Checkpoint& c = codec->checkpoints[size_t(index / kCheckpoint)];
    time = c.time;
    delta = c.delta;
    bit = c.bit;
}

uint64 TimeCodec::Cursor::Bits(int32 n)
{
    if (n == 0)
        return 0;
    const size_t word = bit / 64;
    const int32 shift = int32(bit % 64);
    uint64 value = codec->words[word] >> shift;
    if (shift + n > 64)
        value |= codec->words[word + 1] << (64 - shift);
    bit += n;
    return n < 64 ? value & ((uint64(1) << n) - 1) : value;
}

bool TimeCodec::Cursor::Next()
{
    if (index + 1 >= codec->count)
        return false;
    index++;
    if (index % kCheckpoint == 0) {
        Seek(index);
        return true;
    }
    int32 ones = 0;
    while (ones < kLongestPrefix && Bits(1) == 1)
        ones++;
    const CodeClass& c = kClasses[ones];
    int64 d = 0;
    if (c.width == 1) {
        d = Bits(1) == 1 ? 1 : -1;
    } else if (c.width == 64) {
        d = int64(Bits(64));
    } else if (c.width > 0) {
        const uint64 raw = Bits(c.width);
        const uint64 sign = uint64(1) << (c.width - 1);
        d = int64((raw ^ sign) - sign); // sign-extended
    }
    delta = int64(uint64(delta) + uint64(d));
    time = int64(uint64(time) + uint64(delta));
    return true;
}

void TimeCodec::Cursor::SkipTo(int64 target)
{
    if (codec->count == 0 || time >= target)
        return;
    // Far ahead: start from the last checkpoint before it, since every
    // time before that checkpoint is earlier still.
    const int32 block = codec->CheckpointBefore(target);
    if (block * kCheckpoint > index)
        Seek(block * kCheckpoint);
    while (time < target) {
        if (!Next()) {
            index = codec->count;
            return;
        }
    }
}
