#include "StopSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals()
{
    sigemptyset(&fSignals);
    sigaddset(&fSignals, SIGINT);
    sigaddset(&fSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &fSignals, nullptr);
    fFd = signalfd(-1, &fSignals, SFD_CLOEXEC);
}

StopSignals::~StopSignals()
{
    if (fFd >= 0)
        close(fFd);
}

int StopSignals::Take()
{
    signalfd_siginfo info{};
    const bool got = read(fFd, &info, sizeof info) == ssize_t(sizeof info);
    pthread_sigmask(SIG_UNBLOCK, &fSignals, nullptr);
    return got ? int(info.ssi_signo) : SIGTERM;
}
