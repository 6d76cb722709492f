#include <MessageRunner.h>

#include <algorithm>
#include <chrono>

BMessageRunner::BMessageRunner(const BMessenger& target, const BMessage* message,
                               bigtime_t interval, int32 count)
    : fTarget(target), fMessage(message != nullptr ? *message : BMessage()),
      fInit(message != nullptr && interval > 0 ? B_OK : B_BAD_VALUE), fInterval(interval),
      fCount(count), fNext(system_time() + interval)
{
    if (fInit == B_OK)
        fThread = std::thread(&BMessageRunner::Run, this);
}

BMessageRunner::~BMessageRunner()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStop = true;
    }
    fChanged.notify_all();
    if (fThread.joinable())
        fThread.join();
}

status_t BMessageRunner::InitCheck() const
{
    return fInit;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fInit != B_OK || interval <= 0)
        return B_BAD_VALUE;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fInterval = interval;
        fNext = system_time() + interval;
    }
    fChanged.notify_all();
    return B_OK;
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fCount = count;
        fNext = system_time() + fInterval;
    }
    fChanged.notify_all();
    return B_OK;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(fMutex);
    if (interval != nullptr)
        *interval = fInterval;
    if (count != nullptr)
        *count = fCount;
    return B_OK;
}

void BMessageRunner::Run()
{
    std::unique_lock<std::mutex> lock(fMutex);
    while (!fStop) {
        if (fCount == 0) {
            fChanged.wait(lock);
            continue;
        }
        const bigtime_t wait = fNext - system_time();
        if (wait > 0) {
            fChanged.wait_for(lock, std::chrono::microseconds(wait));
            continue;
        }
        if (fCount > 0)
            fCount--;
        // A target that fell behind gets no burst of late messages.
        fNext = std::max(fNext + fInterval, system_time());
        BMessage copy(fMessage);
        lock.unlock();
        fTarget.SendMessage(&copy, bigtime_t(0));
        lock.lock();
    }
}
