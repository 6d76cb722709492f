/*
 * Keeps one message's repeat schedule and files it with the shared runner thread. The constructor,
 * SetInterval and SetCount each end in _Restart, which sets the next due time and calls Update;
 * the destructor calls Remove. All of them do this under the runner thread's mutex, and only when
 * fInit is B_OK.
 */
#include <MessageRunner.h>

#include "kit/private/looper/RunnerThread.h"

BMessageRunner::BMessageRunner(const BMessenger& target, const BMessage* message,
                               bigtime_t interval, int32 count)
    : fTarget(target), fMessage(message != nullptr ? *message : BMessage()),
      fInit(message != nullptr && interval > 0 ? B_OK : B_BAD_VALUE), fInterval(interval),
      fCount(count)
{
    if (fInit != B_OK)
        return;
    kit::RunnerThread& runners = kit::RunnerThread::Get();
    std::lock_guard<std::mutex> lock(runners.Mutex());
    _Restart();
}

BMessageRunner::~BMessageRunner()
{
    if (fInit != B_OK)
        return;
    kit::RunnerThread& runners = kit::RunnerThread::Get();
    std::unique_lock<std::mutex> lock(runners.Mutex());
    runners.Remove(this, lock);
}

status_t BMessageRunner::InitCheck() const
{
    return fInit;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    // A refused interval leaves the running schedule as it was. fInit needs no lock, as nothing
    // changes it after construction.
    if (fInit != B_OK || interval <= 0)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(kit::RunnerThread::Get().Mutex());
    fInterval = interval;
    _Restart();
    return B_OK;
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(kit::RunnerThread::Get().Mutex());
    fCount = count;
    _Restart();
    return B_OK;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(kit::RunnerThread::Get().Mutex());
    if (interval != nullptr)
        *interval = fInterval;
    if (count != nullptr)
        *count = fCount;
    return B_OK;
}

void BMessageRunner::_Restart()
{
    // Callers already hold the mutex, so it isn't locked here. At time 2000000 with interval
    // 500000 the next message is due at 2500000, whatever remained of the old wait.
    fNext = system_time() + fInterval;
    kit::RunnerThread::Get().Update(this);
}
