// SIGINT and SIGTERM as events. Both are blocked in this thread and in every
// thread started after; a watching thread takes the first one and makes it
// readable on a descriptor, and from then on leaves them unblocked, so that
// a second one ends the program at once, even while it waits for a viewer
// that takes nothing.
#ifndef ZENTREL_FEED_STOP_SIGNALS_H
#define ZENTREL_FEED_STOP_SIGNALS_H

namespace tools::feed {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal came; -1 when none can be watched.
    int Fd() const { return fFd; }
    // The number of the signal that came (SIGTERM when none can be read).
    int Take();

private:
    int fFd = -1;
};

} // namespace tools::feed

#endif
