// The recursive lock of one looper.
//
// The lock lives apart from its looper, shared by everyone who waits on it,
// so that a looper deleted while others wait for it fails their Acquire()
// instead of leaving them on freed memory.
//
// Taking it again, or dropping a level that is not the last, touches only
// what the holder alone changes, without the mutex: a looper's own thread
// does that on every message it handles.
#ifndef KIT_PRIVATE_LOOPER_LOOPER_LOCK_H
#define KIT_PRIVATE_LOOPER_LOOPER_LOCK_H

#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kit {

class LooperLock {
public:
    // B_OK once held by the caller (again, if it held it already),
    // B_TIMED_OUT after `timeout` microseconds, B_BAD_VALUE once the looper
    // is gone. `first`, when given, tells whether the caller did not hold it
    // before.
    status_t Acquire(bigtime_t timeout, bool* first = nullptr);
    // Drops one level; only the holder may call it.
    void Release();
    // Drops every level the caller holds and returns how many there were.
    int32 ReleaseAll();
    // Takes the lock `count` levels deep, waiting as long as needed.
    status_t Reacquire(int32 count);

    thread_id Owner() const;
    int32 Count() const;
    bool IsHeldByCaller() const;

    // The looper is being quit: from now on only these two threads (its
    // loop's and the quitting one) may take the lock; others wait, and fail
    // once the looper is gone.
    void Reserve(thread_id first, thread_id second);
    // The looper is gone: every waiter and every later Acquire() fails.
    void MarkDead();

private:
    mutable std::mutex fMutex;
    std::condition_variable fFreed;
    // Written under the mutex, except fCount by the holder; read without it
    // only by a thread asking whether it is the holder.
    std::atomic<thread_id> fOwner{0};
    std::atomic<int32> fCount{0};
    int32 fWaiters = 0;
    bool fDead = false;
    bool fReserved = false;
    thread_id fAllowed[2] = {0, 0};

    bool MayTake(thread_id thread) const;
    void WakeWaiters();
};

} // namespace kit

#endif
