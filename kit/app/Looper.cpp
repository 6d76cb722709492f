/*
 * Runs a message loop: messages wait in the port's queue, and the loop takes them out in batches,
 * dispatching with the looper's lock held and waiting with it released. The port is shared, so its
 * lock and queue can outlive the looper. Quitting sets a flag under the lock and wakes the queue;
 * the looper is then deleted either by the loop's own thread or by the thread that called Quit().
 * Run() and _RunLoopHere() both lead into the same Loop().
 */
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include "kit/private/looper/LooperAccess.h"
#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/looper/ThreadId.h"
#include "kit/private/thread/ThreadName.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <system_error>
#include <thread>

namespace {

// A batch this large says that messages stream in: the loop then waits
// without sleeping, this many microseconds at most, for the next.
const size_t kStreamBatch = 16;
const bigtime_t kStreamPatience = 50;

} // namespace

BLooper::BLooper(const char* name, int32 capacity)
    : BHandler(name), fPort(std::make_shared<kit::LooperPort>(capacity))
{
    kit::LooperRegistry::Get().Add(this, fPort);
    // Puts the looper at index 0 of its own handlers; RemoveHandler() refuses it, so it stays
    // there.
    AddHandler(this);
}

BLooper::~BLooper()
{
    // The looper leaves the registry before its handlers are cut loose, and the lock is marked
    // dead only when none of them points here any more.
    kit::LooperRegistry::Get().Remove(this);
    fPort->queue.Close();
    for (BHandler* handler : fHandlers) {
        handler->SetLooper(nullptr);
        if (handler->NextHandler() == this)
            handler->SetNextHandler(nullptr);
    }
    fHandlers.clear();
    fPort->lock.MarkDead();
}

status_t BLooper::Archive(BMessage* archive, bool deep) const
{
    return BHandler::Archive(archive, deep);
}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    auto copy = std::make_unique<BMessage>(*message);
    return kit::LooperAccess::Post(this, copy, handler, 0);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == this && message->what == B_QUIT_REQUESTED) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
    return fCurrentMessage;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler->Looper() != nullptr)
        return;
    handler->SetLooper(this);
    fHandlers.push_back(handler);
    // A next handler chosen beforehand is kept; only an empty link is pointed at the looper.
    if (handler != this && handler->NextHandler() == nullptr)
        handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->Looper() != this)
        return false;
    // Searched from the end, where the newest handlers are, which views
    // that detach leave first.
    fHandlers.erase(std::find(fHandlers.rbegin(), fHandlers.rend(), handler).base() - 1);
    handler->SetLooper(nullptr);
    // Undoes just the link to this looper; a next handler chosen by the caller stays.
    if (handler->NextHandler() == this)
        handler->SetNextHandler(nullptr);
    return true;
}

int32 BLooper::CountHandlers() const
{
    return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || index >= CountHandlers())
        return nullptr;
    return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
    auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
    return found == fHandlers.end() ? -1 : int32(found - fHandlers.begin());
}

thread_id BLooper::Run()
{
    if (fRunCalled)
        return B_ERROR;
    fRunCalled = true;
    // Counted before the thread exists, so that WaitForNoThreads() cannot miss one that is about
    // to start. The catch below takes the count back.
    kit::LooperRegistry::Get().ThreadStarted();
    // The looper may quit and delete itself before this returns: the id
    // comes from the thread, not from the object.
    std::promise<thread_id> started;
    std::future<thread_id> id = started.get_future();
    try {
        std::thread([this, &started] {
            fThread = kit::CurrentThreadId();
            started.set_value(fThread);
            kit::NameThisThread(_ThreadName());
            LoopThread();
        }).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "kit: cannot start the thread of looper \"%s\": %s\n",
                     Name() == nullptr ? "" : Name(), error.what());
        kit::LooperRegistry::Get().ThreadEnded();
        fRunCalled = false;
        return B_NO_MEMORY;
    }
    return id.get();
}

void BLooper::Quit()
{
    if (!Lock())
        return;
    if (!fRunCalled) {
        delete this;
        return;
    }
    if (fThread == kit::CurrentThreadId()) {
        // The object is still in use further up this thread's stack, so it is not deleted here;
        // LoopThread() does that once Loop() has returned.
        _RequestEnd();
        Unlock();
        return;
    }
    QuitFromOtherThread();
}

bool BLooper::QuitRequested()
{
    return true;
}

bool BLooper::Lock()
{
    return _Lock(this, B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    return _Lock(this, timeout);
}

// Static, so that nothing of `looper`, which may be a deleted looper, is
// touched before the registry has said that it lives.
status_t BLooper::_Lock(BLooper* looper, bigtime_t timeout)
{
    bool first = false;
    const status_t status = kit::LooperAccess::Lock(looper, timeout, &first);
    // The looper's members are read only after the lock was won. The hook runs for the outermost
    // lock alone, and not before the loop has a thread.
    if (status == B_OK && first && looper->fThread != 0 &&
        looper->fThread != kit::CurrentThreadId())
        looper->_LockedFromOtherThread();
    return status;
}

void BLooper::Unlock()
{
    fPort->lock.Release();
}

bool BLooper::IsLocked() const
{
    return fPort->lock.IsHeldByCaller();
}

thread_id BLooper::LockingThread() const
{
    return fPort->lock.Owner();
}

int32 BLooper::CountLocks() const
{
    return fPort->lock.Count();
}

thread_id BLooper::Thread() const
{
    return fThread;
}

int32 BLooper::CountQueuedMessages() const
{
    return fPort->queue.Count();
}

bigtime_t BLooper::_NextWakeUp()
{
    return B_INFINITE_TIMEOUT;
}

void BLooper::_Woken() {}

void BLooper::_LockedFromOtherThread() {}

std::string BLooper::_ThreadName() const
{
    return Name() != nullptr ? Name() : "looper";
}

void BLooper::_RunLoopHere()
{
    fRunCalled = true;
    fThread = kit::CurrentThreadId();
    Loop();
    // Balances the Acquire() in Loop(), which returns with the lock held.
    fPort->lock.Release();
}

void BLooper::_RequestEnd()
{
    // A plain flag, so the lock must be held. Without the Wake() a loop waiting for a message
    // would not look at it.
    fEnding = true;
    fPort->queue.Wake();
}

bool BLooper::_IsEnding() const
{
    return fEnding;
}

void BLooper::LoopThread()
{
    // The port outlives the looper, which may delete itself below.
    std::shared_ptr<kit::LooperPort> port = fPort;
    Loop();
    // Read while the lock from Loop() is still held. After MarkThreadEnded() the quitting thread
    // may delete the looper, so from there on only the local port is used.
    if (fOtherDeletes) {
        port->lock.ReleaseAll();
        port->MarkThreadEnded();
    } else {
        delete this;
    }
    // Reported after the deletion above, so that a waiter in WaitForNoThreads() does not go on
    // while this thread is still deleting its looper.
    kit::LooperRegistry::Get().ThreadEnded();
}

// Runs until asked to end; returns with the lock held.
void BLooper::Loop()
{
    kit::LooperLock& lock = fPort->lock;
    lock.Acquire(B_INFINITE_TIMEOUT);
    std::deque<kit::QueuedMessage> batch;
    size_t lastBatch = 0;
    while (!fEnding) {
        const kit::Deadline deadline = kit::Deadline::At(_NextWakeUp());
        // Gives up every level of the lock, so that other threads can take it during the wait; the
        // same depth is taken again before dispatching.
        const int32 depth = lock.ReleaseAll();
        // After a batch of 20 the loop first waits up to 50 microseconds for more; after a batch
        // of 3 it goes straight to PopAll().
        if (lastBatch >= kStreamBatch)
            fPort->queue.AwaitBriefly(kStreamPatience);
        fPort->queue.PopAll(batch, deadline);
        lastBatch = batch.size();
        lock.Reacquire(depth);
        if (batch.empty() && !fEnding)
            _Woken();
        // The flag is tested between messages: if the second of five quits the looper, the other
        // three are dropped.
        while (!batch.empty() && !fEnding) {
            // Moved out of the batch, so the message is freed when this round ends; a handler must
            // not keep the pointer.
            kit::QueuedMessage entry = std::move(batch.front());
            batch.pop_front();
            DispatchQueued(entry);
            if (!fEnding)
                _Woken();
        }
        batch.clear();
    }
}

void BLooper::DispatchQueued(kit::QueuedMessage& entry)
{
    BHandler* target = HandlerForToken(entry.handlerToken);
    if (target == nullptr)
        return;
    fCurrentMessage = entry.message.get();
    DispatchMessage(fCurrentMessage, target);
    fCurrentMessage = nullptr;
}

BHandler* BLooper::HandlerForToken(uint64 token) const
{
    if (token == 0)
        return const_cast<BLooper*>(this);
    for (BHandler* handler : fHandlers) {
        if (kit::LooperAccess::Token(handler) == token)
            return handler;
    }
    return nullptr;
}

// Called with the lock held, on a thread other than the loop's.
void BLooper::QuitFromOtherThread()
{
    std::shared_ptr<kit::LooperPort> port = fPort;
    // Set under the lock before the loop is asked to end, so that LoopThread() sees it when it
    // decides which side deletes.
    fOtherDeletes = true;
    port->lock.Reserve(fThread, kit::CurrentThreadId());
    _RequestEnd();
    // The loop's thread needs the lock to finish, so all levels are released. The depth is 2 when
    // the caller, as EndOtherLoopers() does, had locked once before calling Quit().
    const int32 depth = port->lock.ReleaseAll();
    port->WaitForThreadEnd();
    // Someone else may have quit the looper meanwhile; then it is gone.
    if (port->lock.Reacquire(depth) != B_OK)
        return;
    delete this;
}
