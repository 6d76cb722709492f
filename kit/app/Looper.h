// BLooper: a message loop on its own thread, with a lock and a bounded queue.
//
// Run() starts the thread. The thread takes messages from the queue in order
// and, holding the looper's lock, hands each to DispatchMessage with its
// target handler; a message for a handler that has left the looper since it
// was posted is dropped. A new looper is not locked, and Run() leaves the
// lock as it finds it.
//
// The lock is recursive: the thread that holds it may Lock() again, and each
// Lock() is matched by one Unlock(). Lock() may be called on a looper that
// has been deleted: it returns false and touches nothing of the dead object.
//
// Quitting. Quit() called on the looper's own thread (while it dispatches)
// ends the loop after the current message; the thread then deletes the
// looper. Quit() called from another thread locks the looper, asks its
// thread to end, waits for it, and deletes the looper. Quit() on a looper
// whose loop never ran just deletes it. A B_QUIT_REQUESTED message sent to
// the looper itself asks QuitRequested() and quits when it agrees. Delete a
// looper only through Quit().
//
// The queue holds `capacity` messages (B_LOOPER_PORT_DEFAULT_CAPACITY by
// default); PostMessage fails with B_WOULD_BLOCK when it is full.
//
// Threading: PostMessage, Lock*, Unlock, IsLocked, LockingThread, Quit and
// Thread may be called from any thread. AddHandler, RemoveHandler,
// CountHandlers, HandlerAt, IndexOf and CurrentMessage need the lock.
#ifndef KIT_LOOPER_H
#define KIT_LOOPER_H

#include <Handler.h>

#include <memory>
#include <string>
#include <vector>

namespace kit {
struct LooperPort;
struct QueuedMessage;
} // namespace kit

enum { B_LOOPER_PORT_DEFAULT_CAPACITY = 200 };

class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
    virtual ~BLooper();

    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Posts a copy of `message` to `handler` (null: the looper itself), which
    // must belong to this looper (else B_BAD_HANDLER). Never waits.
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message, BHandler* handler = nullptr);

    // Delivers one message; the default handles B_QUIT_REQUESTED for the
    // looper itself and passes every other message to the handler's
    // MessageReceived.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    // The message being dispatched, or null outside a dispatch.
    BMessage* CurrentMessage() const;

    // The looper is always its own first handler.
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;

    // Starts the loop's thread and returns its id; B_ERROR if already run.
    virtual thread_id Run();
    virtual void Quit();
    // Whether the looper agrees to quit; the default agrees.
    virtual bool QuitRequested();

    bool Lock();
    // B_OK, B_TIMED_OUT, or B_BAD_VALUE when the looper is gone.
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    // Whether the calling thread holds the lock.
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;
    // The loop's thread, or 0 before Run().
    thread_id Thread() const;
    int32 CountQueuedMessages() const;

protected:
    // Hooks for loopers that do work besides messages (the window's pulse,
    // its update pass). Both run on the looper's thread with the lock held.
    // _NextWakeUp: the system_time() at which the loop must wake even
    // without a message, or B_INFINITE_TIMEOUT (the default); it is asked
    // before every wait. _Woken: called after each dispatched message and at
    // each wake-up without one; the default does nothing.
    virtual bigtime_t _NextWakeUp();
    virtual void _Woken();
    // Called, with the lock just taken, when a thread other than the
    // looper's own takes the lock (not again while it holds it); the default
    // does nothing.
    virtual void _LockedFromOtherThread();
    // The name that Run() gives the looper's thread; the default is the
    // looper's name.
    virtual std::string _ThreadName() const;

    // For loopers that run their loop on a thread they already have (the
    // application runs on the thread that calls its Run()): runs the loop
    // until Quit(), holding the lock while dispatching. Returns with the lock
    // released.
    void _RunLoopHere();
    // Asks the loop to end after the current message, from any thread that
    // holds the lock.
    void _RequestEnd();
    bool _IsEnding() const;

private:
    friend class kit::LooperAccess;

    static status_t _Lock(BLooper* looper, bigtime_t timeout);
    void LoopThread();
    void Loop();
    void DispatchQueued(kit::QueuedMessage& entry);
    BHandler* HandlerForToken(uint64 token) const;
    void QuitFromOtherThread();

    std::shared_ptr<kit::LooperPort> fPort;
    std::vector<BHandler*> fHandlers;
    BMessage* fCurrentMessage = nullptr;
    std::atomic<thread_id> fThread{0};
    bool fRunCalled = false;
    bool fEnding = false;       // guarded by the lock
    bool fOtherDeletes = false; // the quitting thread deletes, not the loop
};

#endif
