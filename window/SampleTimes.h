// SampleTimes: the times of the samples of one 'stat' message. A double
// field "sample_time" (seconds since the epoch) gives them: one value for
// the whole message, or one per sample of its longest float field, a
// shorter field's samples taking the last of those (its newest sample the
// newest time). Without that field, or with one that fits neither way or
// holds a time that is not a finite number of seconds within 1e11 of the
// epoch, the message's arrival does.
#ifndef ZENTREL_SAMPLE_TIMES_H
#define ZENTREL_SAMPLE_TIMES_H

#include <SupportDefs.h>

#include <vector>

class BMessage;
class Probe;

class SampleTimes {
public:
    // `arrival`: when the message arrived, in milliseconds since the epoch.
    SampleTimes(const BMessage* message, int64 arrival);

    // Appends one field's n values to the probe with their times, and
    // notes that they arrived.
    void AddRun(Probe* probe, const float* values, int32 n) const;

private:
    static bool InMilliseconds(double seconds, int64* milliseconds);
    static int32 LongestFloatField(const BMessage* message);

    int64 received;           // when the message arrived
    int64 arrival;            // the time of the message as a whole
    std::vector<int64> times; // one per sample of the longest field, or none
};

#endif
