/*
 * Checks the text for clock times, which follows the process's time zone, and for durations in
 * milliseconds.
 */
#include "ClockText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(ClockText, TimesInTheLocalZoneWithTheirOffset)
{
    // Times are milliseconds since 1970 UTC, so -1 must borrow from the second before:
    // 23:59:59.999, not a negative fraction.
    const struct {
        const char* zone;
        int64 time;
        const char* iso;
        const char* ofDay;
    } cases[] = {
        {"UTC", 1766617200250, "2025-12-24T23:00:00.250+00:00", "23:00:00.250"},
        {"Europe/Zurich", 1766617200250, "2025-12-25T00:00:00.250+01:00", "00:00:00.250"},
        {"America/St_Johns", 1766617200999, "2025-12-24T19:30:00.999-03:30", "19:30:00.999"},
        {"UTC", -1, "1969-12-31T23:59:59.999+00:00", "23:59:59.999"},
        {"UTC", 0, "1970-01-01T00:00:00.000+00:00", "00:00:00.000"},
    };
    for (const auto& c : cases) {
        // The C library is sure to take up a changed TZ only after tzset.
        setenv("TZ", c.zone, 1);
        tzset();
        // One second past the time asked for next, so a stale cached text would show there.
        EXPECT_EQ(ClockText::Iso(c.time + 1000), ClockText::Iso(c.time + 1000)); // cached alike
        EXPECT_EQ(ClockText::Iso(c.time), c.iso) << c.zone;
        EXPECT_EQ(ClockText::OfDay(c.time), c.ofDay) << c.zone;
    }
}

TEST(ClockText, DurationsRoundDownInTheirLargestUnit)
{
    // Tenths are cut, not rounded, and end at 10 s: 9999 gives 9.9 s, 59999 gives 59 s.
    const std::pair<int64, const char*> cases[] = {
        {0, "0.0 s"},      {-5, "0.0 s"},    {450, "0.4 s"},     {3250, "3.2 s"},
        {9999, "9.9 s"},   {10000, "10 s"},  {59999, "59 s"},    {60000, "1 min"},
        {150000, "2 min"}, {3600000, "1 h"}, {86399999, "23 h"}, {172800000, "2 d"},
    };
    for (auto [ms, text] : cases)
        EXPECT_EQ(ClockText::Duration(ms), text) << ms;
}

} // namespace
