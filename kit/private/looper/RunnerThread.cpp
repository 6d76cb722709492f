/*
 * Sends messages from one thread, taking runners from a binary min-heap ordered by fNext. Callers
 * change a runner under Mutex() and then call Update, which moves it to its new place; Run
 * alternates between SendDue and a wait for the top runner's time. fMutex guards the heap, the
 * slots and fSending, and is given up only during a send or a wait.
 */
#include "kit/private/looper/RunnerThread.h"

#include <MessageRunner.h>

#include "kit/private/looper/Deadline.h"
#include "kit/private/thread/ThreadName.h"

#include <algorithm>

namespace kit {

namespace {

const size_t kNotQueued = size_t(-1);

} // namespace

RunnerThread& RunnerThread::Get()
{
    static RunnerThread* const runners = new RunnerThread();
    // Made after the thread, so ended before what was there before it.
    static const struct Stopper {
        ~Stopper() { runners->Stop(); }
    } stopper;
    return *runners;
}

// fThread is declared last, so the mutex, the conditions, the heap and the flags are ready before
// Run can use them.
RunnerThread::RunnerThread() : fThread(&RunnerThread::Run, this) {}

void RunnerThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Set under the lock, or the notify could fall between Run's test of fStop and its wait,
        // and be lost.
        fStop = true;
    }
    fEarlier.notify_all();
    if (fThread.joinable())
        fThread.join();
}

void RunnerThread::Update(BMessageRunner* runner)
{
    if (runner->fCount == 0) {
        TakeOut(runner);
        return;
    }
    if (runner->fSlot == kNotQueued) {
        fHeap.push_back(runner);
        runner->fSlot = fHeap.size() - 1;
    }
    // At most one of the two moves the runner. The slot is read again because SiftUp may have
    // changed it.
    SiftUp(runner->fSlot);
    SiftDown(runner->fSlot);
    // A runner further down cannot shorten the wait. If the top one left or was put off, the
    // thread wakes early, finds nothing due and waits again.
    if (fHeap.front() == runner)
        fEarlier.notify_one();
}

void RunnerThread::Remove(BMessageRunner* runner, std::unique_lock<std::mutex>& lock)
{
    TakeOut(runner);
    // SendDue uses the runner with the lock released, so it must stay alive until then. Taken out
    // first, it cannot be picked again during this wait.
    fSent.wait(lock, [&] { return fSending != runner; });
}

void RunnerThread::Run()
{
    NameThisThread(ProgramThreadName("timers"));
    std::unique_lock<std::mutex> lock(fMutex);
    while (!fStop) {
        if (SendDue(lock))
            continue;
        if (fHeap.empty())
            fEarlier.wait(lock);
        else
            fEarlier.wait_until(lock, Deadline::At(fHeap.front()->fNext).When());
    }
}

bool RunnerThread::SendDue(std::unique_lock<std::mutex>& lock)
{
    if (fHeap.empty())
        return false;
    BMessageRunner* runner = fHeap.front();
    const bigtime_t now = system_time();
    if (runner->fNext > now)
        return false;
    // A negative count is left alone, so that runner repeats without end. A count of 1 becomes 0,
    // and Update takes the runner out before its last send.
    if (runner->fCount > 0)
        runner->fCount--;
    // A target that fell behind gets no burst of late messages.
    runner->fNext = std::max(runner->fNext + runner->fInterval, now);
    // With fNext 100, an interval of 50 and the time now 400, the runner goes back in at 400, not
    // 150.
    Update(runner);
    // The target and the message never change, and the runner cannot go
    // while it is the one being sent.
    fSending = runner;
    lock.unlock();
    BMessage copy(runner->fMessage);
    runner->fTarget.SendMessage(&copy, bigtime_t(0));
    lock.lock();
    fSending = nullptr;
    fSent.notify_all();
    return true;
}

void RunnerThread::Place(size_t slot, BMessageRunner* runner)
{
    fHeap[slot] = runner;
    runner->fSlot = slot;
}

void RunnerThread::TakeOut(BMessageRunner* runner)
{
    const size_t slot = runner->fSlot;
    if (slot == kNotQueued)
        return;
    runner->fSlot = kNotQueued;
    BMessageRunner* last = fHeap.back();
    fHeap.pop_back();
    if (last == runner)
        return;
    // The last entry fills the hole. It may come from another branch, so it can be due before its
    // new parent or after its new children, and both sifts are needed.
    Place(slot, last);
    SiftUp(slot);
    SiftDown(last->fSlot);
}

void RunnerThread::SiftUp(size_t slot)
{
    BMessageRunner* runner = fHeap[slot];
    while (slot > 0) {
        const size_t parent = (slot - 1) / 2;
        if (fHeap[parent]->fNext <= runner->fNext)
            break;
        Place(slot, fHeap[parent]);
        slot = parent;
    }
    Place(slot, runner);
}

void RunnerThread::SiftDown(size_t slot)
{
    BMessageRunner* runner = fHeap[slot];
    for (;;) {
        size_t child = 2 * slot + 1;
        if (child >= fHeap.size())
            break;
        // The earlier child has to move up, since it becomes the parent of the other.
        if (child + 1 < fHeap.size() && fHeap[child + 1]->fNext < fHeap[child]->fNext)
            child++;
        if (runner->fNext <= fHeap[child]->fNext)
            break;
        Place(slot, fHeap[child]);
        slot = child;
    }
    Place(slot, runner);
}

} // namespace kit
