/*
 * Maps each live looper's address to its shared port and counts running looper threads, both under
 * one mutex. Find first tries a small per-thread cache, which needs no lock, and falls back to the
 * map. Remove raises a counter that outdates every thread's cache at once. A port also carries a
 * flag by which others can wait for its loop's thread to end.
 */
#include "kit/private/looper/LooperRegistry.h"

#include "kit/private/looper/Deadline.h"

#include <array>

namespace kit {

namespace {

// The loopers this thread found last, and how many had left the registry
// then: while none has left since, each of them still lives.
struct RecentLooper {
    const BLooper* looper = nullptr;
    std::shared_ptr<LooperPort> port;
    uint64 removals = 0;
};

struct RecentLoopers {
    std::array<RecentLooper, 4> entries;
    size_t next = 0;
};

thread_local RecentLoopers tRecent;

} // namespace

void LooperPort::MarkThreadEnded()
{
    std::lock_guard<std::mutex> guard(fThreadMutex);
    fThreadEnded = true;
    fThreadEndedCondition.notify_all();
}

void LooperPort::WaitForThreadEnd()
{
    std::unique_lock<std::mutex> guard(fThreadMutex);
    // The flag is never cleared, so a wait that begins after the thread ended returns at once.
    fThreadEndedCondition.wait(guard, [this] { return fThreadEnded; });
}

LooperRegistry& LooperRegistry::Get()
{
    // Never destroyed: looper threads may still end while the process exits.
    static LooperRegistry* registry = new LooperRegistry;
    return *registry;
}

void LooperRegistry::Add(const BLooper* looper, std::shared_ptr<LooperPort> port)
{
    std::lock_guard<std::mutex> guard(fMutex);
    fPorts[looper] = std::move(port);
}

void LooperRegistry::Remove(const BLooper* looper)
{
    std::lock_guard<std::mutex> guard(fMutex);
    // A port remembered at count 7 stops matching once this makes it 8, whichever looper left.
    // Raised under the mutex, the count cannot change while FindAndRemember pairs it with a port.
    fRemovals.fetch_add(1, std::memory_order_release);
    fPorts.erase(looper);
}

std::shared_ptr<LooperPort> LooperRegistry::Find(const BLooper* looper) const
{
    const uint64 removals = fRemovals.load(std::memory_order_acquire);
    for (const RecentLooper& recent : tRecent.entries) {
        if (recent.looper == looper && recent.removals == removals && looper != nullptr)
            return recent.port;
    }
    return FindAndRemember(looper);
}

std::shared_ptr<LooperPort> LooperRegistry::FindAndRemember(const BLooper* looper) const
{
    std::lock_guard<std::mutex> guard(fMutex);
    auto found = fPorts.find(looper);
    // A miss is not remembered, so a looper added later is found.
    if (found == fPorts.end())
        return nullptr;
    // Slots are reused in turn: the fifth hit overwrites the first. Until replaced, a slot keeps
    // its port in memory, even after the looper is gone.
    RecentLooper& recent = tRecent.entries[tRecent.next++ % tRecent.entries.size()];
    recent = {looper, found->second, fRemovals.load(std::memory_order_relaxed)};
    return found->second;
}

std::vector<BLooper*> LooperRegistry::Loopers() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    std::vector<BLooper*> loopers;
    loopers.reserve(fPorts.size());
    // Bare pointers keep nothing alive: a looper may leave as soon as the mutex is released.
    for (const auto& entry : fPorts)
        loopers.push_back(const_cast<BLooper*>(entry.first));
    return loopers;
}

void LooperRegistry::ThreadStarted()
{
    std::lock_guard<std::mutex> guard(fMutex);
    fRunningThreads++;
}

void LooperRegistry::ThreadEnded()
{
    std::lock_guard<std::mutex> guard(fMutex);
    fRunningThreads--;
    fThreadEnded.notify_all();
}

int32 LooperRegistry::RunningThreads() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fRunningThreads;
}

bool LooperRegistry::WaitForNoThreads(bigtime_t timeout)
{
    std::unique_lock<std::mutex> guard(fMutex);
    const Deadline deadline = Deadline::After(timeout);
    auto none = [this] { return fRunningThreads == 0; };
    // True holds only for that moment: another thread may be counted in once the mutex is
    // released.
    return deadline.Wait(fThreadEnded, guard, none);
}

} // namespace kit
