// What a column of times or dates looks like, and the time it stands for:
// times of day ("22:08:56", "9:05", "22:08:56.125", "10:08:56 PM"), dates
// ("2024-01-31", "12/24/26" month first, "31.12.2024" day first), and ISO
// 8601 date-times ("2024-01-31T22:08:56Z", "2024-01-31 22:08:56+01:00"). A
// column named like a time ("time", "timestamp", "ts", "epoch", or a saved
// CSV's "<name>.time") holds times even when they are plain numbers:
// seconds since the epoch, or milliseconds when above 1e11.
#ifndef ZENTREL_FEED_TIME_TEXT_H
#define ZENTREL_FEED_TIME_TEXT_H

#include <string_view>

namespace tools::feed {

// The parts of a time or date that a text gives.
struct TimeParts {
    bool hasDate = false;
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    int hour = 0, minute = 0;
    double second = 0;
    bool hasZone = false;
    int zoneMinutes = 0; // east of UTC

    // Takes the date or the time of `other` where this has none.
    void Merge(const TimeParts& other);
    // Seconds since the epoch; a time without a zone is local, one without a
    // date on the day that puts it nearest to `now` (seconds since the
    // epoch). False for a date that does not exist or parts without a time
    // or date.
    bool Seconds(double now, double* seconds) const;
};

bool ParseTimeText(std::string_view text, TimeParts* parts);
inline bool IsTimeText(std::string_view text)
{
    TimeParts parts;
    return ParseTimeText(text, &parts);
}
// "AM" or "PM" after a time of day, in any case.
bool IsMeridiem(std::string_view text);
bool IsTimeName(std::string_view name);
// The seconds since the epoch of a number in a time's column.
bool EpochSeconds(std::string_view text, double* seconds);

} // namespace tools::feed

#endif
