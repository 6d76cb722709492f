// One URL to scrape: what its responses show, and whether it is up. Its
// own window carries the probe up first, 1 when the scrape succeeded and 0
// when not, as Prometheus records it; a target that fails keeps its window,
// and going down and coming back are said once each.
#ifndef ZENTREL_SCRAPE_SCRAPE_TARGET_H
#define ZENTREL_SCRAPE_SCRAPE_TARGET_H

#include "HttpFetcher.h"
#include "ScrapeReader.h"
#include "SkipReporter.h"
#include "TargetUrl.h"
#include "WindowBook.h"

#include <string>
#include <vector>

namespace tools::scrape {

class ScrapeTarget {
public:
    // `window`: the window of series without the --window-by label.
    ScrapeTarget(TargetUrl url, std::string window, SeriesSelector& selector,
                 const std::string& windowBy, size_t maxSeries, size_t maxWindows);

    // The updates from one fetch's outcome at `now` (seconds, steady clock);
    // lines for standard error go to `notices`.
    std::vector<StatGroup> Take(const FetchOutcome& outcome, double now,
                                std::vector<std::string>* notices);
    const TargetUrl& Url() const { return fUrl; }
    // Whether the last scrape succeeded.
    bool Up() const { return !fDown; }

private:
    void AddUp(bool up, std::vector<StatGroup>* updates) const;
    void SetHealth(const std::string& error, std::vector<std::string>* notices);

    TargetUrl fUrl;
    std::string fWindow;
    ScrapeReader fReader;
    WindowBook fBook;
    SkipReporter fSkips;
    bool fDown = false;
};

} // namespace tools::scrape

#endif
