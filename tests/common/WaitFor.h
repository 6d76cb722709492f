// Polls a condition until it holds: tests wait for events, never for time.
#ifndef ZENTREL_TESTS_WAIT_FOR_H
#define ZENTREL_TESTS_WAIT_FOR_H

#include <chrono>
#include <thread>

// Generous, for loaded machines; a passing test never waits this long.
inline constexpr std::chrono::seconds kPatience{30};

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds patience = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

#endif
