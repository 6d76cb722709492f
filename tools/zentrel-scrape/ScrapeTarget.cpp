/*
 * Turns the outcome of one fetch into window updates and notices. Take passes the body through
 * fReader, which picks and names the series, and fBook, which makes updates of them; fSkips may
 * add a note on skipped lines. The health is settled last, because a body that arrived well can
 * still prove unreadable.
 */
#include "ScrapeTarget.h"

#include <algorithm>

namespace tools::scrape {

ScrapeTarget::ScrapeTarget(TargetUrl url, std::string window, SeriesSelector& selector,
                           const std::string& windowBy, size_t maxSeries, size_t maxWindows)
    : fUrl(std::move(url)), fWindow(std::move(window)), fReader(selector, windowBy),
      fBook(maxSeries, maxWindows)
{
}

std::vector<StatGroup> ScrapeTarget::Take(const FetchOutcome& outcome, double now,
                                          std::vector<std::string>* notices)
{
    std::vector<StatGroup> updates;
    std::string error = outcome.error;
    if (error.empty()) {
        ScrapeResult result = fReader.Read(outcome.body, fWindow);
        std::vector<const Reading*> repeated;
        // One good sample is enough for success: 1 sample and 5 bad lines is up, 0 samples and 5
        // bad lines is down. An empty body, with 0 of both, is up as well.
        if (result.samples == 0 && result.skipped > 0)
            error = "the response is not in the text exposition format";
        else
            updates = fBook.Apply(result.readings, now, &repeated, notices);
        // Repeats are added before Note is called, so that its count includes them. Their names
        // are views into fReader and hold until its next Read.
        for (const Reading* reading : repeated)
            result.Skip(reading->line, reading->probe, "a series given twice; the first is shown");
        if (const auto note = fSkips.Note(result, now))
            notices->push_back(fUrl.shown + ": " + *note);
    }
    SetHealth(error, notices);
    AddUp(error.empty(), &updates);
    return updates;
}

void ScrapeTarget::AddUp(bool up, std::vector<StatGroup>* updates) const
{
    auto own = std::find_if(updates->begin(), updates->end(),
                            [&](const StatGroup& update) { return update.id == fWindow; });
    // The window is missing when the scrape failed or when every series went to a window of its
    // own label value; up then gets a window update to itself.
    if (own == updates->end())
        own = updates->insert(updates->begin(), StatGroup{fWindow, {}});
    own->fields.insert(own->fields.begin(), StatField{"up", up ? 1.0f : 0.0f});
}

void ScrapeTarget::SetHealth(const std::string& error, std::vector<std::string>* notices)
{
    // Only a change is told. fDown starts false, so a first success is silent and a first failure
    // is not; a different error while still down adds no notice.
    const bool down = !error.empty();
    if (down && !fDown)
        notices->push_back(fUrl.shown + " is down: " + error);
    if (!down && fDown)
        notices->push_back(fUrl.shown + " is back");
    fDown = down;
}

} // namespace tools::scrape
