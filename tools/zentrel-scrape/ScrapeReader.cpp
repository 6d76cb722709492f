#include "ScrapeReader.h"

#include <algorithm>

namespace tools::scrape {

namespace {

// Far beyond any real series. Longer texts are not matched: std::regex
// recurses per character and would run out of stack on a huge label value.
constexpr size_t kLongestSeries = 4096;

} // namespace

ScrapeReader::ScrapeReader(SeriesSelector& selector, std::string windowLabel)
    : fSelector(selector), fWindowLabel(std::move(windowLabel))
{
}

ScrapeResult ScrapeReader::Read(std::string_view body, const std::string& defaultWindow)
{
    fResult = ScrapeResult();
    fFamilies.Clear();
    fDefaultWindow = &defaultWindow;
    fParser.Parse(body, *this);
    return std::move(fResult);
}

void ScrapeReader::OnType(std::string_view name, MetricType type)
{
    fFamilies.Declare(name, type);
}

void ScrapeReader::OnSample(const Sample& sample)
{
    fResult.samples++;
    const bool hasLe = std::any_of(sample.labels.begin(), sample.labels.end(),
                                   [](const Label& label) { return label.name == "le"; });
    const SeriesRole role = fFamilies.RoleOf(sample.name, hasLe);
    fNames.Take(sample);
    fNames.FullText(&fFullText);
    if (fFullText.size() > kLongestSeries) {
        OnMalformed(sample.line, fFullText, "a series longer than 4096 bytes");
        return;
    }
    if (!fSelector.Shows(sample.name, fFullText, role))
        return;
    Reading reading;
    const std::string_view window = fWindowLabel.empty() ? "" : fNames.Value(fWindowLabel);
    reading.window = window.empty() ? *fDefaultWindow : std::string(window);
    fNames.ProbeName(fWindowLabel, &reading.probe);
    reading.rate = IsRate(role);
    reading.value = sample.value;
    reading.timestamp = sample.timestamp;
    reading.line = sample.line;
    fResult.readings.push_back(std::move(reading));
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
