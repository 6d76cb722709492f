#include "PageWarmer.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>

// What one buffer asks to be warmed; its mutex is held while pages of it are.
struct PageWarmer::Pages {
    std::mutex mutex;
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool queued = false; // in the thread's queue (under the queue's mutex)
};

namespace {

// Pages warmed at a time: the longest a Hold() waits.
const uintptr_t kSlice = uintptr_t(1) << 20;

// The one thread that warms every buffer's pages, started with the first ask.
class WarmingThread {
public:
    static WarmingThread& Get()
    {
        static WarmingThread thread;
        return thread;
    }
    ~WarmingThread()
    {
        {
            std::lock_guard<std::mutex> guard(fMutex);
            fStopping = true;
        }
        fWake.notify_all();
        if (fThread.joinable())
            fThread.join();
    }

    void Queue(const std::shared_ptr<PageWarmer::Pages>& pages)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        if (fUnsupported || fStopping || pages->queued)
            return;
        pages->queued = true;
        fQueue.push_back(pages);
        if (!fThread.joinable())
            fThread = std::thread([this] { Run(); });
        fWake.notify_one();
    }

private:
    void Run()
    {
        pthread_setname_np(pthread_self(), "zentrel-pages");
        std::unique_lock<std::mutex> guard(fMutex);
        while (!fStopping) {
            if (fQueue.empty()) {
                fWake.wait(guard);
                continue;
            }
            std::shared_ptr<PageWarmer::Pages> pages = std::move(fQueue.front());
            fQueue.pop_front();
            pages->queued = false;
            guard.unlock();
            const bool more = WarmSlice(*pages);
            guard.lock();
            if (more && !pages->queued) {
                pages->queued = true;
                fQueue.push_back(std::move(pages));
            }
        }
    }

    // Warms the next slice of what `pages` asks; true when more is left.
    bool WarmSlice(PageWarmer::Pages& pages)
    {
        std::lock_guard<std::mutex> held(pages.mutex);
        const uintptr_t end = std::min(pages.end, pages.begin + kSlice);
        if (pages.begin >= end)
            return false;
        if (madvise(reinterpret_cast<void*>(pages.begin), end - pages.begin, MADV_POPULATE_WRITE) !=
                0 &&
            errno == EINVAL) {
            std::lock_guard<std::mutex> guard(fMutex);
            fUnsupported = true; // a kernel without it: the pages fault as they are written
        }
        pages.begin = end;
        return pages.begin < pages.end;
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::deque<std::shared_ptr<PageWarmer::Pages>> fQueue;
    std::thread fThread;
    bool fStopping = false;
    bool fUnsupported = false;
};

} // namespace

PageWarmer::PageWarmer() : fPages(std::make_shared<Pages>()) {}

PageWarmer::~PageWarmer()
{
    Hold();
}

void PageWarmer::Warm(void* begin, size_t size)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + size) & ~(page - 1);
    if (from >= to)
        return;
    {
        std::lock_guard<std::mutex> held(fPages->mutex);
        fPages->begin = from;
        fPages->end = to;
    }
    WarmingThread::Get().Queue(fPages);
}

std::unique_lock<std::mutex> PageWarmer::Hold()
{
    std::unique_lock<std::mutex> held(fPages->mutex);
    fPages->begin = fPages->end = 0;
    return held;
}
