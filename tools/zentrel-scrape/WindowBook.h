// The windows of one target and their probes: which windows there are (at
// most --max-windows-per-target, first come first served), which series got
// a probe (at most --max-series per window, likewise), and the last value
// of each counter, to show counters as rates.
#ifndef ZENTREL_SCRAPE_WINDOW_BOOK_H
#define ZENTREL_SCRAPE_WINDOW_BOOK_H

#include "ScrapeReader.h"
#include "StatGroup.h"
#include "StringMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

class WindowBook {
public:
    WindowBook(size_t maxSeries, size_t maxWindows);

    // The values of one scrape, made at `now` (seconds on a steady clock):
    // one update per window that had readings, in the order of the readings.
    // A reading of a probe that had one already in this scrape (a series
    // given twice) is left out and goes to `repeated`; lines for standard
    // error go to `notices`.
    std::vector<StatGroup> Apply(const std::vector<Reading>& readings, double now,
                                 std::vector<const Reading*>* repeated,
                                 std::vector<std::string>* notices);

private:
    struct Series {
        bool rate = false;
        bool timed = false; // its time came from the exposition
        bool hasLast = false;
        double last = 0;
        double lastTime = 0;
        std::optional<double> lastRate;
        long round = -1; // the last round that gave it a value
    };
    struct Window {
        StringMap<Series> series; // the series that have a probe
        bool toldLeftOut = false;
    };
    Series* Admit(Window& window, std::string_view probe);
    // The window's book, made when new; null when the target has all the
    // windows it may.
    Window* WindowOf(std::string_view id);
    static size_t& EntryOf(std::string_view id, StringMap<size_t>* map);
    void TellLeftOut(const StringMap<size_t>& leftOut, std::vector<std::string>* notices);
    static std::optional<double> Shown(Series& series, const Reading& reading, double time);
    static std::optional<float> AsFloat(std::optional<double> value);

    void TellWindowsLeftOut(const StringMap<size_t>& leftOut,
                            std::vector<std::string>* notices) const;

    size_t fMaxSeries;
    size_t fMaxWindows;
    long fRound = 0;
    StringMap<Window> fWindows;
};

} // namespace tools::scrape

#endif
