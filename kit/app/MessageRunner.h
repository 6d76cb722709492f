// BMessageRunner: sends a copy of a message to a target every `interval`
// microseconds, `count` times (a negative count: until the runner is
// deleted). SetInterval and SetCount start the countdown again from now.
// The messages are sent without waiting: one that finds the target's queue
// full is dropped. Thread-safe; deleting the runner stops it, and once the
// destructor has returned no message of it is sent any more.
//
// Every runner of the process is served by one thread, started when the
// first runner is made and ended at exit.
#ifndef KIT_MESSAGE_RUNNER_H
#define KIT_MESSAGE_RUNNER_H

#include <Message.h>
#include <Messenger.h>

#include <cstddef>

namespace kit {
class RunnerThread;
}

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
    friend class kit::RunnerThread;

    // The next message one interval from now; under the runner thread's lock.
    void _Restart();

    BMessenger fTarget;
    BMessage fMessage;
    status_t fInit;

    // Guarded by the runner thread's lock.
    bigtime_t fInterval;
    int32 fCount;
    bigtime_t fNext = 0;       // when the next message goes
    size_t fSlot = size_t(-1); // the place in the runner thread's heap
};

#endif
