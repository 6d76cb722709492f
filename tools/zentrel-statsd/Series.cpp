#include "Series.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace tools::statsd {

namespace {

// The viewer takes floats: sums beyond their range show as the largest one.
float ToField(double value)
{
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

} // namespace

Series::Series(MetricType type, const std::string& probe, const std::vector<double>& percentiles)
    : fType(type), fPercentiles(percentiles)
{
    if (type != MetricType::Timer) {
        fFieldNames.push_back(probe);
        return;
    }
    for (const char* suffix : {".mean", ".max", ".count"})
        fFieldNames.push_back(probe + suffix);
    for (double percentile : percentiles)
        fFieldNames.push_back(probe + "." + PercentileName(percentile));
}

std::string Series::PercentileName(double percentile)
{
    char text[32];
    std::snprintf(text, sizeof text, "p%g", percentile);
    std::string name(text);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

void Series::Add(const StatsdNumber& number, double sampleRate, bool keep)
{
    switch (fType) {
    case MetricType::Counter:
        fSum += number.value / sampleRate;
        break;
    case MetricType::Gauge:
        fGauge = number.delta ? fGauge + number.value : number.value;
        break;
    case MetricType::Timer:
        fMax = fReceived == 0 ? number.value : std::max(fMax, number.value);
        fSum += number.value;
        fCount += 1 / sampleRate;
        fReceived++;
        if (keep)
            fKept.push_back(number.value);
        break;
    case MetricType::Set:
        break;
    }
}

bool Series::AddMember(std::string_view member)
{
    return fMembers.emplace(member).second;
}

void Series::Flush(double intervalSeconds, std::vector<StatField>* fields)
{
    switch (fType) {
    case MetricType::Counter:
        fields->push_back({fFieldNames[0], ToField(fSum / intervalSeconds)});
        fSum = 0;
        break;
    case MetricType::Gauge:
        fields->push_back({fFieldNames[0], ToField(fGauge)});
        break;
    case MetricType::Timer:
        FlushTimer(fields);
        break;
    case MetricType::Set:
        fields->push_back({fFieldNames[0], ToField(double(fMembers.size()))});
        std::unordered_set<std::string>().swap(fMembers);
        break;
    }
}

// Percentiles as statsd takes them: the value below which the given share of
// the sorted values lies, the largest of that share.
void Series::FlushTimer(std::vector<StatField>* fields)
{
    if (fReceived == 0)
        return;
    fields->push_back({fFieldNames[0], ToField(fSum / double(fReceived))});
    fields->push_back({fFieldNames[1], ToField(fMax)});
    fields->push_back({fFieldNames[2], ToField(fCount)});
    std::sort(fKept.begin(), fKept.end());
    for (size_t i = 0; i < fPercentiles.size(); i++) {
        const double share = fPercentiles[i] / 100 * double(fKept.size());
        const size_t within = std::clamp<size_t>(size_t(std::llround(share)), 1, fKept.size());
        fields->push_back({fFieldNames[3 + i], ToField(fKept[within - 1])});
    }
    fSum = fCount = fMax = 0;
    fReceived = 0;
    // A burst leaves no large buffer behind.
    std::vector<double>().swap(fKept);
}

} // namespace tools::statsd
