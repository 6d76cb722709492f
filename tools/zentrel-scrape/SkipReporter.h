// Says on standard error that lines of a target were skipped: the first
// skipped line, then at most one line per 10 s, escaped and cut short.
#ifndef ZENTREL_SCRAPE_SKIP_REPORTER_H
#define ZENTREL_SCRAPE_SKIP_REPORTER_H

#include "ReportLimiter.h"
#include "ScrapeReader.h"

#include <optional>
#include <string>

namespace tools::scrape {

class SkipReporter {
public:
    // The line to write after a scrape at `now` (seconds), if any.
    std::optional<std::string> Note(const ScrapeResult& result, double now);

private:
    ReportLimiter fLimiter{std::chrono::seconds(10)};
    size_t fUnreported = 0; // skipped since the last report
};

} // namespace tools::scrape

#endif
