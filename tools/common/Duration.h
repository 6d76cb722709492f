// Durations given on a command line: a number with a unit (250ms, 10s, 5m;
// us, ms, s, m, h and d), or a bare number in the option's own unit.
#ifndef ZENTREL_TOOLS_DURATION_H
#define ZENTREL_TOOLS_DURATION_H

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

using Duration = std::chrono::microseconds;

// The unit of a bare number, as help texts name it.
struct DurationUnit {
    Duration length;
    const char* name; // "milliseconds"
};

inline constexpr DurationUnit kMicroseconds{Duration(1), "microseconds"};
inline constexpr DurationUnit kMilliseconds{Duration(1000), "milliseconds"};
inline constexpr DurationUnit kSeconds{Duration(1000000), "seconds"};

// Nothing for text that is no duration, is negative or does not fit.
std::optional<Duration> ParseDuration(std::string_view text, DurationUnit bare);

// The duration in the largest unit that holds it whole: "250ms", "10s", "5m".
std::string DurationText(Duration duration);

} // namespace tools

#endif
