// Reads one response body into the readings that the viewer is to show:
// each sample's role under its family's type, whether it is selected, and
// its window and probe name.
#ifndef ZENTREL_SCRAPE_SCRAPE_READER_H
#define ZENTREL_SCRAPE_SCRAPE_READER_H

#include "ExpositionParser.h"
#include "MetricFamilies.h"
#include "SeriesNames.h"
#include "SeriesSelector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

struct Reading {
    std::string window;
    std::string probe;
    bool rate = false; // a counter: shown as its increase per second
    double value = 0;
    std::optional<int64_t> timestamp; // milliseconds, when the exposition gave one
    size_t line = 0;
};

struct SkippedLine {
    size_t line = 0;
    std::string text;
    std::string reason;
};

struct ScrapeResult {
    std::vector<Reading> readings; // in the order of the exposition
    size_t samples = 0;            // every sample line that parsed
    size_t skipped = 0;            // malformed lines and repeated series
    std::optional<SkippedLine> firstSkipped;

    void Skip(size_t line, std::string_view text, std::string_view reason);
};

class ScrapeReader : private ExpositionSink {
public:
    // `windowLabel`: the label whose value names a series' window (empty: none).
    ScrapeReader(SeriesSelector& selector, std::string windowLabel);

    // Readings of series without the window label go to `defaultWindow`.
    ScrapeResult Read(std::string_view body, const std::string& defaultWindow);

private:
    void OnType(std::string_view name, MetricType type) override;
    void OnSample(const Sample& sample) override;
    void OnMalformed(size_t line, std::string_view text, std::string_view reason) override;

    SeriesSelector& fSelector;
    const std::string fWindowLabel;
    ExpositionParser fParser;
    MetricFamilies fFamilies;
    SeriesNames fNames;
    std::string fFullText;
    const std::string* fDefaultWindow = nullptr;
    ScrapeResult fResult;
};

} // namespace tools::scrape

#endif
