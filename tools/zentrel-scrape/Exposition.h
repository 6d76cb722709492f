// What the text exposition format carries: metric types and samples, as the
// parser hands them to its sink.
#ifndef ZENTREL_SCRAPE_EXPOSITION_H
#define ZENTREL_SCRAPE_EXPOSITION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tools::scrape {

enum class MetricType { Untyped, Counter, Gauge, Histogram, Summary };

struct Label {
    std::string_view name;
    std::string_view value; // unescaped
};

// One sample line. Every view is valid only during the sink's call.
struct Sample {
    std::string_view name;
    std::string_view series;       // the name and the labels' braces as the line gives them
    std::span<const Label> labels; // in the order of the line
    double value = 0;
    std::optional<int64_t> timestamp; // milliseconds since the epoch
    size_t line = 0;                  // 1-based
};

class ExpositionSink {
public:
    virtual ~ExpositionSink() = default;
    virtual void OnType(std::string_view name, MetricType type) = 0;
    virtual void OnSample(const Sample& sample) = 0;
    // A line that was skipped; `text` is the line as it came.
    virtual void OnMalformed(size_t line, std::string_view text, std::string_view reason) = 0;
};

} // namespace tools::scrape

#endif
