// Takes statsd packets and lines, keeps one Series per window and probe, and
// turns them into one StatGroup per window on every flush. Never more than
// `maxSeries` series: lines for new ones beyond are counted, not stored. A
// series that received nothing for `expireSeconds` is forgotten at a flush,
// and its place is free again.
#ifndef ZENTREL_STATSD_STATSD_AGGREGATOR_H
#define ZENTREL_STATSD_STATSD_AGGREGATOR_H

#include "KeyIndex.h"
#include "Series.h"
#include "SeriesNamer.h"
#include "StatGroup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::statsd {

struct AggregatorSettings {
    std::optional<std::string> id; // every series into this one window
    bool tagsInNames = false;
    size_t maxSeries = 10000;
    double expireSeconds = 300;
    std::vector<double> percentiles{90};
};

// What came in one interval.
struct IntervalCounts {
    uint64_t packets = 0;
    uint64_t lines = 0;
    uint64_t badLines = 0;
    uint64_t droppedSeries = 0; // lines for series beyond the limit
    uint64_t droppedValues = 0; // fields beyond the range of a float
};

struct FlushResult {
    std::vector<StatGroup> windows; // in order of first appearance
    IntervalCounts counts;
    std::string droppedValue; // "window/field" of one dropped value, for a note
};

class StatsdAggregator {
public:
    // Per interval, timers keep values for their percentiles, and sets their
    // members, in at most this many bytes of the heap each.
    static constexpr size_t kMaxKeptBytes = size_t(32) << 20;
    static constexpr size_t kMaxMemberBytes = size_t(32) << 20;
    // Spellings of series remembered: how many per series at most, and how
    // long each may be.
    static constexpr size_t kSpellingsPerSeries = 4;
    static constexpr size_t kMaxSpelling = 512;

    // Told of a bad line (its reason, the line) or of a line for a series
    // beyond the limit (the reason, the name).
    using Complaint = std::function<void(std::string_view reason, std::string_view text)>;

    explicit StatsdAggregator(AggregatorSettings settings, Complaint onBadLine = {},
                              Complaint onDroppedSeries = {});
    ~StatsdAggregator();
    StatsdAggregator(const StatsdAggregator&) = delete;
    StatsdAggregator& operator=(const StatsdAggregator&) = delete;

    // One datagram or read: counted, and its lines taken.
    void IngestPacket(std::string_view packet);
    void CountPacket() { fCounts.packets++; }
    // Lines separated by newlines; a last newline ends the last line.
    void IngestLines(std::string_view lines);
    void IngestLine(std::string_view line);
    // A line that could not even be read whole (longer than a TCP line may be).
    void CountBadLine(std::string_view reason, std::string_view line);

    // `intervalSeconds`: the flush interval, the base of counter rates.
    FlushResult Flush(double intervalSeconds);

    size_t SeriesCount() const { return fSeries.size(); }

private:
    struct Window {
        std::string id;
        std::vector<size_t> series;
    };

    const char* Apply(const StatsdLine& line);
    void ApplyNumbers(const StatsdLine& line, Series* series);
    void ApplyMembers(const StatsdLine& line, Series* series);
    // The series the line belongs to, made when new; null with a reason, or
    // null without one when the limit keeps it out.
    Series* SeriesFor(const StatsdLine& line, const char** reason);
    // The name and tags as the line has them.
    std::string_view Spelling(const StatsdLine& line);
    // The series by its window and probe, made when new.
    std::optional<size_t> NamedSeries(const StatsdLine& line, const char** reason);
    std::optional<size_t> NewSeries(const StatsdLine& line, const char** reason);
    size_t WindowIndex();
    void FlushWindow(const Window& window, double intervalSeconds, FlushResult* result,
                     std::vector<bool>* expired);
    // Forgets the expired series, and the windows left without any.
    void Forget(const std::vector<bool>& expired);

    AggregatorSettings fSettings;
    Complaint fOnBadLine;
    Complaint fOnDroppedSeries;
    SeriesNamer fNamer;
    std::string fLimitReason;
    std::vector<std::unique_ptr<Series>> fSeries;
    KeyIndex fSeriesByKey;      // window '\0' probe -> series
    KeyIndex fSeriesBySpelling; // name '|' tags as received -> series
    std::vector<Window> fWindows;
    KeyIndex fWindowByName;
    IntervalCounts fCounts;
    size_t fKeptBytes = 0;
    size_t fMemberBytes = 0;
    // Reused for every line, so that a line of a known series allocates nothing.
    std::string_view fWindowName;
    std::string_view fProbeName;
    std::string fKey;
    std::string fSpelling;
    std::vector<StatsdNumber> fNumbers;
};

} // namespace tools::statsd

#endif
