/*
 * Converts microsecond timeouts into steady-clock deadlines, and what is left of them into
 * milliseconds.
 */
#include "kit/private/looper/Deadline.h"

#include <climits>

namespace kit {

namespace {
// Waits longer than this are treated as infinite: no overflow in time_point.
const bigtime_t kLongest = bigtime_t(100) * 365 * 24 * 3600 * 1000000;
} // namespace

Deadline Deadline::After(bigtime_t timeout)
{
    Deadline deadline;
    if (timeout >= kLongest)
        return deadline;
    deadline.fInfinite = false;
    deadline.fWhen = Clock::now() + std::chrono::microseconds(timeout < 0 ? 0 : timeout);
    return deadline;
}

Deadline Deadline::At(bigtime_t when)
{
    if (when == B_INFINITE_TIMEOUT)
        return Deadline();
    // A time already past gives a negative difference, which After clamps to 0.
    return After(when - system_time());
}

int Deadline::PollTimeout() const
{
    if (fInfinite)
        return -1;
    // Rounded down, a last 300 microseconds would become 0 and make a poll loop spin; rounded up,
    // 1500 microseconds become 2 ms.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(fWhen - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

} // namespace kit
