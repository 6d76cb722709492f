/*
 * Sorts incoming statsd lines into series and empties those series into per-window groups at each
 * flush. A line is parsed, matched to a series by its spelling or, failing that, by its window and
 * probe, and then its values are added. Series are known by their position in one vector, which
 * the windows and both lookup indexes share, so forgetting any of them means renumbering all of
 * these together. Byte budgets and counters cover one interval and restart at the flush.
 */
#include "StatsdAggregator.h"

#include "LineParser.h"
#include "StatProtocol.h"

#include <algorithm>

namespace tools::statsd {

// The settings member is declared before the namer and the limit text, so it is filled when they
// read it; the parameter has been moved from by then.
StatsdAggregator::StatsdAggregator(AggregatorSettings settings, Complaint onBadLine,
                                   Complaint onDroppedSeries)
    : fSettings(std::move(settings)), fOnBadLine(std::move(onBadLine)),
      fOnDroppedSeries(std::move(onDroppedSeries)), fNamer(fSettings.id, fSettings.tagsInNames),
      fLimitReason("more than " + std::to_string(fSettings.maxSeries) + " series")
{
}

StatsdAggregator::~StatsdAggregator() = default;

void StatsdAggregator::IngestPacket(std::string_view packet)
{
    CountPacket();
    IngestLines(packet);
}

void StatsdAggregator::IngestLines(std::string_view lines)
{
    // The loop below would skip an empty input, but it still has to count as one line.
    if (lines.empty()) {
        IngestLine(lines);
        return;
    }
    while (!lines.empty()) {
        const size_t newline = lines.find('\n');
        std::string_view line = lines.substr(0, newline);
        // The text "a\nb\n" gives two lines, while an empty line in the middle is still passed on
        // and counted.
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        IngestLine(line);
    }
}

void StatsdAggregator::IngestLine(std::string_view line)
{
    fCounts.lines++;
    StatsdLine parsed;
    const char* reason = LineParser::Parse(line, &parsed);
    if (reason == nullptr)
        reason = Apply(parsed);
    // A line kept out by the series limit comes back without a reason, so it counts as dropped and
    // not as bad.
    if (reason != nullptr) {
        fCounts.badLines++;
        if (fOnBadLine)
            fOnBadLine(reason, line);
    }
}

void StatsdAggregator::CountBadLine(std::string_view reason, std::string_view line)
{
    fCounts.lines++;
    fCounts.badLines++;
    if (fOnBadLine)
        fOnBadLine(reason, line);
}

const char* StatsdAggregator::Apply(const StatsdLine& line)
{
    // A set's members are text, everything else numbers: read them first, so
    // that a bad line makes no series.
    const bool set = line.type == MetricType::Set;
    if (const char* reason =
            set ? LineParser::CheckMembers(line) : LineParser::ParseNumbers(line, &fNumbers))
        return reason;
    const char* reason = nullptr;
    Series* series = SeriesFor(line, &reason);
    if (series == nullptr)
        return reason;
    if (set)
        ApplyMembers(line, series);
    else
        ApplyNumbers(line, series);
    return nullptr;
}

void StatsdAggregator::ApplyNumbers(const StatsdLine& line, Series* series)
{
    const bool timer = line.type == MetricType::Timer;
    for (const StatsdNumber& number : fNumbers) {
        // The cost is asked before Add, since adding is what may grow the buffer. A value that
        // fits in existing room costs 0 and is kept even when the budget is used up.
        const size_t cost = timer ? series->KeepCost() : 0;
        const bool keep = fKeptBytes + cost <= kMaxKeptBytes;
        if (keep)
            fKeptBytes += cost;
        series->Add(number, line.sampleRate, keep);
    }
}

void StatsdAggregator::ApplyMembers(const StatsdLine& line, Series* series)
{
    std::string_view rest = line.values;
    for (;;) {
        const size_t colon = rest.find(':');
        const std::string_view member = rest.substr(0, colon);
        const size_t cost = Series::MemberCost(member);
        // The budget is tested first, so a member that does not fit is never inserted. Only new
        // members are charged: a:b:a pays for a and b once each.
        if (fMemberBytes + cost <= kMaxMemberBytes && series->AddMember(member))
            fMemberBytes += cost;
        if (colon == std::string_view::npos)
            return;
        rest.remove_prefix(colon + 1);
    }
}

Series* StatsdAggregator::SeriesFor(const StatsdLine& line, const char** reason)
{
    // Lines spelled alike belong to the same series: most skip the naming.
    const std::string_view spelling = Spelling(line);
    // The spelling stays valid through the naming below, which writes the key buffer and not the
    // spelling buffer.
    std::optional<size_t> found = fSeriesBySpelling.Find(spelling);
    if (!found.has_value()) {
        found = NamedSeries(line, reason);
        if (!found.has_value())
            return nullptr;
        // With 10000 series at most 40000 spellings are remembered. A line beyond that, or with a
        // long spelling, still finds its series by key, only with more work.
        if (spelling.size() <= kMaxSpelling &&
            fSeriesBySpelling.Size() < kSpellingsPerSeries * fSettings.maxSeries)
            fSeriesBySpelling.Add(spelling, *found);
    }
    Series* series = fSeries[*found].get();
    // The type is not part of the key, so a name keeps the type of its first line until the series
    // expires.
    if (series->Type() != line.type) {
        *reason = "type differs from the series' first line";
        return nullptr;
    }
    return series;
}

std::string_view StatsdAggregator::Spelling(const StatsdLine& line)
{
    if (line.tags.empty())
        return line.name;
    // A name holds no '|', so the two parts stay apart.
    fSpelling.assign(line.name);
    fSpelling.push_back('|');
    fSpelling.append(line.tags);
    return fSpelling;
}

std::optional<size_t> StatsdAggregator::NamedSeries(const StatsdLine& line, const char** reason)
{
    *reason = fNamer.Name(line, &fWindowName, &fProbeName);
    if (*reason != nullptr)
        return std::nullopt;
    // The zero byte keeps the pairs apart: window a with probe bc must not share a key with window
    // ab and probe c.
    fKey.assign(fWindowName);
    fKey.push_back('\0');
    fKey.append(fProbeName);
    const std::optional<size_t> found = fSeriesByKey.Find(fKey);
    return found.has_value() ? found : NewSeries(line, reason);
}

std::optional<size_t> StatsdAggregator::NewSeries(const StatsdLine& line, const char** reason)
{
    // Timers are exempt because their fields carry a suffix such as .mean, so the bare probe name
    // never becomes a field.
    if (line.type != MetricType::Timer && stat_protocol::IsReservedField(fProbeName)) {
        *reason = "reserved probe name";
        return std::nullopt;
    }
    // The reason stays null here, which tells the callers that the limit and not the line was at
    // fault.
    if (fSeries.size() >= fSettings.maxSeries) {
        fCounts.droppedSeries++;
        if (fOnDroppedSeries)
            fOnDroppedSeries(fLimitReason, line.name);
        return std::nullopt;
    }
    // Taken before the push, this is the position the new series will have; the window and the key
    // index must store the same number.
    const size_t number = fSeries.size();
    fWindows[WindowIndex()].series.push_back(number);
    fSeriesByKey.Add(fKey, number);
    fSeries.push_back(
        std::make_unique<Series>(line.type, std::string(fProbeName), fSettings.percentiles));
    return number;
}

size_t StatsdAggregator::WindowIndex()
{
    if (const std::optional<size_t> found = fWindowByName.Find(fWindowName))
        return *found;
    fWindowByName.Add(fWindowName, fWindows.size());
    fWindows.push_back({std::string(fWindowName), {}});
    return fWindows.size() - 1;
}

FlushResult StatsdAggregator::Flush(double intervalSeconds)
{
    FlushResult result;
    // Expiry is only marked during the walk, because forgetting moves the series and windows being
    // walked.
    std::vector<bool> expired(fSeries.size());
    for (const Window& window : fWindows)
        FlushWindow(window, intervalSeconds, &result, &expired);
    if (std::find(expired.begin(), expired.end(), true) != expired.end())
        Forget(expired);
    // Copied after the windows are flushed, since flushing them adds to the dropped values.
    result.counts = fCounts;
    fCounts = IntervalCounts();
    fKeptBytes = 0;
    fMemberBytes = 0;
    return result;
}

void StatsdAggregator::FlushWindow(const Window& window, double intervalSeconds,
                                   FlushResult* result, std::vector<bool>* expired)
{
    StatGroup stat{window.id, {}};
    for (size_t index : window.series) {
        Series& series = *fSeries[index];
        if (const size_t dropped = series.Flush(intervalSeconds, &stat.fields)) {
            fCounts.droppedValues += dropped;
            result->droppedValue = window.id + "/" + series.FirstFieldName();
        }
        (*expired)[index] = series.IdleSeconds() >= fSettings.expireSeconds;
    }
    // A window whose series produced no fields is left out of the result but stays known.
    if (!stat.fields.empty())
        result->windows.push_back(std::move(stat));
}

void StatsdAggregator::Forget(const std::vector<bool>& expired)
{
    // Builds a table from old to new positions: if only the middle one of three expires, it holds
    // 0, gone, 1.
    std::vector<size_t> renumbered(fSeries.size(), KeyIndex::kGone);
    size_t kept = 0;
    for (size_t index = 0; index < fSeries.size(); index++) {
        if (expired[index])
            continue;
        renumbered[index] = kept;
        // The target never lies past the current index, so the swap cannot disturb entries still
        // to be visited. Survivors keep their order and the expired ones gather at the end, where
        // the resize destroys them.
        std::swap(fSeries[kept++], fSeries[index]);
    }
    fSeries.resize(kept);
    // Both indexes must use the same table before the next lookup, or they would point at the
    // wrong series.
    fSeriesByKey.Renumber(renumbered);
    fSeriesBySpelling.Renumber(renumbered);
    std::vector<size_t> windows(fWindows.size(), KeyIndex::kGone);
    size_t keptWindows = 0;
    for (size_t index = 0; index < fWindows.size(); index++) {
        std::vector<size_t>& series = fWindows[index].series;
        // Numbers are translated first, so the expired ones all turn into the gone mark and can be
        // erased together.
        for (size_t& number : series)
            number = renumbered[number];
        std::erase(series, KeyIndex::kGone);
        if (series.empty())
            continue;
        // Windows are compacted the same way, keeping their order of first appearance.
        windows[index] = keptWindows;
        std::swap(fWindows[keptWindows++], fWindows[index]);
    }
    fWindows.resize(keptWindows);
    fWindowByName.Renumber(windows);
}

} // namespace tools::statsd
