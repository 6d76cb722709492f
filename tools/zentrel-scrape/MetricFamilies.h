// The types that one exposition declares, and the role of each sample name
// under them: "x_bucket" of a histogram x, "x_total" of an OpenMetrics
// counter x, a "_total" name without a type, and so on.
#ifndef ZENTREL_SCRAPE_METRIC_FAMILIES_H
#define ZENTREL_SCRAPE_METRIC_FAMILIES_H

#include "Exposition.h"
#include "RoundMap.h"
#include "SeriesRole.h"

#include <string>
#include <string_view>

namespace tools::scrape {

class MetricFamilies {
public:
    // Forgets the types declared so far (keeping their names' room).
    void Clear() { fTypes.NewRound(); }
    void Declare(std::string_view name, MetricType type);
    // `hasLe`: the sample has an "le" label, as histogram buckets do.
    SeriesRole RoleOf(std::string_view sampleName, bool hasLe) const;

private:
    const MetricType* TypeOf(std::string_view name) const;
    static SeriesRole Untyped(std::string_view name, bool hasLe);

    RoundMap<MetricType> fTypes;
};

} // namespace tools::scrape

#endif
