// The scrape loop: every interval, fetches every target at once, turns the
// responses into window updates and sends them to the viewer.
#ifndef ZENTREL_SCRAPE_SCRAPER_H
#define ZENTREL_SCRAPE_SCRAPER_H

#include "HttpFetcher.h"
#include "ScrapeOptions.h"
#include "ScrapeTarget.h"
#include "SeriesSelector.h"
#include "ViewerLink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tools::scrape {

class Scraper {
public:
    using Say = std::function<void(const std::string& line)>;

    Scraper(const ScrapeOptions& options, const std::vector<TargetUrl>& urls, ViewerLink& viewer,
            Say say);

    // Scrapes until `stop` becomes non-zero.
    void Run(const std::atomic<bool>& stop);

private:
    void Round();

    const long fIntervalMs;
    SeriesSelector fSelector;
    std::vector<std::unique_ptr<ScrapeTarget>> fTargets;
    HttpFetcher fFetcher;
    ViewerLink& fViewer;
    Say fSay;
};

} // namespace tools::scrape

#endif
