// Polls a condition until it holds: tests wait for events, never for time.
// The first checks come quickly (1 ms apart), later ones at most 20 ms apart.
#ifndef ZENTREL_TESTS_WAIT_FOR_H
#define ZENTREL_TESTS_WAIT_FOR_H

#include <algorithm>
#include <chrono>
#include <thread>

// Generous, for loaded machines; a passing test never waits this long.
inline constexpr std::chrono::seconds kPatience{30};

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds patience = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds interval{1};
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(interval);
        interval = std::min(interval * 2, std::chrono::milliseconds(20));
    }
    return true;
}

#endif
