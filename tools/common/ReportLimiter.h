// Keeps reports of a recurring problem to a trickle: the first one, then at
// most one per interval; the ones held back in between are counted.
#ifndef ZENTREL_TOOLS_REPORT_LIMITER_H
#define ZENTREL_TOOLS_REPORT_LIMITER_H

#include <SupportDefs.h>

#include <chrono>
#include <optional>

namespace tools {

class ReportLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReportLimiter(Clock::duration interval = std::chrono::seconds(10));

    // True when an occurrence at `now` is to be reported; then Held() is the
    // number held back since the last report.
    bool Occurred(Clock::time_point now);
    int64 Held() const { return fHeldAtReport; }

private:
    const Clock::duration fInterval;
    std::optional<Clock::time_point> fLastReport;
    int64 fHeld = 0;
    int64 fHeldAtReport = 0;
};

} // namespace tools

#endif
