// PageWarmer: faults in, on a thread of its own, the pages of a growing
// buffer that the next samples are likely to go to, so that the thread
// storing them does not stop at every new page (the kernel's first touch of
// a page costs more than filling it). It never writes to the buffer: a page
// warmed and never used costs its memory only, and a buffer's owner asks
// for no more than it expects to fill next.
//
// One PageWarmer per buffer. The buffer is not warmed while its owner holds
// Hold(), as it must while it moves or frees the buffer.
#ifndef KIT_PAGE_WARMER_H
#define KIT_PAGE_WARMER_H

#include <cstddef>
#include <memory>
#include <mutex>

class PageWarmer {
public:
    PageWarmer();
    ~PageWarmer();
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // Faults in the whole pages of `size` bytes at `begin`, in the
    // background, in place of what an earlier call asked; what of that
    // range is warmed already is not gone over again.
    void Warm(void* begin, size_t size);
    // While held, nothing of the buffer is warmed, and what was asked is
    // dropped.
    std::unique_lock<std::mutex> Hold();

    struct Pages;

private:
    std::shared_ptr<Pages> fPages;
};

#endif
