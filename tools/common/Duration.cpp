#include "Duration.h"

#include <cctype>
#include <charconv>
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
    const char* begin = text.data();
    const char* end = begin + text.size();
    double number = 0;
    // Digits first: no sign, no "inf" or "nan".
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return std::nullopt;
    const auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::fixed);
    if (error != std::errc())
        return std::nullopt;
    const std::optional<Duration> unit =
        UnitLength(std::string_view(stop, size_t(end - stop)), bare);
    if (!unit.has_value())
        return std::nullopt;
    const double microseconds = number * double(unit->count());
    if (!std::isfinite(microseconds) || microseconds > kLongest)
        return std::nullopt;
    return Duration(std::llround(microseconds));
}

std::string DurationText(Duration duration)
{
    if (duration.count() == 0)
        return "0s";
    for (const Unit& unit : kUnits)
        if (duration.count() % unit.length.count() == 0)
            return std::to_string(duration.count() / unit.length.count()) +
                   std::string(unit.suffix);
    return std::to_string(duration.count()) + "us";
}

} // namespace tools
