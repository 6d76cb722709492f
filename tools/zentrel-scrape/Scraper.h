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
#include <memory>
#include <string>
#include <vector>

namespace tools::scrape {

class Scraper {
public:
    // The targets' notes go to `notes`.
    Scraper(const ScrapeOptions& options, ViewerLink& viewer, Writer notes);

    // Scrapes until `stop` becomes non-zero.
    void Run(const std::atomic<bool>& stop);

private:
    void Round();

    const Duration fInterval;
    SeriesSelector fSelector;
    std::vector<std::unique_ptr<ScrapeTarget>> fTargets;
    HttpFetcher fFetcher;
    ViewerLink& fViewer;
    Writer fNotes;
};

} // namespace tools::scrape

#endif
