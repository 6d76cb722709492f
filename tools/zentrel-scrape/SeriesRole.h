// What a series is to the viewer, from its metric family's type and its
// name's suffix.
#ifndef ZENTREL_SCRAPE_SERIES_ROLE_H
#define ZENTREL_SCRAPE_SERIES_ROLE_H

namespace tools::scrape {

enum class SeriesRole {
    Counter,  // shown as a rate per second
    Gauge,    // shown as its value
    Untyped,  // shown as its value
    Quantile, // a summary's quantile, shown as its value
    Part,     // a histogram's or summary's _sum or _count: a rate, only when matched
    Bucket,   // a histogram's _bucket: a rate, only when a --match names it
    Hidden,   // never shown (OpenMetrics' _created)
};

inline bool IsRate(SeriesRole role)
{
    return role == SeriesRole::Counter || role == SeriesRole::Part || role == SeriesRole::Bucket;
}

// Shown without any --match.
inline bool ShownByDefault(SeriesRole role)
{
    return role == SeriesRole::Counter || role == SeriesRole::Gauge ||
           role == SeriesRole::Untyped || role == SeriesRole::Quantile;
}

} // namespace tools::scrape

#endif
