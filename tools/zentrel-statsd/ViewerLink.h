// Hands each flush to the viewer on a thread of its own, so that a slow
// viewer never holds up receiving. When the viewer has gone, flushes are
// dropped and the link tries again with every flush, saying once that the
// viewer went and once that one runs again.
#ifndef ZENTREL_STATSD_VIEWER_LINK_H
#define ZENTREL_STATSD_VIEWER_LINK_H

#include "StatGroup.h"
#include "ViewerConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tools::statsd {

class ViewerLink {
public:
    using Writer = std::function<void(const std::string& line)>;

    // Flushes waiting while the viewer is behind take at most this many
    // bytes of the heap: beyond, the oldest are dropped (never the newest).
    static constexpr size_t kMaxWaitingBytes = size_t(16) << 20;
    // Windows remembered as announced; past this many, all are forgotten and
    // announced again.
    static constexpr size_t kMaxAnnounced = 65536;

    // `pulseRate` goes with the first message of each window to a viewer.
    // Notes go to standard error unless `writer` is given.
    ViewerLink(std::string signature, std::optional<float> pulseRate, Writer writer = {});
    ~ViewerLink();
    ViewerLink(const ViewerLink&) = delete;
    ViewerLink& operator=(const ViewerLink&) = delete;

    // Before Start only: true when a viewer runs now.
    bool Connect();
    void Start();
    void Submit(std::vector<StatGroup> flush);
    // Sends what waits, then ends the thread.
    void Close();

private:
    void Run();
    void Send(const std::vector<StatGroup>& flush);
    void Lost();
    // What a flush costs on the heap.
    static size_t Bytes(const std::vector<StatGroup>& flush);

    ViewerConnection fViewer;
    std::optional<float> fPulseRate;
    Writer fWriter;
    bool fToldGone = false;
    std::unordered_set<std::string> fAnnounced; // windows the viewer has had a message for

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
