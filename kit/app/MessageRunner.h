// BMessageRunner: sends a copy of a message to a target every `interval`
// microseconds, `count` times (a negative count: until the runner is
// deleted). SetInterval and SetCount start the countdown again from now.
// The messages are sent without waiting: one that finds the target's queue
// full is dropped. Thread-safe; deleting the runner stops it.
#ifndef KIT_MESSAGE_RUNNER_H
#define KIT_MESSAGE_RUNNER_H

#include <Message.h>
#include <Messenger.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class BMessageRunner {
public:
    BMessageRunner(const BMessenger& target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    ~BMessageRunner();

    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

    // B_OK, or B_BAD_VALUE for a missing message or an interval below 1.
    status_t InitCheck() const;
    status_t SetInterval(bigtime_t interval);
    status_t SetCount(int32 count);
    status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
    void Run();

    BMessenger fTarget;
    BMessage fMessage;
    status_t fInit;

    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    bigtime_t fInterval;
    int32 fCount;
    bigtime_t fNext; // when the next message goes
    bool fStop = false;
    std::thread fThread; // last: starts once everything else is set
};

#endif
