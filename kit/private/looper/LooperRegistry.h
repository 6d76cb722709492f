// The process-wide registry of live loopers.
//
// Each looper registers its port (its lock and its queue, shared) for its
// whole life. Whoever holds only a BLooper pointer (a messenger, Lock() on a
// looper that may be gone) goes through the registry, so that a deleted
// looper is detected instead of touched. The registry also counts running
// looper threads, so that the application can wait until none is left.
#ifndef KIT_PRIVATE_LOOPER_LOOPER_REGISTRY_H
#define KIT_PRIVATE_LOOPER_LOOPER_REGISTRY_H

#include "kit/private/looper/LooperLock.h"
#include "kit/private/looper/MessageQueue.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class BLooper;

namespace kit {

// What outlives a looper for those who still refer to it.
struct LooperPort {
    explicit LooperPort(int32 capacity) : queue(capacity) {}
    LooperLock lock;
    MessageQueue queue;

    // Set by the loop's thread once it no longer touches its looper.
    void MarkThreadEnded();
    void WaitForThreadEnd();

private:
    std::mutex fThreadMutex;
    std::condition_variable fThreadEndedCondition;
    bool fThreadEnded = false;
};

class LooperRegistry {
public:
    static LooperRegistry& Get();

    void Add(const BLooper* looper, std::shared_ptr<LooperPort> port);
    void Remove(const BLooper* looper);
    // The port of a live looper, or null.
    std::shared_ptr<LooperPort> Find(const BLooper* looper) const;
    // Every live looper, in no particular order.
    std::vector<BLooper*> Loopers() const;

    void ThreadStarted();
    // The very last thing a looper thread does.
    void ThreadEnded();
    int32 RunningThreads() const;
    // Waits until no looper thread runs or the timeout passes; true if none.
    bool WaitForNoThreads(bigtime_t timeout);

private:
    LooperRegistry() = default;
    // Find's look-up in the map, under the mutex; a hit goes into this
    // thread's recent loopers.
    std::shared_ptr<LooperPort> FindAndRemember(const BLooper* looper) const;

    mutable std::mutex fMutex;
    std::atomic<uint64> fRemovals{0};
    std::condition_variable fThreadEnded;
    std::unordered_map<const BLooper*, std::shared_ptr<LooperPort>> fPorts;
    int32 fRunningThreads = 0;
};

} // namespace kit

#endif
