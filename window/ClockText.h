// ClockText: times and durations as the viewer writes them. Times are in
// milliseconds since the epoch and shown in the local time zone.
#ifndef ZENTREL_CLOCK_TEXT_H
#define ZENTREL_CLOCK_TEXT_H

#include <SupportDefs.h>

#include <string>

class ClockText {
public:
    // ISO 8601 with milliseconds and the UTC offset: "2026-12-24T23:06:49.250+01:00".
    static std::string Iso(int64 time);
    // The time of day: "23:06:49.250".
    static std::string OfDay(int64 time);
    // A duration, short and rounded down: "0.4 s", "3.2 s", "12 s",
    // "2 min", "3 h", "2 d".
    static std::string Duration(int64 milliseconds);

private:
    struct Local {
        char date_time[32]; // "2026-12-24T23:06:49"
        char offset[8];     // "+01:00"
    };
    static const Local& LocalSecond(int64 seconds);
};

#endif
