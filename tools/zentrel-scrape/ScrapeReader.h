// Reads one response body into the readings that the viewer is to show:
// each sample's role under its family's type, whether it is selected, and
// its window and probe name.
#ifndef ZENTREL_SCRAPE_SCRAPE_READER_H
#define ZENTREL_SCRAPE_SCRAPE_READER_H

#include "ExpositionParser.h"
#include "MetricFamilies.h"
#include "SeriesNames.h"
#include "SeriesSelector.h"
#include "StringMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

// A reading's names are the reader's, valid until its next Read.
struct Reading {
    std::string_view window;
    std::string_view probe;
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

    // Readings of series without the window label go to `defaultWindow`,
    // which outlives them.
    ScrapeResult Read(std::string_view body, const std::string& defaultWindow);

private:
    // What a series' text gives, worked out when it first comes and kept
    // for the scrapes after: a scrape of series seen before builds no name.
    struct KnownSeries {
        SeriesRole role = SeriesRole::Untyped; // what `shown` was decided under
        bool shown = false;
        bool ownWindow = false; // it has the window label
        bool tooLong = false;   // its full text is too long to match or show
        std::string window;
        std::string probe;
        size_t round = 0; // the last Read that saw it
    };
    KnownSeries& Know(const Sample& sample, SeriesRole role);
    void Name(KnownSeries& known, const Sample& sample, SeriesRole role);
    void Decide(KnownSeries& known, const Sample& sample, SeriesRole role);
    // Forgets the series that the last scrape did not give, once they are
    // many: a target whose names keep changing does not grow without end.
    void ForgetStaleSeries();

    void OnType(std::string_view name, MetricType type) override;
    void OnSample(const Sample& sample) override;
    void OnMalformed(size_t line, std::string_view text, std::string_view reason) override;

    SeriesSelector& fSelector;
    const std::string fWindowLabel;
    ExpositionParser fParser;
    MetricFamilies fFamilies;
    SeriesNames fNames;
    using KnownEntry = StringMap<KnownSeries>::value_type;
    StringMap<KnownSeries> fKnown; // by the series' text as the line gives it
    // The series of the last scrape and of this one, in their order: the
    // n-th sample of a target is mostly the n-th of its last scrape, found
    // without a hash. Entries stay where they are as the table grows.
    std::vector<KnownEntry*> fLastOrder;
    std::vector<KnownEntry*> fOrder;
    size_t fRound = 0;
    size_t fLastReadings = 0; // what the last scrape gave
    size_t fLastSamples = 0;
    const std::string* fDefaultWindow = nullptr;
    ScrapeResult fResult;
};

} // namespace tools::scrape

#endif
