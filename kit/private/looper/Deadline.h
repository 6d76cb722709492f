// Relative kit timeouts (microseconds, B_INFINITE_TIMEOUT for none) as
// absolute steady-clock deadlines for the standard library's timed waits.
#ifndef KIT_PRIVATE_LOOPER_DEADLINE_H
#define KIT_PRIVATE_LOOPER_DEADLINE_H

#include <SupportDefs.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kit {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // A deadline `timeout` microseconds from now; never, for B_INFINITE_TIMEOUT
    // or a timeout too large to represent.
    static Deadline After(bigtime_t timeout);
    // A deadline at an absolute system_time().
    static Deadline At(bigtime_t when);

    bool IsInfinite() const { return fInfinite; }
    Clock::time_point When() const { return fWhen; }
    bool HasPassed() const { return !fInfinite && Clock::now() >= fWhen; }
    // Milliseconds left, rounded up, for poll(); -1 when infinite.
    int PollTimeout() const;

    // Waits on `condition` until `ready` holds or the deadline passes;
    // whether `ready` held.
    template <typename Predicate>
    bool Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& guard,
              Predicate ready) const
    {
        if (!fInfinite)
            return condition.wait_until(guard, fWhen, ready);
        condition.wait(guard, ready);
        return true;
    }

private:
    bool fInfinite = true;
    Clock::time_point fWhen{};
};

} // namespace kit

#endif
