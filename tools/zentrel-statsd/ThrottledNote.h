// A note on standard error about outside input that may come in floods: the
// first one is written, then at most one per period, with how many were
// left out since. The input is shown escaped and cut, so that no byte of it
// can steer the terminal.
#ifndef ZENTREL_STATSD_THROTTLED_NOTE_H
#define ZENTREL_STATSD_THROTTLED_NOTE_H

#include "ReportLimiter.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace tools::statsd {

class ThrottledNote {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Writer = std::function<void(const std::string& line)>;

    static constexpr size_t kShownBytes = 80;
    static constexpr std::chrono::seconds kPeriod{10};

    // `what`: "bad line", "dropped series"... The defaults write to standard
    // error and read the steady clock.
    explicit ThrottledNote(std::string what, Writer writer = {}, Clock clock = {});

    void Note(std::string_view reason, std::string_view input);

private:
    std::string fWhat;
    Writer fWriter;
    Clock fClock;
    ReportLimiter fLimiter{kPeriod};
};

} // namespace tools::statsd

#endif
