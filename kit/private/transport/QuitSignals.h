// Turns SIGINT and SIGTERM into a B_QUIT_REQUESTED for a looper (the
// application), so that an interrupted program quits through its normal
// path. The signal handler only writes a byte to a pipe; a small thread
// reads it and posts the request. The thread that creates the object (the
// looper's) blocks both signals meanwhile. The previous handlers and mask
// come back when the object is destroyed, on that same thread.
#ifndef KIT_PRIVATE_TRANSPORT_QUIT_SIGNALS_H
#define KIT_PRIVATE_TRANSPORT_QUIT_SIGNALS_H

#include <SupportDefs.h>

#include <atomic>
#include <csignal>
#include <thread>

class BLooper;

namespace kit {

class QuitSignals {
public:
    explicit QuitSignals(const BLooper* target);
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals();

private:
    static sigset_t QuitSet();
    static void Caught(int signal);
    void Relay();

    const BLooper* fTarget;
    struct sigaction fOldInterrupt {};
    struct sigaction fOldTerminate {};
    sigset_t fOldMask{};
    std::atomic<bool> fStopping{false};
    std::thread fThread;
};

} // namespace kit

#endif
