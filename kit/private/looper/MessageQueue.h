// The bounded message queue of one looper.
//
// Any thread pushes; the looper's thread pops. A full queue makes Push wait
// up to its timeout (0: fail at once), which is how senders feel
// back-pressure instead of the queue growing. Like the looper's lock, the
// queue is shared with those who post to it, so that a post racing with the
// looper's deletion fails cleanly (B_BAD_PORT_ID) once the queue is closed.
//
// A queue may have a source (QueueSource) that its looper's thread reads
// while it waits: the wait is then that source's poll, which other threads
// end through an eventfd instead of the condition variable.
#ifndef KIT_PRIVATE_LOOPER_MESSAGE_QUEUE_H
#define KIT_PRIVATE_LOOPER_MESSAGE_QUEUE_H

#include <Message.h>

#include "kit/private/looper/Deadline.h"
#include "kit/private/looper/QueueSource.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kit {

class MessageQueue {
public:
    explicit MessageQueue(int32 capacity);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // B_OK; B_WOULD_BLOCK when full and timeout is 0; B_TIMED_OUT when still
    // full after `timeout` microseconds; B_BAD_PORT_ID once closed. The entry
    // is left untouched unless B_OK.
    status_t Push(QueuedMessage& entry, bigtime_t timeout);
    // Takes the entries in order, as many as there is room for, in one
    // hand-off, after waiting up to `timeout` for room as Push does; *taken
    // says how many. B_OK once all are taken; B_WOULD_BLOCK when the queue
    // filled up before the last one; otherwise Push's errors, none taken.
    status_t Push(std::span<QueuedMessage> entries, size_t* taken, bigtime_t timeout);
    // Moves every queued message into `batch` (which must be empty), waiting
    // until there is one, the deadline passes or Wake() is called. Returns
    // false when nothing was taken.
    bool PopAll(std::deque<QueuedMessage>& batch, const Deadline& deadline);
    // Waits without sleeping, for up to `patience` microseconds, until a
    // message is queued; whether one is. For a looper under a stream of
    // messages, whose next batch is usually a moment away: the sender then
    // need not wake it, nor it fall asleep.
    bool AwaitBriefly(bigtime_t patience);
    // Makes the current or next PopAll return even without a message.
    void Wake();
    // Every later Push fails; queued messages are deleted.
    void Close();
    // From now on PopAll waits in `source` and takes what it gathers; null
    // detaches the source, waiting until it is out of use. False when no
    // eventfd could be made (the queue then stays as it was).
    bool SetSource(QueueSource* source);

    int32 Capacity() const { return fCapacity; }
    int32 Count() const;

private:
    status_t WaitForRoom(std::unique_lock<std::mutex>& guard, bigtime_t timeout);
    bool Ready() const { return fWoken || fClosed || !fEntries.empty(); }
    // Entries that fit before the queue is full (a source's gathering may
    // leave it over).
    size_t Room() const;
    bool NoteWake();
    void GatherFromSource(std::unique_lock<std::mutex>& guard, const Deadline& deadline);
    void TakeInto(std::deque<QueuedMessage>& batch);

    const int32 fCapacity;
    mutable std::mutex fMutex;
    std::condition_variable fArrived;
    std::condition_variable fRoom;
    std::deque<QueuedMessage> fEntries;
    std::atomic<int32> fQueued{0}; // fEntries.size(), for AwaitBriefly
    int32 fRoomWaiters = 0;
    bool fPopWaiting = false;
    bool fWoken = false;
    bool fClosed = false;
    QueueSource* fSource = nullptr;
    std::atomic<bool> fHasSource{false}; // fSource != nullptr, for AwaitBriefly
    bool fGathering = false;             // the popping thread is inside fSource
    bool fSignalled = false;             // fWakeFd was written since the gather began
    std::condition_variable fGatherDone;
    int fDetachers = 0; // threads waiting in SetSource for the gather to end
    int fWakeFd = -1;
    std::vector<QueuedMessage> fGathered;
};

} // namespace kit

#endif
