#include "Series.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace tools::statsd {

namespace {

// The viewer takes floats: a value beyond their range would show as infinite
// or as nothing at all, and is left out. False when it was.
bool Put(const std::string& name, double value, std::vector<StatField>* fields)
{
    if (!(std::fabs(value) <= FLT_MAX))
        return false;
    fields->push_back({name, static_cast<float>(value)});
    return true;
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
    fFresh = true;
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

size_t Series::KeepCost() const
{
    if (fKept.size() < fKept.capacity())
        return 0;
    return std::max<size_t>(fKept.capacity(), 1) * sizeof(double);
}

bool Series::AddMember(std::string_view member)
{
    fFresh = true;
    return fMembers.emplace(member).second;
}

size_t Series::MemberCost(std::string_view member)
{
    // A node holds the next pointer, the string and its hash: 48 bytes, 64
    // as the allocator hands them out; the buckets take 8 bytes a member,
    // twice that while they grow. A longer text is a block of its own, with
    // the allocator's header, rounded to 16.
    constexpr size_t kNode = 64 + 8 + 8;
    constexpr size_t kInlineText = 15;
    return kNode + (member.size() > kInlineText ? (member.size() + 1 + 8 + 15) / 16 * 16 : 0);
}

size_t Series::Flush(double intervalSeconds, std::vector<StatField>* fields)
{
    fIdleSeconds = fFresh ? 0 : fIdleSeconds + intervalSeconds;
    fFresh = false;
    size_t dropped = 0;
    switch (fType) {
    case MetricType::Counter:
        dropped += !Put(fFieldNames[0], fSum / intervalSeconds, fields);
        fSum = 0;
        break;
    case MetricType::Gauge:
        dropped += !Put(fFieldNames[0], fGauge, fields);
        break;
    case MetricType::Timer:
        dropped += FlushTimer(fields);
        break;
    case MetricType::Set:
        Put(fFieldNames[0], double(fMembers.size()), fields);
        std::unordered_set<std::string>().swap(fMembers);
        break;
    }
    return dropped;
}

// Percentiles as statsd takes them: the value below which the given share of
// the sorted values lies, the largest of that share.
size_t Series::FlushTimer(std::vector<StatField>* fields)
{
    if (fReceived == 0)
        return 0;
    // Each value is a float already; a sum of many may not be.
    size_t dropped = !Put(fFieldNames[0], fSum / double(fReceived), fields);
    Put(fFieldNames[1], fMax, fields);
    dropped += !Put(fFieldNames[2], fCount, fields);
    std::sort(fKept.begin(), fKept.end());
    for (size_t i = 0; i < fPercentiles.size(); i++) {
        const double share = fPercentiles[i] / 100 * double(fKept.size());
        const size_t within = std::clamp<size_t>(size_t(std::llround(share)), 1, fKept.size());
        Put(fFieldNames[3 + i], fKept[within - 1], fields);
    }
    fSum = fCount = fMax = 0;
    fReceived = 0;
    // A burst leaves no large buffer behind.
    std::vector<double>().swap(fKept);
    return dropped;
}

} // namespace tools::statsd
