/*
 * Decides at construction which times a message's samples get, then hands them to probes run by
 * run. Each early return leaves the arrival time standing, and the members change only after the
 * whole field has converted, so one bad value discards all the given times.
 */
#include "SampleTimes.h"

#include "Probe.h"
#include "StatProtocol.h"

#include <Message.h>

#include <cmath>
#include <cstring>

SampleTimes::SampleTimes(const BMessage* message, int64 arrivedAt)
    : received(arrivedAt), arrival(arrivedAt)
{
    const void* data = nullptr;
    int32 count = 0;
    if (message->FindArray(stat_protocol::kSampleTimeField, B_DOUBLE_TYPE, &data, &count) != B_OK)
        return;
    if (count != 1 && count != LongestFloatField(message))
        return;
    std::vector<int64> given(size_t(count), 0);
    for (int32 i = 0; i < count; i++) {
        double seconds;
        // Copied out bytewise, so `data` need not be aligned for a double.
        std::memcpy(&seconds, static_cast<const char*>(data) + size_t(i) * sizeof seconds,
                    sizeof seconds);
        if (!InMilliseconds(seconds, &given[size_t(i)]))
            return;
    }
    if (count == 1)
        arrival = given[0];
    else
        times = std::move(given);
}

bool SampleTimes::InMilliseconds(double seconds, int64* milliseconds)
{
    // Written as a negation so that NaN fails too; the bound keeps the product within int64.
    if (!(std::fabs(seconds) <= 1e11))
        return false;
    *milliseconds = std::llround(seconds * 1000.0);
    return true;
}

int32 SampleTimes::LongestFloatField(const BMessage* message)
{
    int32 longest = 0;
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message->GetInfo(B_FLOAT_TYPE, i, &name, &type, &count) == B_OK; i++)
        longest = std::max(longest, count);
    return longest;
}

void SampleTimes::AddRun(Probe* probe, const float* values, int32 n) const
{
    // With five times and n = 2, the run takes the times at indexes 3 and 4.
    if (times.empty() || n > int32(times.size()))
        probe->AddRun(values, n, arrival);
    else
        probe->AddRun(values, n, times.data() + times.size() - size_t(n));
    probe->Received(received);
}
