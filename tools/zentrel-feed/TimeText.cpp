/*
 * Reads dates and times of day from text and turns them into seconds since the epoch. The small
 * readers share a position that they move past what they accept, and ParseTimeText takes a text
 * only when that position ends at its last character. Its parts may come from separate cells:
 * Merge joins them, and Seconds then works out the moment, taking the day from the present when
 * there is no date.
 */
#include "TimeText.h"

#include "RealNumber.h"

#include <cctype>
#include <cmath>
#include <ctime>

namespace tools::feed {

namespace {

constexpr double kDay = 86400;

// Reads a run of `least` to `most` digits at `at` into `value`; false when
// there is none.
bool Digits(std::string_view text, size_t* at, size_t least, size_t most, int* value = nullptr)
{
    // The position stays moved on failure, so a caller that tries another form must set it back.
    // No caller asks for more than 9 digits, which fit an int.
    size_t count = 0;
    int read = 0;
    while (*at < text.size() && count < most &&
           std::isdigit(static_cast<unsigned char>(text[*at]))) {
        read = read * 10 + (text[*at] - '0');
        (*at)++;
        count++;
    }
    if (value != nullptr)
        *value = read;
    return count >= least;
}

// Moves only on a match, so it also serves to test for optional characters.
bool Char(std::string_view text, size_t* at, char c)
{
    if (*at >= text.size() || text[*at] != c)
        return false;
    (*at)++;
    return true;
}

// Only `a` is folded; `b` has to be lower case already.
bool EqualsFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// H:MM, HH:MM:SS, fractions of a second, and AM or PM after a blank.
bool TimeOfDay(std::string_view text, size_t* at, TimeParts* parts)
{
    int second = 0;
    if (!Digits(text, at, 1, 2, &parts->hour) || !Char(text, at, ':') ||
        !Digits(text, at, 2, 2, &parts->minute))
        return false;
    // Seconds may be missing, but a second colon must have two digits after it.
    if (Char(text, at, ':') && !Digits(text, at, 2, 2, &second))
        return false;
    parts->second = second;
    if (Char(text, at, '.') || Char(text, at, ',')) {
        const size_t start = *at;
        int fraction = 0;
        if (!Digits(text, at, 1, 9, &fraction))
            return false;
        // Divided by the digits read: ".25" is 25 / 10^2, or 0.25, and ".025" is 25 / 10^3.
        parts->second += fraction / std::pow(10.0, double(*at - start));
    }
    size_t blanks = *at;
    while (blanks < text.size() && text[blanks] == ' ')
        blanks++;
    // Blanks are passed only when AM or PM ends the text; otherwise they stay unread for the
    // caller to judge.
    if (blanks > *at && IsMeridiem(text.substr(blanks))) {
        const bool pm = std::tolower(static_cast<unsigned char>(text[blanks])) == 'p';
        // The remainder makes 12 AM hour 0 and 12 PM hour 12, while 1 PM becomes 13.
        parts->hour = parts->hour % 12 + (pm ? 12 : 0);
        *at = text.size();
    }
    parts->hasTime = true;
    return true;
}

// YYYY-MM-DD, MM/DD/YY(YY), DD.MM.YYYY.
bool Date(std::string_view text, size_t* at, TimeParts* parts)
{
    const size_t start = *at;
    parts->hasDate = true;
    // The three forms differ in their first separator, so each failed try starts again from the
    // same place.
    if (Digits(text, at, 4, 4, &parts->year) && Char(text, at, '-'))
        return Digits(text, at, 2, 2, &parts->month) && Char(text, at, '-') &&
               Digits(text, at, 2, 2, &parts->day);
    *at = start;
    if (Digits(text, at, 1, 2, &parts->month) && Char(text, at, '/') &&
        Digits(text, at, 1, 2, &parts->day) && Char(text, at, '/')) {
        const size_t year = *at;
        // Digits accepts a run of three, which is neither a short year nor a full one. Two digits
        // count from 2000, so "24" is 2024.
        if (!Digits(text, at, 2, 4, &parts->year) || *at - year == 3)
            return false;
        parts->year += *at - year == 2 ? 2000 : 0;
        return true;
    }
    *at = start;
    return Digits(text, at, 1, 2, &parts->day) && Char(text, at, '.') &&
           Digits(text, at, 1, 2, &parts->month) && Char(text, at, '.') &&
           Digits(text, at, 4, 4, &parts->year);
}

// Z, +HH:MM, -HHMM or nothing.
bool Zone(std::string_view text, size_t* at, TimeParts* parts)
{
    if (Char(text, at, 'Z')) {
        parts->hasZone = true;
        return true;
    }
    const bool east = Char(text, at, '+');
    // No zone is no error; the caller's check for the end of the text catches anything else that
    // stands here.
    if (!east && !Char(text, at, '-'))
        return true;
    int hours = 0, minutes = 0;
    if (!Digits(text, at, 2, 2, &hours))
        return false;
    Char(text, at, ':');
    if (!Digits(text, at, 2, 2, &minutes))
        return false;
    parts->hasZone = true;
    // "-0330" gives -(3 * 60 + 30) = -210 minutes.
    parts->zoneMinutes = (east ? 1 : -1) * (hours * 60 + minutes);
    return true;
}

} // namespace

bool ParseTimeText(std::string_view text, TimeParts* parts)
{
    *parts = TimeParts();
    // A date cannot pass for a time of day: of "2024-05-01" the hour takes "20" and then finds no
    // colon.
    size_t at = 0;
    if (TimeOfDay(text, &at, parts))
        return at == text.size();
    *parts = TimeParts();
    at = 0;
    if (!Date(text, &at, parts))
        return false;
    if (at == text.size())
        return true;
    if (!Char(text, &at, 'T') && !Char(text, &at, ' '))
        return false;
    return TimeOfDay(text, &at, parts) && Zone(text, &at, parts) && at == text.size();
}

// Date and time of day are taken over separately, and a half already present stays. The zone goes
// with the time of day it was written after.
void TimeParts::Merge(const TimeParts& other)
{
    if (!hasDate && other.hasDate) {
        hasDate = true;
        year = other.year;
        month = other.month;
        day = other.day;
    }
    if (!hasTime && other.hasTime) {
        hasTime = true;
        hour = other.hour;
        minute = other.minute;
        second = other.second;
        hasZone = other.hasZone;
        zoneMinutes = other.zoneMinutes;
    }
}

bool TimeParts::Seconds(double now, double* seconds) const
{
    if (!hasDate && !hasTime)
        return false;
    std::tm fields{};
    const std::time_t today = std::time_t(now);
    if (!hasDate)
        localtime_r(&today, &fields);
    else {
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
    }
    // mktime and timegm would carry month 13 over into the next year instead of failing, so the
    // ranges are checked first.
    if (hasDate && (month < 1 || month > 12 || day < 1 || day > 31))
        return false;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    // The seconds are added to the result further down, as this field would lose their fraction.
    fields.tm_sec = 0;
    // Lets mktime find out whether daylight saving time applies on that day.
    fields.tm_isdst = -1;
    // With a zone the fields are read as if UTC and the offset is taken off below: 12:00 at +02:00
    // is 12:00 less 7200 seconds, 10:00 UTC.
    const std::time_t whole = hasZone ? timegm(&fields) : std::mktime(&fields);
    // Hour 24 and second 60 are let through, for the end of a day and a leap second.
    if (whole == std::time_t(-1) || hour > 24 || minute > 59 || second >= 61)
        return false;
    *seconds = double(whole) + second - (hasZone ? zoneMinutes * 60.0 : 0);
    // Picks the day that puts the time nearest to now. At 00:00:05 a "23:59:58" lies 86393 seconds
    // ahead, more than half a day, so it moves back a day; the branch below does the reverse for a
    // time just past midnight.
    if (!hasDate && *seconds - now > kDay / 2)
        *seconds -= kDay; // yesterday's, read after midnight
    else if (!hasDate && now - *seconds > kDay / 2)
        *seconds += kDay;
    return true;
}

bool IsMeridiem(std::string_view text)
{
    return EqualsFolded(text, "am") || EqualsFolded(text, "pm");
}

bool IsTimeName(std::string_view name)
{
    // These must be lower case for EqualsFolded. The ".time" ending below is matched as written,
    // with no folding.
    for (std::string_view known : {"time", "timestamp", "ts", "epoch", "date", "datetime"})
        if (EqualsFolded(name, known))
            return true;
    return name.ends_with(".time");
}

bool EpochSeconds(std::string_view text, double* seconds)
{
    if (!ParseReal(text, RealSyntax{.plus = true}, seconds))
        return false;
    // Numbers this large are taken as milliseconds: 1700000000000 becomes 1700000000. As seconds,
    // 1e11 would lie beyond the year 5000.
    if (std::fabs(*seconds) > 1e11)
        *seconds /= 1000;
    return true;
}

} // namespace tools::feed
