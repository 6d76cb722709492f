/*
 * Gives each sample a role from the types declared so far in the same exposition. ScrapeReader
 * clears the types before each parse, passes every type line to Declare and asks RoleOf for every
 * sample, so a type counts only for samples after its line. RoleOf looks for a family under the
 * full name, then under the name without a known suffix, and then goes by the name alone.
 */
#include "MetricFamilies.h"

namespace tools::scrape {

namespace {

// A name that is nothing but the suffix does not match: "_total" alone gives false, so there is a
// family name left to look up.
bool EndsWith(std::string_view name, std::string_view suffix)
{
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// Call this only after EndsWith said yes: with a shorter name the subtraction would wrap around
// and the whole name would come back.
std::string_view Base(std::string_view name, std::string_view suffix)
{
    return name.substr(0, name.size() - suffix.size());
}

} // namespace

void MetricFamilies::Declare(std::string_view name, MetricType type)
{
    // Add's answer is dropped on purpose of the rule it keeps: the first type given for a name in
    // a round stands.
    fTypes.Add(name, type);
}

const MetricType* MetricFamilies::TypeOf(std::string_view name) const
{
    return fTypes.Find(name);
}

SeriesRole MetricFamilies::RoleOf(std::string_view name, bool hasLe) const
{
    // A family declared under the sample's own name.
    if (const MetricType* type = TypeOf(name)) {
        switch (*type) {
        case MetricType::Counter:
            return SeriesRole::Counter;
        case MetricType::Gauge:
            return SeriesRole::Gauge;
        case MetricType::Summary:
            return SeriesRole::Quantile;
        case MetricType::Histogram:
            return SeriesRole::Hidden; // a histogram has no sample of its own name
        case MetricType::Untyped:
            break;
        }
        return Untyped(name, hasLe);
    }
    // A sample of a family declared under the name without its suffix.
    struct Suffix {
        std::string_view text;
        MetricType family;
        SeriesRole role;
    };
    static constexpr Suffix kSuffixes[] = {
        {"_bucket", MetricType::Histogram, SeriesRole::Bucket},
        {"_sum", MetricType::Histogram, SeriesRole::Part},
        {"_count", MetricType::Histogram, SeriesRole::Part},
        {"_sum", MetricType::Summary, SeriesRole::Part},
        {"_count", MetricType::Summary, SeriesRole::Part},
        {"_total", MetricType::Counter, SeriesRole::Counter},
        {"_created", MetricType::Counter, SeriesRole::Hidden},
        {"_created", MetricType::Histogram, SeriesRole::Hidden},
        {"_created", MetricType::Summary, SeriesRole::Hidden},
    };
    // The suffix alone does not decide, as some have several rows. With x declared a summary,
    // "x_sum" fails the histogram row and takes the summary row, so it is a Part. With x a gauge
    // no row fits, and the name alone decides.
    for (const Suffix& suffix : kSuffixes) {
        if (!EndsWith(name, suffix.text))
            continue;
        const MetricType* type = TypeOf(Base(name, suffix.text));
        if (type != nullptr && *type == suffix.family)
            return suffix.role;
    }
    return Untyped(name, hasLe);
}

// Federation declares every series untyped: its names still tell counters
// and histogram buckets.
SeriesRole MetricFamilies::Untyped(std::string_view name, bool hasLe)
{
    if (EndsWith(name, "_total"))
        return SeriesRole::Counter;
    if (hasLe && EndsWith(name, "_bucket"))
        return SeriesRole::Bucket;
    return SeriesRole::Untyped;
}

} // namespace tools::scrape
