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
    // The probe name, or a timer's first field name.
    const std::string& FirstFieldName() const { return fFieldNames[0]; }

    // `keep`: a timer keeps the value for its percentiles (its count, mean
    // and max take every value).
    void Add(const StatsdNumber& number, double sampleRate, bool keep);
    // The bytes that keeping one more value takes from the heap: nothing
    // while the kept values have room, else what their buffer grows by.
    size_t KeepCost() const;
    // True when the member is new in this interval.
    bool AddMember(std::string_view member);
    // What a member costs in a set: its node, its share of the buckets, and
    // its text when that is too long to live inside the node.
    static size_t MemberCost(std::string_view member);

    // Seconds since a line last came for the series, as of the last flush.
    double IdleSeconds() const { return fIdleSeconds; }

    // Appends this interval's fields and starts the next interval; the
    // number of fields left out as beyond the range of a float.
    size_t Flush(double intervalSeconds, std::vector<StatField>* fields);

    // "p90", "p99_9": the field suffix of a percentile.
    static std::string PercentileName(double percentile);

private:
    size_t FlushTimer(std::vector<StatField>* fields);

    MetricType fType;
    const std::vector<double>& fPercentiles;
    // The probe name, or for a timer its mean, max, count and percentile names.
    std::vector<std::string> fFieldNames;
    double fSum = 0; // counter: the sampled-up total; timer: the sum of values
    double fGauge = 0;
    double fCount = 0; // timer: values sampled up by their rates
    double fMax = 0;
    size_t fReceived = 0; // timer: values in the interval
    bool fFresh = false;  // a line came since the last flush
    double fIdleSeconds = 0;
    std::vector<double> fKept;
    std::unordered_set<std::string> fMembers;
};

} // namespace tools::statsd

#endif
