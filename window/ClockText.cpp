/*
 * Formats times and durations as text. Iso and OfDay split a time into seconds and milliseconds
 * and share LocalSecond, which does the costly calendar work once per second and thread.
 */
#include "ClockText.h"

#include <cmath>
#include <cstdio>
#include <ctime>

// The local form of one second, kept while times stay in it: a saved
// table asks for every sample's time in order.
const ClockText::Local& ClockText::LocalSecond(int64 seconds)
{
    // Dividing milliseconds by 1000 cannot give this value, so the first call always fills the
    // cache. The returned reference holds its text only until the same thread asks for another
    // second.
    thread_local int64 cached = INT64_MIN;
    thread_local Local local;
    if (seconds == cached)
        return local;
    const std::time_t when = std::time_t(seconds);
    std::tm tm{};
    // When the local form cannot be made, UTC with a zero offset stands in.
    if (localtime_r(&when, &tm) == nullptr) {
        gmtime_r(&when, &tm);
        tm.tm_gmtoff = 0;
    }
    std::strftime(local.date_time, sizeof local.date_time, "%Y-%m-%dT%H:%M:%S", &tm);
    const long offset = tm.tm_gmtoff;
    // An offset of -12600 seconds gives 210 minutes, written as "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    snprintf(local.offset, sizeof local.offset, "%c%02ld:%02ld", offset < 0 ? '-' : '+',
             minutes / 60 % 100, minutes % 60);
    cached = seconds;
    return local;
}

namespace {

// Whole seconds and the milliseconds after them, also before the epoch.
void Split(int64 time, int64* seconds, int32* milliseconds)
{
    *seconds = time / 1000 - (time % 1000 < 0 ? 1 : 0);
    *milliseconds = int32(time - *seconds * 1000);
}

} // namespace

std::string ClockText::Iso(int64 time)
{
    int64 seconds;
    int32 milliseconds;
    // A time of -1 splits into second -1 and 999 milliseconds.
    Split(time, &seconds, &milliseconds);
    const Local& local = LocalSecond(seconds);
    char text[64];
    snprintf(text, sizeof text, "%s.%03d%s", local.date_time, milliseconds, local.offset);
    return text;
}

std::string ClockText::OfDay(int64 time)
{
    int64 seconds;
    int32 milliseconds;
    Split(time, &seconds, &milliseconds);
    char text[64];
    // Skips the date and the "T", 11 characters.
    snprintf(text, sizeof text, "%s.%03d", LocalSecond(seconds).date_time + 11, milliseconds);
    return text;
}

std::string ClockText::Duration(int64 milliseconds)
{
    struct Unit {
        double size;
        const char* name;
    };
    static const Unit kUnits[] = {{1000, "s"}, {60000, "min"}, {3600000, "h"}, {86400000, "d"}};
    const double ms = double(milliseconds < 0 ? 0 : milliseconds);
    const Unit* unit = &kUnits[0];
    // The sizes ascend, so the last unit that fits wins; below one second it stays "s".
    for (const Unit& u : kUnits) {
        if (ms >= u.size)
            unit = &u;
    }
    const double amount = ms / unit->size;
    char text[32];
    // Rounding down first makes 9990 ms "9.9 s", where printing alone would give "10.0 s".
    if (amount < 10 && unit == &kUnits[0])
        snprintf(text, sizeof text, "%.1f %s", std::floor(amount * 10) / 10, unit->name);
    else
        snprintf(text, sizeof text, "%.0f %s", std::floor(amount), unit->name);
    return text;
}
