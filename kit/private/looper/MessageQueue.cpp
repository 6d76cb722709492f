#include "kit/private/looper/MessageQueue.h"

namespace kit {

MessageQueue::MessageQueue(int32 capacity) : fCapacity(capacity > 0 ? capacity : 1) {}

status_t MessageQueue::Push(QueuedMessage& entry, bigtime_t timeout)
{
    std::unique_lock<std::mutex> guard(fMutex);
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
    if (fClosed)
        return B_BAD_PORT_ID;
    fEntries.push_back(std::move(entry));
    if (fPopWaiting)
        fArrived.notify_one();
    return B_OK;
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
    if (fRoomWaiters > 0)
        fRoom.notify_all();
    return true;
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
