#include "kit/private/transport/QuitSignals.h"

#include <AppDefs.h>
#include <Message.h>

#include "kit/private/looper/LooperAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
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
    // The signals are taken on the relay thread, which waits for them in a
    // poll, or on a thread the kit did not start here; the looper's thread,
    // and with it every window thread it starts, blocks them. A sanitizer
    // that defers a handler to its thread's next library call would
    // otherwise leave a signal caught on an idle looper unhandled for ever.
    const sigset_t quit = QuitSet();
    pthread_sigmask(SIG_BLOCK, &quit, &fOldMask);
    fThread = std::thread([this] {
        const sigset_t own = QuitSet();
        pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
        Relay();
    });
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
    pthread_sigmask(SIG_SETMASK, &fOldMask, nullptr);
    close(sPipe[0]);
    close(sPipe[1]);
    sPipe[0] = sPipe[1] = -1;
}

sigset_t QuitSignals::QuitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void QuitSignals::Caught(int)
{
    const int saved = errno;
    (void)!write(sPipe[1], &kQuit, 1);
    errno = saved;
}

// Reads only once poll() says there is a byte: a sanitizer that defers a
// signal handler to the thread's next library call runs it in a poll, but
// not in a read, which would then wait for the handler's byte for ever. So
// a poll that a signal interrupts is followed by another poll, not a read.
void QuitSignals::Relay()
{
    char byte;
    for (;;) {
        pollfd readable{sPipe[0], POLLIN, 0};
        const int ready = poll(&readable, 1, -1);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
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
