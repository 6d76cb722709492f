/*
 * Adds the steady clock's elapsed time to a single reading of the system clock, unless a nonzero
 * time set in the shared atomic overrides both.
 */
#include "ViewerClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<int64> fake_now{0};

} // namespace

int64 ViewerClock::Now()
{
    using namespace std::chrono;
    if (const int64 fake = fake_now.load(std::memory_order_relaxed); fake != 0)
        return fake;
    // Both starts are initialized once, by the first call that finds no set time.
    static const auto start = steady_clock::now();
    static const int64 start_wall =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return start_wall + duration_cast<milliseconds>(steady_clock::now() - start).count();
}

void ViewerClock::Set(int64 now)
{
    fake_now.store(now, std::memory_order_relaxed);
}
