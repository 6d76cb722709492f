/*
 * Keeps an owner thread and a nesting count, with one condition variable for those waiting. A
 * first Acquire sleeps until the lock is free and open to the caller, then records the owner and a
 * count of 1; nested calls only move the count. The last Release, or ReleaseAll, clears the owner
 * and wakes waiters.
 */
#include "kit/private/looper/LooperLock.h"

#include "kit/private/looper/Deadline.h"
#include "kit/private/looper/ThreadId.h"

namespace kit {

status_t LooperLock::Acquire(bigtime_t timeout, bool* first)
{
    const thread_id self = CurrentThreadId();
    // No other thread stores this thread's id here, so their takes and releases cannot make this
    // relaxed read match.
    if (fOwner.load(std::memory_order_relaxed) == self) {
        if (first != nullptr)
            *first = false;
        fCount.fetch_add(1, std::memory_order_relaxed);
        return B_OK;
    }
    std::unique_lock<std::mutex> guard(fMutex);
    if (fDead)
        return B_BAD_VALUE;
    if (first != nullptr)
        *first = true;
    const Deadline deadline = Deadline::After(timeout);
    auto available = [this, self] { return fDead || (fOwner == 0 && MayTake(self)); };
    fWaiters++;
    // The predicate is tested before sleeping, so a timeout of 0 still takes a free lock.
    const bool acquired = deadline.Wait(fFreed, guard, available);
    fWaiters--;
    if (fDead)
        return B_BAD_VALUE;
    if (!acquired)
        return B_TIMED_OUT;
    fOwner = self;
    fCount = 1;
    return B_OK;
}

void LooperLock::Release()
{
    // The last level needs the mutex: freed outside it, the lock could slip past a waiter between
    // its test and its sleep.
    if (fOwner.load(std::memory_order_relaxed) == CurrentThreadId() &&
        fCount.load(std::memory_order_relaxed) > 1) {
        fCount.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard<std::mutex> guard(fMutex);
    // After MarkDead the owner is 0, so a former holder's release changes nothing.
    if (fOwner != CurrentThreadId() || fCount == 0)
        return;
    if (--fCount == 0) {
        fOwner = 0;
        WakeWaiters();
    }
}

int32 LooperLock::ReleaseAll()
{
    std::lock_guard<std::mutex> guard(fMutex);
    if (fOwner != CurrentThreadId())
        return 0;
    const int32 count = fCount;
    fCount = 0;
    fOwner = 0;
    WakeWaiters();
    return count;
}

status_t LooperLock::Reacquire(int32 count)
{
    if (count <= 0)
        return B_OK;
    // For a count of 3, Acquire gives the first level and the add below the other 2.
    const status_t status = Acquire(B_INFINITE_TIMEOUT);
    if (status != B_OK)
        return status;
    // The holder alone changes the count, as when it takes the lock again.
    fCount.fetch_add(count - 1, std::memory_order_relaxed);
    return B_OK;
}

thread_id LooperLock::Owner() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner;
}

int32 LooperLock::Count() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
}

bool LooperLock::IsHeldByCaller() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner == CurrentThreadId();
}

// Does not evict a current holder: MayTake is asked only on a first take, and nested ones skip it.
void LooperLock::Reserve(thread_id first, thread_id second)
{
    std::lock_guard<std::mutex> guard(fMutex);
    fReserved = true;
    fAllowed[0] = first;
    fAllowed[1] = second;
}

bool LooperLock::MayTake(thread_id thread) const
{
    return !fReserved || thread == fAllowed[0] || thread == fAllowed[1];
}

// A reserved lock must reach one of its two threads, whoever else waits.
void LooperLock::WakeWaiters()
{
    if (fWaiters == 0)
        return;
    if (fReserved)
        fFreed.notify_all();
    else
        fFreed.notify_one();
}

void LooperLock::MarkDead()
{
    std::lock_guard<std::mutex> guard(fMutex);
    fDead = true;
    fOwner = 0;
    fCount = 0;
    fFreed.notify_all();
}

} // namespace kit
