// One statsd line, split into its parts: name:values|type[|@rate][|#tags].
// The views point into the received bytes and live as long as they do.
#ifndef ZENTREL_STATSD_STATSD_LINE_H
#define ZENTREL_STATSD_STATSD_LINE_H

#include <cstdint>
#include <string_view>

namespace tools::statsd {

enum class MetricType : uint8_t { Counter, Gauge, Timer, Set };

struct StatsdLine {
    std::string_view name;
    std::string_view values; // one or more, separated by ':'
    MetricType type = MetricType::Counter;
    double sampleRate = 1.0;
    std::string_view tags; // "k:v,k2" without the '#'; empty when none
};

// One number of a line; a gauge value with a leading sign is a change of
// the current value.
struct StatsdNumber {
    double value = 0;
    bool delta = false;
};

} // namespace tools::statsd

#endif
