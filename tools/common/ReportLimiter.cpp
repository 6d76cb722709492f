/*
 * Measures each interval from the last reported occurrence; held ones do not move it, so steady
 * trouble still gets reported.
 */
#include "ReportLimiter.h"

namespace tools {

ReportLimiter::ReportLimiter(Clock::duration interval) : fInterval(interval) {}

bool ReportLimiter::Occurred(Clock::time_point now)
{
    if (fLastReport.has_value() && now - *fLastReport < fInterval) {
        fHeld++;
        return false;
    }
    fLastReport = now;
    fHeldAtReport = fHeld;
    fHeld = 0;
    return true;
}

} // namespace tools
