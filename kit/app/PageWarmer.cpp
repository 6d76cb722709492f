#include "PageWarmer.h"

#include "kit/private/thread/ThreadName.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>

// What one buffer asks to be warmed. `mapping` is held while pages of it
// are warmed and while its owner moves or frees it; `range`, only while
// what is asked is read or changed, so that an ask never waits for a warming.
struct PageWarmer::Pages {
    std::mutex mapping;
    std::mutex range;
    char* begin = nullptr; // under `range`
    char* end = nullptr;
    bool queued = false; // in the thread's queue (under the queue's mutex)
};

namespace {

// Bytes warmed at a time: a Hold() waits for one such slice at most.
const ptrdiff_t kSlice = ptrdiff_t(256) << 10;

// The one thread that warms every buffer's pages, started with the first ask.
class WarmingThread {
public:
    static WarmingThread& Get()
    {
        static WarmingThread instance;
        return instance;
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
        kit::NameThisThread(kit::ProgramThreadName("pages"));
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
        std::lock_guard<std::mutex> held(pages.mapping);
        char* begin;
        char* end;
        bool more;
        {
            std::lock_guard<std::mutex> asked(pages.range);
            if (pages.begin >= pages.end)
                return false;
            begin = pages.begin;
            end = begin + std::min(pages.end - begin, kSlice);
            pages.begin = end;
            more = pages.begin < pages.end;
        }
        if (madvise(begin, size_t(end - begin), MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
            std::lock_guard<std::mutex> guard(fMutex);
            fUnsupported = true; // a kernel without it: the pages fault as they are written
        }
        return more;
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
    char* const start = static_cast<char*>(begin);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(start) % page;
    if (size < (page - offset) % page + page)
        return; // not one whole page
    char* const from = start + (page - offset) % page;
    char* const to = start + size - (offset + size) % page;
    {
        std::lock_guard<std::mutex> asked(fPages->range);
        if (fPages->begin < from || fPages->begin >= to)
            fPages->begin = from;
        fPages->end = to;
    }
    WarmingThread::Get().Queue(fPages);
}

std::unique_lock<std::mutex> PageWarmer::Hold()
{
    std::unique_lock<std::mutex> held(fPages->mapping);
    std::lock_guard<std::mutex> asked(fPages->range);
    fPages->begin = fPages->end = nullptr;
    return held;
}
