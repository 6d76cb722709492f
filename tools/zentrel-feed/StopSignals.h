// SIGINT and SIGTERM as events: blocked (in this thread and every thread
// started after), readable on a descriptor. Once one has been taken, they
// are unblocked again, so that a second one ends the program at once, even
// while it waits for a slow viewer.
#ifndef ZENTREL_FEED_STOP_SIGNALS_H
#define ZENTREL_FEED_STOP_SIGNALS_H

#include <csignal>

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal is pending; -1 when none could be made.
    int Fd() const { return fFd; }
    // The number of the pending signal (SIGTERM when none can be read).
    int Take();

private:
    sigset_t fSignals;
    int fFd;
};

#endif
