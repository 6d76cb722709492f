/*
 * Scrapes every target once and prints the selected series, going from fetcher to reader to output
 * without a WindowBook, so the limit on probes per window does not shorten the list. A failed
 * target is noted and turns the exit status, while the others are still printed.
 */
#include "SeriesList.h"

#include "ExitStatus.h"
#include "HttpFetcher.h"
#include "ScrapeReader.h"
#include "SeriesSelector.h"

#include <atomic>

namespace tools::scrape {

int ListSeries(const ScrapeOptions& options, const Writer& notes, std::FILE* out)
{
    std::vector<std::string> urls;
    urls.reserve(options.targets.size());
    for (const TargetUrl& target : options.targets)
        urls.push_back(target.url);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.interval);
    HttpFetcher fetcher(urls, FetchLimits{long(limit.count()), options.maxBytes});
    // FetchAll requires a stop flag; this one stays false, so the call lasts until every fetch has
    // ended.
    const std::atomic<bool> never{false};
    fetcher.FetchAll(never);
    SeriesSelector selector(options.matches, options.drops);
    // Two targets count as windowed even when an id gives them the same window.
    const bool windowed = options.targets.size() > 1 || !options.windowBy.empty();
    int status = kExitDone;
    for (size_t i = 0; i < options.targets.size(); i++) {
        const TargetUrl& target = options.targets[i];
        const FetchOutcome& outcome = fetcher.Outcome(i);
        if (!outcome.error.empty()) {
            notes(target.shown + " is down: " + outcome.error);
            status = kExitRefused;
            continue;
        }
        ScrapeReader reader(selector, options.windowBy);
        const std::string window = options.id.empty() ? target.hostPort : options.id;
        // The loop keeps the whole temporary result alive, not just its readings. Their names are
        // views into `reader` and `window`, which must both outlive the loop.
        for (const Reading& reading : reader.Read(outcome.body, window).readings) {
            // The names are views without a promised end mark, so the length is passed along.
            if (windowed)
                std::fprintf(out, "%.*s\t", int(reading.window.size()), reading.window.data());
            std::fprintf(out, "%.*s\n", int(reading.probe.size()), reading.probe.data());
        }
    }
    for (const std::string& note : selector.TakeUnmatchedNotes())
        notes(note);
    return status;
}

} // namespace tools::scrape
