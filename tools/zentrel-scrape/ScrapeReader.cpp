#include "ScrapeReader.h"

#include <algorithm>

namespace tools::scrape {

namespace {

// Far beyond any real series. Longer texts are not matched: std::regex
// recurses per character and would run out of stack on a huge label value.
constexpr size_t kLongestSeries = 4096;
// Series kept beyond twice those of the last scrape before the stale go.
constexpr size_t kStaleSlack = 4096;

} // namespace

ScrapeReader::ScrapeReader(SeriesSelector& selector, std::string windowLabel)
    : fSelector(selector), fWindowLabel(std::move(windowLabel))
{
}

ScrapeResult ScrapeReader::Read(std::string_view body, const std::string& defaultWindow)
{
    ForgetStaleSeries();
    fRound++;
    fResult = ScrapeResult();
    fResult.readings.reserve(fLastReadings);
    fFamilies.Clear();
    fDefaultWindow = &defaultWindow;
    fParser.Parse(body, *this);
    fLastReadings = fResult.readings.size();
    fLastSamples = fResult.samples;
    fLastOrder.swap(fOrder);
    fOrder.clear();
    return std::move(fResult);
}

void ScrapeReader::ForgetStaleSeries()
{
    if (fKnown.size() <= 2 * fLastSamples + kStaleSlack)
        return;
    std::erase_if(fKnown, [this](const auto& entry) { return entry.second.round != fRound; });
}

void ScrapeReader::OnType(std::string_view name, MetricType type)
{
    fFamilies.Declare(name, type);
}

// The series' entry: the n-th of the last scrape when it is that one,
// else found by its text, else made now.
ScrapeReader::KnownSeries& ScrapeReader::Know(const Sample& sample, SeriesRole role)
{
    const size_t place = fOrder.size();
    KnownEntry* entry = place < fLastOrder.size() && fLastOrder[place]->first == sample.series
                            ? fLastOrder[place]
                            : nullptr;
    if (entry == nullptr) {
        auto [found, added] = fKnown.try_emplace(std::string(sample.series));
        entry = &*found;
        if (added)
            Name(entry->second, sample, role);
    }
    KnownSeries& known = entry->second;
    if (known.role != role) {
        fNames.Take(sample);
        Decide(known, sample, role); // its family's type changed
    }
    known.round = fRound;
    fOrder.push_back(entry);
    return known;
}

void ScrapeReader::Name(KnownSeries& known, const Sample& sample, SeriesRole role)
{
    fNames.Take(sample);
    const std::string_view window = fWindowLabel.empty() ? "" : fNames.Value(fWindowLabel);
    known.ownWindow = !window.empty();
    known.window = window;
    fNames.ProbeName(fWindowLabel, &known.probe);
    Decide(known, sample, role);
}

// Whether the series is shown under `role`; fNames holds its labels.
void ScrapeReader::Decide(KnownSeries& known, const Sample& sample, SeriesRole role)
{
    std::string fullText;
    fNames.FullText(&fullText);
    known.role = role;
    known.tooLong = fullText.size() > kLongestSeries;
    if (known.tooLong) {
        known.shown = false;
        return;
    }
    std::string shownText;
    fNames.ProbeName("", &shownText);
    known.shown = fSelector.Shows({sample.name, shownText, fullText}, role);
}

void ScrapeReader::OnSample(const Sample& sample)
{
    fResult.samples++;
    const bool hasLe = std::any_of(sample.labels.begin(), sample.labels.end(),
                                   [](const Label& label) { return label.name == "le"; });
    const SeriesRole role = fFamilies.RoleOf(sample.name, hasLe);
    const KnownSeries& known = Know(sample, role);
    if (known.tooLong) {
        std::string fullText;
        fNames.Take(sample);
        fNames.FullText(&fullText);
        OnMalformed(sample.line, fullText, "a series longer than 4096 bytes");
        return;
    }
    if (!known.shown)
        return;
    Reading reading;
    reading.window = known.ownWindow ? std::string_view(known.window) : *fDefaultWindow;
    reading.probe = known.probe;
    reading.rate = IsRate(role);
    reading.value = sample.value;
    reading.timestamp = sample.timestamp;
    reading.line = sample.line;
    fResult.readings.push_back(reading);
}

void ScrapeReader::OnMalformed(size_t line, std::string_view text, std::string_view reason)
{
    fResult.Skip(line, text, reason);
}

// Keeps the earliest line skipped.
void ScrapeResult::Skip(size_t line, std::string_view text, std::string_view reason)
{
    skipped++;
    if (!firstSkipped || line < firstSkipped->line)
        firstSkipped = SkippedLine{line, std::string(text), std::string(reason)};
}

} // namespace tools::scrape
