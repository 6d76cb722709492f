// SIGINT and SIGTERM as events, one set for the whole program. Both are
// blocked in the constructing thread and in every thread started after it
// (so construct it first); a watching thread takes the first one, makes it
// readable on a descriptor and visible in a flag, and from then on leaves
// them unblocked, so that a second one ends the program at once, even while
// it waits for a viewer that takes nothing. SIGPIPE is ignored: a closed
// pipe or socket is an error where it is written.
#ifndef ZENTREL_TOOLS_STOP_SIGNALS_H
#define ZENTREL_TOOLS_STOP_SIGNALS_H

#include <atomic>
#include <chrono>

namespace tools {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal came (it stays readable); -1 when none can be
    // watched.
    int Fd() const { return fFd; }
    // True once a signal came.
    const std::atomic<bool>& Flag() const;
    // The number of the signal that came; 0 while none did.
    int Signal() const;
    // Waits up to `time`; true when a signal came first.
    bool WaitFor(std::chrono::microseconds time) const;

private:
    int fFd = -1;
};

} // namespace tools

#endif
