#include "WindowBook.h"

#include "StatProtocol.h"
#include "TerminalText.h"

#include <cmath>
#include <limits>

namespace tools::scrape {

WindowBook::WindowBook(size_t maxSeries, size_t maxWindows)
    : fMaxSeries(maxSeries), fMaxWindows(maxWindows)
{
}

// The value to show for a reading, if any: a gauge's value; a counter's
// increase per second since its last reading, counted from 0 after a fall
// (a reset); the last rate again when no time has passed.
std::optional<double> WindowBook::Shown(Series& series, const Reading& reading, double time)
{
    if (!reading.rate)
        return reading.value;
    if (std::isnan(reading.value)) {
        series.hasLast = false; // no base for the next rate
        return std::nullopt;
    }
    if (series.hasLast && time <= series.lastTime)
        return series.lastRate;
    std::optional<double> rate;
    if (series.hasLast) {
        const double increase =
            reading.value >= series.last ? reading.value - series.last : reading.value;
        rate = increase / (time - series.lastTime);
    }
    series.hasLast = true;
    series.last = reading.value;
    series.lastTime = time;
    series.lastRate = rate;
    return rate;
}

// The series' state when it has a probe or gets one now; nothing when the
// window is full.
WindowBook::Series* WindowBook::Admit(Window& window, std::string_view probe)
{
    const auto known = window.series.find(probe);
    if (known != window.series.end())
        return &known->second;
    if (window.series.size() >= fMaxSeries)
        return nullptr;
    return &window.series.try_emplace(std::string(probe)).first->second;
}

WindowBook::Window* WindowBook::WindowOf(std::string_view id)
{
    const auto known = fWindows.find(id);
    if (known != fWindows.end())
        return &known->second;
    if (fWindows.size() >= fMaxWindows)
        return nullptr;
    return &fWindows.try_emplace(std::string(id)).first->second;
}

// A value the viewer's floats hold; nothing for NaN, infinities and values
// beyond a float's range.
std::optional<float> WindowBook::AsFloat(std::optional<double> value)
{
    if (!value || !(std::fabs(*value) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

// The entry of `id`, added with a value of 0 when there is none.
size_t& WindowBook::EntryOf(std::string_view id, StringMap<size_t>* map)
{
    const auto known = map->find(id);
    if (known != map->end())
        return known->second;
    return map->try_emplace(std::string(id), 0).first->second;
}

std::vector<StatGroup> WindowBook::Apply(const std::vector<Reading>& readings, double now,
                                         std::vector<const Reading*>* repeated,
                                         std::vector<std::string>* notices)
{
    fRound++;
    std::vector<StatGroup> updates;
    StringMap<size_t> updateOf; // window id -> 1 + index in `updates`
    StringMap<size_t> leftOut;
    StringMap<size_t> windowsLeftOut; // window id -> its readings
    // Readings come in runs of one window: its update and book are kept.
    std::string_view window;
    size_t update = 0;
    Window* book = nullptr;
    for (size_t i = 0; i < readings.size(); i++) {
        const Reading& reading = readings[i];
        if (stat_protocol::IsReservedField(reading.probe))
            continue;
        if (i == 0 || reading.window != window) {
            window = reading.window;
            book = WindowOf(window);
            if (book != nullptr) {
                size_t& index = EntryOf(window, &updateOf);
                if (index == 0) {
                    updates.push_back({std::string(window), {}});
                    index = updates.size();
                }
                update = index - 1;
            }
        }
        if (book == nullptr) {
            EntryOf(window, &windowsLeftOut)++;
            continue;
        }
        Series* state = Admit(*book, reading.probe);
        if (state == nullptr) {
            EntryOf(window, &leftOut)++;
            continue;
        }
        if (state->round == fRound) {
            repeated->push_back(&reading);
            continue;
        }
        if (state->rate != reading.rate || state->timed != reading.timestamp.has_value()) {
            // A series whose type changed, or whose clock did, starts again.
            *state = Series();
            state->rate = reading.rate;
            state->timed = reading.timestamp.has_value();
        }
        state->round = fRound;
        const double time = reading.timestamp ? double(*reading.timestamp) / 1000 : now;
        if (const std::optional<float> value = AsFloat(Shown(*state, reading, time)))
            updates[update].fields.push_back({std::string(reading.probe), *value});
    }
    TellLeftOut(leftOut, notices);
    TellWindowsLeftOut(windowsLeftOut, notices);
    return updates;
}

void WindowBook::TellWindowsLeftOut(const StringMap<size_t>& leftOut,
                                    std::vector<std::string>* notices) const
{
    if (leftOut.empty())
        return;
    notices->push_back(std::to_string(leftOut.size()) + " more windows left out, past " +
                       "--max-windows-per-target " + std::to_string(fMaxWindows) +
                       " (one of them \"" + TerminalText(leftOut.begin()->first) + "\")");
}

void WindowBook::TellLeftOut(const StringMap<size_t>& leftOut, std::vector<std::string>* notices)
{
    for (const auto& [id, count] : leftOut) {
        Window& window = fWindows[id];
        if (window.toldLeftOut)
            continue;
        window.toldLeftOut = true;
        notices->push_back("window \"" + TerminalText(id) + "\": " + std::to_string(count) +
                           " series left out, past --max-series " + std::to_string(fMaxSeries));
    }
}

} // namespace tools::scrape
