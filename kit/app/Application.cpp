/*
 * Claims a signature for this process, receives messages sent to it, and loops on the calling
 * thread until asked to quit. The constructor sets the be_app globals and calls Register(), which
 * takes the launch lock first and starts the server second; the destructor lets go of them in the
 * opposite order. The outcome stays in fInitError, which InitCheck() reports and Run() obeys. When
 * the loop has ended, Run() stops the server before it ends the other loopers, so clients are cut
 * off first.
 */
#include <Application.h>

#include <AppDefs.h>

#include "kit/private/looper/LooperAccess.h"
#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/resources/AppResourceAccess.h"
#include "kit/private/thread/ThreadName.h"
#include "kit/private/transport/QuitSignals.h"
#include "kit/private/transport/RuntimeDirectory.h"
#include "kit/private/transport/SingleLaunchLock.h"
#include "kit/private/transport/TransportServer.h"

#include <cstdio>
#include <memory>
#include <strings.h>

namespace {

// How long loopers asked to quit have before they are made to.
const bigtime_t kAskedLoopersPatience = 1000000;

} // namespace

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

BApplication::BApplication(const char* signature) : BApplication(signature, nullptr) {}

BApplication::BApplication(const char* signature, status_t* error)
    : BLooper(signature), fSignature(signature == nullptr ? "" : signature)
{
    if (be_app != nullptr) {
        std::fprintf(stderr, "kit: a second application object in one process is refused\n");
        fInitError = B_ERROR;
    } else {
        be_app = this;
        be_app_messenger = BMessenger(this);
        Register();
    }
    if (error != nullptr)
        *error = fInitError;
}

BApplication::~BApplication()
{
    fServer.reset();
    fLaunchLock.reset();
    // A second object was refused by the constructor and never became be_app, so destroying it
    // leaves the first one's globals alone.
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

status_t BApplication::InitCheck() const
{
    return fInitError;
}

const char* BApplication::Signature() const
{
    return fSignature.c_str();
}

thread_id BApplication::Run()
{
    if (fInitError != B_OK)
        return fInitError;
    {
        kit::QuitSignals signals(this);
        Lock();
        // ReadyToRun() may already call Quit(): the ending flag is then set before the loop
        // starts, and the loop returns without dispatching anything.
        ReadyToRun();
        Unlock();
        kit::NameThisThread(kit::ProgramThreadName("app"));
        _RunLoopHere();
    }
    // No more clients: they get an error instead of waiting on a dead loop.
    fServer.reset();
    EndOtherLoopers();
    return Thread();
}

void BApplication::Quit()
{
    if (!Lock())
        return;
    _RequestEnd();
    Unlock();
}

bool BApplication::QuitRequested()
{
    return true;
}

void BApplication::ReadyToRun() {}

// Takes the launch lock and listens on the signature's socket.
void BApplication::Register()
{
    const app_resources* resources = kit::AppResourceAccess::Get();
    if (resources != nullptr && strcasecmp(resources->signature, fSignature.c_str()) != 0) {
        std::fprintf(stderr,
                     "kit: the application signature \"%s\" differs from \"%s\" of its resources\n",
                     fSignature.c_str(), resources->signature);
    }
    std::string socketPath, lockPath, reason;
    fInitError =
        kit::RuntimeDirectory::PathsFor(fSignature.c_str(), true, &socketPath, &lockPath, &reason);
    if (fInitError == B_OK) {
        fLaunchLock = std::make_unique<kit::SingleLaunchLock>();
        fInitError = fLaunchLock->Acquire(lockPath, &reason);
    }
    // With launch flags 0x1 the object goes on without lock or server and its error returns to
    // B_OK. With 0x0 or 0x2 it keeps B_ALREADY_RUNNING, which Run() returns at once.
    if (fInitError == B_ALREADY_RUNNING) {
        fLaunchLock.reset();
        if ((kit::AppResourceAccess::LaunchFlags() & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH) {
            std::fprintf(stderr, "kit: %s already runs; this instance receives no messages\n",
                         fSignature.c_str());
            fInitError = B_OK;
        } else {
            std::fprintf(stderr, "kit: %s already runs; this launch ends\n", fSignature.c_str());
        }
        return;
    }
    if (fInitError == B_OK) {
        fServer = std::make_unique<kit::TransportServer>();
        fInitError = fServer->Start(socketPath, kit::LooperAccess::Port(this), &reason);
    }
    // Failed paths and a failed lock end up here too. Dropping both objects means that a failed
    // registration holds neither the socket nor the lock.
    if (fInitError != B_OK) {
        fServer.reset();
        fLaunchLock.reset();
        std::fprintf(stderr, "kit: %s cannot receive messages: %s\n", fSignature.c_str(),
                     reason.c_str());
    }
}

// Quits every other looper that runs, and waits until no looper thread is
// left. Each is first asked to quit on its own thread, so that they all end
// side by side; those that decline or cannot be asked are then quit one by
// one.
void BApplication::EndOtherLoopers()
{
    kit::LooperRegistry& registry = kit::LooperRegistry::Get();
    for (BLooper* looper : registry.Loopers()) {
        auto request = std::make_unique<BMessage>(B_QUIT_REQUESTED);
        if (looper != this)
            kit::LooperAccess::Post(looper, request, nullptr, 0);
    }
    registry.WaitForNoThreads(kAskedLoopersPatience);
    // Passes repeat until one finds nothing left to quit, since the set of loopers can change
    // while some of them end.
    for (bool quitSome = true; quitSome;) {
        quitSome = false;
        for (BLooper* looper : registry.Loopers()) {
            // Locking fails for a looper deleted since the list was taken, and it is skipped.
            if (looper == this || kit::LooperAccess::Lock(looper, B_INFINITE_TIMEOUT) != B_OK)
                continue;
            if (looper->Thread() == 0) {
                looper->Unlock();
                continue;
            }
            quitSome = true;
            // Quit() also gives up the lock taken above and deletes the looper, so no Unlock()
            // follows.
            looper->Quit();
        }
    }
    registry.WaitForNoThreads(B_INFINITE_TIMEOUT);
}
