/*
 * Reads a duration as a number times a unit's length, and writes one back as a whole count of a
 * unit. Both directions use kUnits: UnitLength compares the whole suffix, so "m" and "ms" cannot
 * be confused, while DurationText depends on the table's order. Results are held in whole
 * microseconds.
 */
#include "Duration.h"

#include "RealNumber.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

struct Unit {
    std::string_view suffix;
    Duration length;
};

// Largest first, for DurationText.
constexpr Unit kUnits[] = {
    {"d", std::chrono::hours(24)},
    {"h", std::chrono::hours(1)},
    {"m", std::chrono::minutes(1)},
    {"s", std::chrono::seconds(1)},
    {"ms", std::chrono::milliseconds(1)},
    {"us", std::chrono::microseconds(1)},
    {"\u00b5s", std::chrono::microseconds(1)},
};

// A hundred years, far beyond any option's range, so that no sum overflows.
constexpr double kLongest = 100.0 * 365 * 24 * 3600 * 1e6;

std::optional<Duration> UnitLength(std::string_view suffix, DurationUnit bare)
{
    if (suffix.empty())
        return bare.length;
    for (const Unit& unit : kUnits)
        if (suffix == unit.suffix)
            return unit.length;
    return std::nullopt;
}

} // namespace

std::optional<Duration> ParseDuration(std::string_view text, DurationUnit bare)
{
    // Digits and a point, then the unit: no sign, no exponent, no "inf".
    const size_t unitAt = std::min(text.find_first_not_of("0123456789."), text.size());
    double number = 0;
    // Refuses an empty number, as in "ms", and one with two points, as in "1.2.3".
    if (!ParseReal(text.substr(0, unitAt), RealSyntax(), &number))
        return std::nullopt;
    const std::optional<Duration> unit = UnitLength(text.substr(unitAt), bare);
    if (!unit.has_value())
        return std::nullopt;
    const double microseconds = number * double(unit->count());
    // Checked before rounding, since llround has no defined result beyond its type's range; "1.5m"
    // gives 1.5 * 60000000 = 90000000.
    if (!std::isfinite(microseconds) || microseconds > kLongest)
        return std::nullopt;
    return Duration(std::llround(microseconds));
}

std::string DurationText(Duration duration)
{
    // Zero divides by every unit and would come out as "0d".
    if (duration.count() == 0)
        return "0s";
    // 90 s is no whole number of minutes, so it becomes "90s".
    for (const Unit& unit : kUnits)
        if (duration.count() % unit.length.count() == 0)
            return std::to_string(duration.count() / unit.length.count()) +
                   std::string(unit.suffix);
    return std::to_string(duration.count()) + "us";
}

} // namespace tools
