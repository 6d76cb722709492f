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
    // Flushes waiting beyond this many while the viewer is behind: the
    // oldest is dropped.
    static constexpr size_t kMaxWaiting = 16;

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

    ViewerLink* const fViewer;
    std::mutex fLock;
    std::condition_variable fWake;
    std::deque<std::vector<StatGroup>> fWaiting;
    bool fClosing = false;
    std::thread fThread;
};

} // namespace tools::statsd

#endif
