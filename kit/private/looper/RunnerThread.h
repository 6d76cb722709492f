// The one thread that sends the messages of every BMessageRunner.
//
// The runners that have messages left wait in a heap, the one due first on
// top, each knowing its place in it so that it can be moved or taken out
// directly. The thread sleeps until the top runner is due (or an earlier one
// comes), counts it down, puts it back by its next due time, and sends the
// copy with the lock released, so that a runner can be changed or deleted
// from a looper meanwhile. A runner being deleted while its message is on
// the way waits for that send to end.
//
// The thread starts with the first runner and is stopped and joined when the
// process exits. The object itself is never destroyed, so that a runner that
// outlives the exit handlers can still take itself out.
#ifndef KIT_PRIVATE_LOOPER_RUNNER_THREAD_H
#define KIT_PRIVATE_LOOPER_RUNNER_THREAD_H

#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class BMessageRunner;

namespace kit {

class RunnerThread {
public:
    static RunnerThread& Get();

    // The lock that guards every runner's count, interval and due time.
    std::mutex& Mutex() { return fMutex; }

    // With Mutex() held: puts the runner in the heap by its due time, moves
    // it there, or takes it out when it has no messages left.
    void Update(BMessageRunner* runner);
    // With Mutex() held by `lock`: takes the runner out, and returns once no
    // message of it is being sent.
    void Remove(BMessageRunner* runner, std::unique_lock<std::mutex>& lock);

private:
    RunnerThread();

    void Stop();
    void Run();
    // Sends the top runner's message if it is due; false when nothing was.
    bool SendDue(std::unique_lock<std::mutex>& lock);

    void Place(size_t slot, BMessageRunner* runner);
    void TakeOut(BMessageRunner* runner);
    void SiftUp(size_t slot);
    void SiftDown(size_t slot);

    std::mutex fMutex;
    std::condition_variable fEarlier; // a new top runner, or the stop
    std::condition_variable fSent;    // a send has ended
    std::vector<BMessageRunner*> fHeap;
    const BMessageRunner* fSending = nullptr;
    bool fStop = false;
    std::thread fThread;
};

} // namespace kit

#endif
