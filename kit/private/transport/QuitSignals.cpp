#include "kit/private/transport/QuitSignals.h"

#include <AppDefs.h>
#include <Message.h>

#include "kit/private/looper/LooperAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {

// One relay at a time: the signal handler can only reach a global.
int sPipe[2] = {-1, -1};
const char kQuit = 'q';
const char kStop = 's';

} // namespace

QuitSignals::QuitSignals(const BLooper* target) : fTarget(target)
{
    if (sPipe[0] >= 0 || pipe2(sPipe, O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &fOldInterrupt);
    sigaction(SIGTERM, &action, &fOldTerminate);
    fThread = std::thread([this] { Relay(); });
}

QuitSignals::~QuitSignals()
{
    if (!fThread.joinable())
        return;
    sigaction(SIGINT, &fOldInterrupt, nullptr);
    sigaction(SIGTERM, &fOldTerminate, nullptr);
    fStopping = true;
    (void)!write(sPipe[1], &kStop, 1);
    fThread.join();
    close(sPipe[0]);
    close(sPipe[1]);
    sPipe[0] = sPipe[1] = -1;
}

void QuitSignals::Caught(int)
{
    const int saved = errno;
    (void)!write(sPipe[1], &kQuit, 1);
    errno = saved;
}

void QuitSignals::Relay()
{
    char byte;
    for (;;) {
        const ssize_t count = read(sPipe[0], &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || byte == kStop)
            return;
        auto request = std::make_unique<BMessage>(B_QUIT_REQUESTED);
        // A full queue delays the request; a stop ends the wait.
        while (LooperAccess::PostToToken(fTarget, request, 0, 50000) == B_TIMED_OUT && !fStopping) {
        }
    }
}

} // namespace kit
