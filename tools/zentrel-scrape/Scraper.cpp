/*
 * Runs the cycle of fetching, converting, sending and sleeping until the stop flag is set. The
 * fetcher and fTargets are filled from the same list in the same order, so outcome i belongs to
 * target i. All targets share one selector, which is why notes on unmatched patterns wait until
 * every target has taken its outcome.
 */
#include "Scraper.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tools::scrape {

namespace {

using Clock = std::chrono::steady_clock;

// The longest sleep between looks at the stop flag.
constexpr std::chrono::milliseconds kNap{100};

std::vector<std::string> UrlsOf(const std::vector<TargetUrl>& urls)
{
    std::vector<std::string> texts;
    texts.reserve(urls.size());
    for (const TargetUrl& url : urls)
        texts.push_back(url.url);
    return texts;
}

// The clock's epoch is arbitrary, so these values are good only for differences between one
// another, as rates need.
double Seconds(Clock::time_point when)
{
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

} // namespace

// The interval doubles as the time limit of each fetch. The targets keep a reference to fSelector,
// which must therefore be declared before fTargets and so be destroyed after it.
Scraper::Scraper(const ScrapeOptions& options, ViewerLink& viewer, Writer notes)
    : fInterval(options.interval), fSelector(options.matches, options.drops),
      fFetcher(
          UrlsOf(options.targets),
          FetchLimits{
              long(std::chrono::duration_cast<std::chrono::milliseconds>(options.interval).count()),
              options.maxBytes}),
      fViewer(viewer), fNotes(std::move(notes))
{
    for (const TargetUrl& url : options.targets) {
        // With an id given, all targets share that one window.
        const std::string window = options.id.empty() ? url.hostPort : options.id;
        fTargets.push_back(std::make_unique<ScrapeTarget>(url, window, fSelector, options.windowBy,
                                                          options.maxSeries,
                                                          options.maxWindowsPerTarget));
    }
}

void Scraper::Run(const std::atomic<bool>& stop)
{
    while (!stop) {
        const Clock::time_point start = Clock::now();
        fFetcher.FetchAll(stop);
        // A fetch cut short by the stop is no real answer, and taking it could report healthy
        // targets as down.
        if (stop != 0)
            break;
        Round();
        // Counted from the start of the fetch: after 300 ms of work at a 1 s interval, 700 ms of
        // sleep remain. A round that overruns is followed at once by the next, and missed rounds
        // are not made up.
        const Clock::time_point next = start + fInterval;
        // With 250 ms left it sleeps about 100, 100 and 50 ms, looking at the flag before each.
        for (Clock::time_point now = Clock::now(); now < next && !stop; now = Clock::now())
            std::this_thread::sleep_for(std::min<Clock::duration>(next - now, kNap));
    }
}

// Rates go by the time each response ended, not by the slowest target's.
void Scraper::Round()
{
    std::vector<std::string> notices;
    std::vector<StatGroup> updates;
    bool anyScraped = false;
    for (size_t i = 0; i < fTargets.size(); i++) {
        const FetchOutcome& outcome = fFetcher.Outcome(i);
        std::vector<StatGroup> more =
            fTargets[i]->Take(outcome, Seconds(outcome.finished), &notices);
        std::move(more.begin(), more.end(), std::back_inserter(updates));
        // Up tells of the outcome just taken, so it must be asked after Take.
        anyScraped = anyScraped || fTargets[i]->Up();
    }
    // Only a scrape that gave series can tell that a pattern matches none.
    for (const std::string& notice : notices)
        fNotes(notice);
    if (anyScraped)
        for (const std::string& note : fSelector.TakeUnmatchedNotes())
            fNotes(note);
    fViewer.Send(updates);
}

} // namespace tools::scrape
