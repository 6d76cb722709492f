// Hands each flush to the viewer on a thread of its own, so that a slow
// viewer never holds up receiving. While the viewer has gone, flushes are
// dropped and the link tries again with every flush (it says once that the
// viewer went and once that one runs again).
#ifndef ZENTREL_STATSD_FLUSH_SENDER_H
#define ZENTREL_STATSD_FLUSH_SENDER_H

#include "StatGroup.h"
#include "ViewerLink.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tools::statsd {

class FlushSender {
public:
    // Flushes waiting while the viewer is behind take at most this many
    // bytes of the heap: beyond, the oldest are dropped (never the newest).
    static constexpr size_t kMaxWaitingBytes = size_t(16) << 20;

    explicit FlushSender(ViewerLink* viewer);
    ~FlushSender();
    FlushSender(const FlushSender&) = delete;
    FlushSender& operator=(const FlushSender&) = delete;

    void Start();
    void Submit(std::vector<StatGroup> flush);
    // Sends what waits, then ends the thread.
    void Close();

private:
    void Run();
    // What a flush costs on the heap.
    static size_t Bytes(const std::vector<StatGroup>& flush);

    ViewerLink* const fViewer;
    std::mutex fLock;
    std::condition_variable fWake;
    struct Waiting {
        std::vector<StatGroup> flush;
        size_t bytes;
    };
    std::deque<Waiting> fWaiting;
    size_t fWaitingBytes = 0;
    bool fClosing = false;
    std::thread fThread;
};

} // namespace tools::statsd

#endif
