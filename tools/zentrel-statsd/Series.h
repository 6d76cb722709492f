// One aggregated series: what came for one probe of one window since the
// last flush, and the fields a flush makes of it.
//   counter -> its rate per second over the interval (0 when nothing came)
//   gauge   -> its current value, repeated while nothing new comes
//   timer   -> NAME.mean, NAME.max, NAME.count, NAME.pNN, when values came
//   set     -> the number of distinct members in the interval
#ifndef ZENTREL_STATSD_SERIES_H
#define ZENTREL_STATSD_SERIES_H

#include "StatGroup.h"
#include "StatsdLine.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tools::statsd {

class Series {
public:
    // `percentiles` outlives the series.
    Series(MetricType type, const std::string& probe, const std::vector<double>& percentiles);

    MetricType Type() const { return fType; }

    // `keep`: a timer keeps the value for its percentiles (its count, mean
    // and max take every value).
    void Add(const StatsdNumber& number, double sampleRate, bool keep);
    // True when the member is new in this interval.
    bool AddMember(std::string_view member);

    // Appends this interval's fields and starts the next interval.
    void Flush(double intervalSeconds, std::vector<StatField>* fields);

    // "p90", "p99_9": the field suffix of a percentile.
    static std::string PercentileName(double percentile);

private:
    void FlushTimer(std::vector<StatField>* fields);

    MetricType fType;
    const std::vector<double>& fPercentiles;
    // The probe name, or for a timer its mean, max, count and percentile names.
    std::vector<std::string> fFieldNames;
    double fSum = 0; // counter: the sampled-up total; timer: the sum of values
    double fGauge = 0;
    double fCount = 0; // timer: values sampled up by their rates
    double fMax = 0;
    size_t fReceived = 0; // timer: values in the interval
    std::vector<double> fKept;
    std::unordered_set<std::string> fMembers;
};

} // namespace tools::statsd

#endif
