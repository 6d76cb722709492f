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
    for (const TargetUrl& url : urls)
        texts.push_back(url.url);
    return texts;
}

double Seconds(Clock::time_point when)
{
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

} // namespace

Scraper::Scraper(const ScrapeOptions& options, const std::vector<TargetUrl>& urls,
                 ViewerLink& viewer, Say say)
    : fIntervalMs(options.intervalMs), fSelector(options.matches, options.drops),
      fFetcher(UrlsOf(urls), FetchLimits{options.intervalMs, options.maxBytes}), fViewer(viewer),
      fSay(std::move(say))
{
    for (const TargetUrl& url : urls) {
        const std::string window = options.id.empty() ? url.hostPort : options.id;
        fTargets.push_back(std::make_unique<ScrapeTarget>(url, window, fSelector, options.windowBy,
                                                          options.maxSeries));
    }
}

void Scraper::Run(const std::atomic<bool>& stop)
{
    while (!stop) {
        const Clock::time_point start = Clock::now();
        fFetcher.FetchAll(stop);
        if (stop != 0)
            break;
        Round();
        const Clock::time_point next = start + std::chrono::milliseconds(fIntervalMs);
        for (Clock::time_point now = Clock::now(); now < next && !stop; now = Clock::now())
            std::this_thread::sleep_for(std::min<Clock::duration>(next - now, kNap));
    }
}

// Rates go by the time each response ended, not by the slowest target's.
void Scraper::Round()
{
    std::vector<std::string> notices;
    std::vector<StatGroup> updates;
    for (size_t i = 0; i < fTargets.size(); i++) {
        const FetchOutcome& outcome = fFetcher.Outcome(i);
        std::vector<StatGroup> more =
            fTargets[i]->Take(outcome, Seconds(outcome.finished), &notices);
        std::move(more.begin(), more.end(), std::back_inserter(updates));
    }
    fViewer.Send(updates, &notices);
    for (const std::string& notice : notices)
        fSay(notice);
}

} // namespace tools::scrape
