// BApplication: the application's looper, run on the thread that calls
// Run() (normally the main thread).
//
// Construction registers the application under its signature: it takes the
// signature's launch lock and listens on its socket, so that clients can
// reach it with BMessenger(signature). With B_SINGLE_LAUNCH (or
// B_EXCLUSIVE_LAUNCH) in the program's resources, a second instance says so
// on standard error, InitCheck() is B_ALREADY_RUNNING and Run() returns at
// once. Run() likewise returns at once when the application could not be
// registered (InitCheck() says why; the reason was printed).
//
// Run() calls ReadyToRun(), then loops until the application quits: by
// Quit(), by a B_QUIT_REQUESTED that QuitRequested() agrees to, or by SIGINT
// or SIGTERM (which post B_QUIT_REQUESTED). Before Run() returns, every
// other running looper (the windows) is quit and its thread waited for.
// Unlike other loopers, the application is not deleted by quitting; its
// creator deletes it after Run().
//
// be_app is the application object while one exists, else null;
// be_app_messenger a messenger to it.
#ifndef KIT_APPLICATION_H
#define KIT_APPLICATION_H

#include <Looper.h>
#include <Messenger.h>

#include <memory>
#include <string>

namespace kit {
class SingleLaunchLock;
class TransportServer;
} // namespace kit

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    virtual ~BApplication();

    status_t InitCheck() const;
    const char* Signature() const;

    // Returns the application's thread, or InitCheck() when it did not run.
    thread_id Run() override;
    // Ends the loop after the current message; from any thread.
    void Quit() override;
    bool QuitRequested() override;
    // Called once on the application's thread, locked, before any message.
    virtual void ReadyToRun();

private:
    void Register();
    void EndOtherLoopers();

    std::string fSignature;
    status_t fInitError = B_OK;
    std::unique_ptr<kit::SingleLaunchLock> fLaunchLock;
    std::unique_ptr<kit::TransportServer> fServer;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
