#include "kit/private/looper/MessageQueue.h"

#include <algorithm>

namespace kit {

namespace {

// Tells the processor that this is a wait loop (and lets a sibling
// hyperthread run meanwhile).
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

MessageQueue::MessageQueue(int32 capacity) : fCapacity(capacity > 0 ? capacity : 1) {}

status_t MessageQueue::Push(QueuedMessage& entry, bigtime_t timeout)
{
    size_t taken = 0;
    return Push(std::span<QueuedMessage>(&entry, 1), &taken, timeout);
}

status_t MessageQueue::Push(std::span<QueuedMessage> entries, size_t* taken, bigtime_t timeout)
{
    *taken = 0;
    bool wake = false;
    {
        std::unique_lock<std::mutex> guard(fMutex);
        const status_t status = WaitForRoom(guard, timeout);
        if (status != B_OK)
            return status;
        const size_t room = size_t(fCapacity) - std::min(fEntries.size(), size_t(fCapacity));
        *taken = std::min(entries.size(), room);
        for (size_t i = 0; i < *taken; i++)
            fEntries.push_back(std::move(entries[i]));
        fQueued.store(int32(fEntries.size()), std::memory_order_release);
        wake = fPopWaiting && *taken > 0;
    }
    // Woken after the unlock, the popping thread finds the lock free.
    if (wake)
        fArrived.notify_one();
    return *taken == entries.size() ? B_OK : B_WOULD_BLOCK;
}

status_t MessageQueue::WaitForRoom(std::unique_lock<std::mutex>& guard, bigtime_t timeout)
{
    auto hasRoom = [this] { return fClosed || int32(fEntries.size()) < fCapacity; };
    if (!hasRoom()) {
        if (timeout <= 0)
            return B_WOULD_BLOCK;
        const Deadline deadline = Deadline::After(timeout);
        fRoomWaiters++;
        const bool room = deadline.Wait(fRoom, guard, hasRoom);
        fRoomWaiters--;
        if (!room)
            return B_TIMED_OUT;
    }
    return fClosed ? B_BAD_PORT_ID : B_OK;
}

bool MessageQueue::PopAll(std::deque<QueuedMessage>& batch, const Deadline& deadline)
{
    std::unique_lock<std::mutex> guard(fMutex);
    auto ready = [this] { return fWoken || fClosed || !fEntries.empty(); };
    fPopWaiting = true;
    deadline.Wait(fArrived, guard, ready);
    fPopWaiting = false;
    fWoken = false;
    if (fEntries.empty())
        return false;
    batch.swap(fEntries);
    fQueued.store(0, std::memory_order_relaxed);
    if (fRoomWaiters > 0)
        fRoom.notify_all();
    return true;
}

bool MessageQueue::AwaitBriefly(bigtime_t patience)
{
    const bigtime_t until = system_time() + patience;
    for (int32 round = 0;; round++) {
        if (fQueued.load(std::memory_order_acquire) > 0)
            return true;
        if (round % 64 == 63 && system_time() >= until)
            return false;
        CpuRelax();
    }
}

void MessageQueue::Wake()
{
    std::lock_guard<std::mutex> guard(fMutex);
    fWoken = true;
    fArrived.notify_one();
}

void MessageQueue::Close()
{
    std::deque<QueuedMessage> dropped;
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fClosed = true;
        dropped.swap(fEntries);
        fQueued.store(0, std::memory_order_relaxed);
        fArrived.notify_all();
        fRoom.notify_all();
    }
}

int32 MessageQueue::Count() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return int32(fEntries.size());
}

} // namespace kit
