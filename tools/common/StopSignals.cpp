#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace tools {

namespace {

// Set by the watching thread, which outlives every object.
std::atomic<bool> gStopped{false};
std::atomic<int> gSignal{0};

} // namespace

StopSignals::StopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    fFd = fds[0];
    // The watcher lives as long as the process and holds nothing of this
    // object: the set and the write end are its own.
    std::thread([signals, writer = fds[1]] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0)
            return;
        gSignal = signal;
        gStopped = true;
        const unsigned char number = static_cast<unsigned char>(signal);
        while (write(writer, &number, 1) < 0 && errno == EINTR) {
        }
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        for (;;)
            pause();
    }).detach();
}

StopSignals::~StopSignals()
{
    if (fFd >= 0)
        close(fFd);
}

const std::atomic<bool>& StopSignals::Flag() const
{
    return gStopped;
}

int StopSignals::Signal() const
{
    return gSignal;
}

bool StopSignals::WaitFor(std::chrono::microseconds time) const
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        if (gStopped)
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fFd, POLLIN, 0};
        poll(&watched, 1, int(std::min<long long>(left.count(), 1 << 30)));
    }
}

} // namespace tools
