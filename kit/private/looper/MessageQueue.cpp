#include "kit/private/looper/MessageQueue.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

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

MessageQueue::~MessageQueue()
{
    if (fWakeFd >= 0)
        close(fWakeFd);
}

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
        *taken = std::min(entries.size(), Room());
        for (size_t i = 0; i < *taken; i++)
            fEntries.push_back(std::move(entries[i]));
        fQueued.store(int32(fEntries.size()), std::memory_order_release);
        wake = *taken > 0 && NoteWake();
    }
    // Woken after the unlock, the popping thread finds the lock free.
    if (wake)
        fArrived.notify_one();
    return *taken == entries.size() ? B_OK : B_WOULD_BLOCK;
}

status_t MessageQueue::WaitForRoom(std::unique_lock<std::mutex>& guard, bigtime_t timeout)
{
    auto hasRoom = [this] { return fClosed || Room() > 0; };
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

size_t MessageQueue::Room() const
{
    return size_t(fCapacity) - std::min(fEntries.size(), size_t(fCapacity));
}

bool MessageQueue::PopAll(std::deque<QueuedMessage>& batch, const Deadline& deadline)
{
    std::unique_lock<std::mutex> guard(fMutex);
    if (fSource != nullptr && !fClosed) {
        GatherFromSource(guard, deadline);
    } else {
        fPopWaiting = true;
        deadline.Wait(fArrived, guard, [this] { return Ready(); });
        fPopWaiting = false;
    }
    fWoken = false;
    if (fEntries.empty())
        return false;
    TakeInto(batch);
    return true;
}

// The source is polled even when messages wait, without waiting, so that a
// queue that others keep busy does not starve it. Its messages join the
// queue after those pushed meanwhile; each sender's order is kept.
void MessageQueue::GatherFromSource(std::unique_lock<std::mutex>& guard, const Deadline& deadline)
{
    const size_t room = Room();
    QueueSource* source = fSource;
    const bool wait = !Ready();
    fPopWaiting = wait;
    fGathering = true;
    guard.unlock();
    if (room > 0)
        source->Gather(wait ? deadline : Deadline::After(0), fWakeFd, room, fGathered);
    guard.lock();
    fPopWaiting = false;
    fGathering = false;
    if (fSignalled) {
        uint64_t count = 0;
        (void)!read(fWakeFd, &count, sizeof count);
        fSignalled = false;
    }
    for (QueuedMessage& entry : fGathered)
        fEntries.push_back(std::move(entry));
    fGathered.clear();
    if (fDetachers > 0)
        fGatherDone.notify_all();
}

void MessageQueue::TakeInto(std::deque<QueuedMessage>& batch)
{
    batch.swap(fEntries);
    fQueued.store(0, std::memory_order_relaxed);
    if (fRoomWaiters > 0)
        fRoom.notify_all();
}

// Called under the lock: whether the popping thread waits on the condition
// variable and is to be notified once the lock is released. One that waits
// in the source is woken here, through the eventfd, once per gather: being
// written under the lock, the eventfd is sure to be drained with the flag.
bool MessageQueue::NoteWake()
{
    if (!fPopWaiting || fSignalled)
        return false;
    if (!fGathering)
        return true;
    fSignalled = true;
    const uint64_t one = 1;
    (void)!write(fWakeFd, &one, sizeof one);
    return false;
}

bool MessageQueue::SetSource(QueueSource* source)
{
    std::unique_lock<std::mutex> guard(fMutex);
    if (source != nullptr && fWakeFd < 0 && (fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0)
        return false;
    fSource = source;
    fHasSource.store(source != nullptr, std::memory_order_relaxed);
    if (source == nullptr && fGathering) {
        NoteWake();
        fDetachers++;
        fGatherDone.wait(guard, [this] { return !fGathering; });
        fDetachers--;
    }
    return true;
}

bool MessageQueue::AwaitBriefly(bigtime_t patience)
{
    // A source's messages are not counted until its poll takes them.
    if (fHasSource.load(std::memory_order_relaxed))
        return false;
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
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fWoken = true;
        wake = NoteWake();
    }
    if (wake)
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
        NoteWake();
    }
}

int32 MessageQueue::Count() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return int32(fEntries.size());
}

} // namespace kit
