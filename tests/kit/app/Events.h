// A thread-safe record of events for tests: handlers append, the test waits
// until enough have arrived (with a generous timeout, never a fixed sleep).
#ifndef ZENTREL_TESTS_APP_EVENTS_H
#define ZENTREL_TESTS_APP_EVENTS_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

template <typename T> class Events {
public:
    void Add(T value)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fValues.push_back(std::move(value));
        fChanged.notify_all();
    }

    // Whether at least `count` events arrived within the timeout.
    bool WaitFor(size_t count, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> guard(fMutex);
        return fChanged.wait_for(guard, timeout, [&] { return fValues.size() >= count; });
    }

    std::vector<T> Values() const
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fValues;
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fValues.size();
    }

private:
    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<T> fValues;
};

#endif
