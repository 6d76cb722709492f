#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace tools::feed {

StopSignals::StopSignals()
{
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

int StopSignals::Take()
{
    unsigned char number = 0;
    return read(fFd, &number, 1) == 1 ? int(number) : SIGTERM;
}

} // namespace tools::feed
