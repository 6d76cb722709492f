// Shared helpers of the interface kit's tests: the headless display, and
// waiting for events by counting them, never by timing them.
#ifndef TESTS_INTERFACE_TEST_SUPPORT_H
#define TESTS_INTERFACE_TEST_SUPPORT_H

#include <Window.h>

#include "ScopedScale.h"
#include "WaitFor.h"
#include "kit/backend/headless/HeadlessDisplay.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace test {

// Generous: these machines are shared and slow under sanitizers.
inline constexpr bigtime_t kTimeout = 20000000;

inline kit::HeadlessDisplay& Headless()
{
    setenv("KIT_DISPLAY", "headless", 0);
    kit::HeadlessDisplay* display = kit::HeadlessDisplay::Active();
    if (display == nullptr)
        std::abort(); // KIT_DISPLAY says otherwise
    return *display;
}

// Polls until `done` holds; false after the timeout.
inline bool WaitUntil(const std::function<bool()>& done, bigtime_t timeout = kTimeout)
{
    return WaitFor(done, std::chrono::milliseconds(timeout / 1000));
}

// A count that other threads raise and tests wait on.
class Counter {
public:
    void Raise()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fCount++;
        fChanged.notify_all();
    }
    int32 Count() const
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fCount;
    }
    bool WaitFor(int32 count, bigtime_t timeout = kTimeout)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fChanged.wait_for(lock, std::chrono::microseconds(timeout),
                                 [&] { return fCount >= count; });
    }

private:
    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    int32 fCount = 0;
};

// The headless id of a shown window, found by its title.
inline kit::NativeWindowId NativeId(BWindow* window)
{
    std::optional<kit::WindowInfo> info = Headless().FindWindow(window->Title());
    return info ? info->id : 0;
}

// Shows the window and waits until its first pixels reached the screen.
inline kit::NativeWindowId ShowAndWait(BWindow* window)
{
    window->Show();
    kit::NativeWindowId id = 0;
    WaitUntil([&] {
        id = NativeId(window);
        return id != 0 && Headless().PresentCount(id) > 0;
    });
    return id;
}

inline void QuitWindow(BWindow* window)
{
    if (window->Lock())
        window->Quit();
}

} // namespace test

#endif
