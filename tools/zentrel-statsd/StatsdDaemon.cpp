/*
 * Runs a single-threaded epoll loop that feeds UDP and TCP input to the aggregator and hands its
 * groups to the sender when the timer fires. Each ready descriptor is told apart by comparing it
 * with the signal and timer descriptors and the socket sets; what remains is a client connection.
 * When connections run out, listeners leave the epoll set until a place is free. A stop signal
 * ends the loop, after which pending input is drained before the last flush.
 */
#include "StatsdDaemon.h"

#include "ExitStatus.h"
#include "FlushSender.h"
#include "ListeningSockets.h"
#include "TcpConnection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tools::statsd {

namespace {

// A full UDP socket gets this many batches before the others have their turn.
constexpr int kBatchesPerTurn = 16;
// How often idle connections are looked for.
constexpr int kStallCheckMs = 100;
constexpr int kMaxEvents = 64;
// At a stop, at most this many turns per socket: more than its kernel buffer
// holds, and an end even while senders go on.
constexpr int kDrainTurns = 256;
// TCP reads per wake-up, so that one busy client cannot starve the others.
constexpr int kReadsPerWake = 16;

} // namespace

// The callbacks use the note members, which are declared before the aggregator and so are built
// earlier and destroyed later.
StatsdDaemon::StatsdDaemon(const StatsdOptions& options, const ListeningSockets& sockets,
                           FlushSender* link)
    : fOptions(options), fSockets(sockets), fLink(link), fTcpTimeout(options.tcpTimeoutMs),
      fAggregator(
          options.aggregation,
          [this](std::string_view reason, std::string_view line) { fBadLines.Note(reason, line); },
          [this](std::string_view reason, std::string_view name) {
              fDroppedSeries.Note(reason, name);
          })
{
}

StatsdDaemon::~StatsdDaemon()
{
    // Connections go while the epoll descriptor is still open. The signal descriptor and the
    // listening sockets are not closed here.
    fConnections.clear();
    for (int fd : {fEpoll, fTimer})
        if (fd >= 0)
            close(fd);
}

int StatsdDaemon::Run(const StopSignals& stops)
{
    if (!SetUp(stops)) {
        std::fprintf(stderr, "zentrel-statsd: cannot wait for events: %s\n", std::strerror(errno));
        return 1;
    }
    auto lastStallCheck = std::chrono::steady_clock::now();
    epoll_event events[kMaxEvents];
    for (bool running = true; running;) {
        // The timeout lets the idle check run on a quiet daemon. A failed wait returns -1, which
        // skips the event loop and simply tries again.
        const int ready = epoll_wait(fEpoll, events, kMaxEvents, kStallCheckMs);
        for (int i = 0; i < ready; i++)
            running = Handle(events[i].data.fd) && running;
        const auto now = std::chrono::steady_clock::now();
        // Under load the wait returns early, so the clock keeps the scan of all connections to
        // about one per 100 ms.
        if (now - lastStallCheck >= std::chrono::milliseconds(kStallCheckMs)) {
            CloseIdle();
            lastStallCheck = now;
        }
    }
    DrainEverything();
    Flush();
    return ExitForSignal(stops.Signal());
}

bool StatsdDaemon::SetUp(const StopSignals& stops)
{
    fEpoll = epoll_create1(EPOLL_CLOEXEC);
    fSignals = stops.Fd();
    fTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fEpoll < 0 || fSignals < 0 || fTimer < 0)
        return false;
    itimerspec every{};
    // 1500 ms becomes 1 s and 500000000 ns, as the nanosecond part must stay below one second.
    every.it_interval.tv_sec = fOptions.flushMs / 1000;
    every.it_interval.tv_nsec = long(fOptions.flushMs % 1000) * 1000000;
    // A zero first expiry would leave the timer disarmed.
    every.it_value = every.it_interval;
    if (timerfd_settime(fTimer, 0, &every, nullptr) != 0)
        return false;
    Watch(fSignals);
    Watch(fTimer);
    for (const ListeningSockets::Endpoint& endpoint : fSockets.Endpoints()) {
        fUdpSockets.insert(endpoint.udp);
        fTcpListeners.insert(endpoint.tcp);
        Watch(endpoint.udp);
        Watch(endpoint.tcp);
    }
    return true;
}

void StatsdDaemon::Watch(int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(fEpoll, EPOLL_CTL_ADD, fd, &event);
}

bool StatsdDaemon::Handle(int fd)
{
    if (fd == fSignals)
        return false;
    if (fd == fTimer) {
        // Reading clears the expiration count; without it epoll would report the timer again at
        // once.
        uint64_t expirations = 0;
        if (read(fTimer, &expirations, sizeof expirations) == sizeof expirations)
            Flush();
    } else if (fUdpSockets.count(fd) != 0) {
        fUdp.Read(fd, &fAggregator, kBatchesPerTurn);
    } else if (fTcpListeners.count(fd) != 0) {
        Accept(fd);
    } else {
        ReadConnection(fd);
    }
    return true;
}

bool StatsdDaemon::Accept(int listener)
{
    if (fConnections.size() >= kMaxConnections && !CloseUnproven()) {
        PauseListeners();
        return false;
    }
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listener does not block, so an empty queue also ends up here, which is what stops the
    // accept loop at a drain.
    if (fd < 0)
        return false;
    fConnections.emplace(fd, std::make_unique<TcpConnection>(fd, std::chrono::steady_clock::now()));
    Watch(fd);
    return true;
}

bool StatsdDaemon::CloseUnproven()
{
    const auto now = std::chrono::steady_clock::now();
    auto oldest = fConnections.end();
    // Among the connections that may be closed, the one opened earliest is picked.
    for (auto it = fConnections.begin(); it != fConnections.end(); ++it)
        if (it->second->Unproven(now, fTcpTimeout) &&
            (oldest == fConnections.end() || it->second->Opened() < oldest->second->Opened()))
            oldest = it;
    if (oldest == fConnections.end())
        return false;
    if (!fToldUnproven)
        std::fprintf(stderr,
                     "zentrel-statsd: all %zu connections taken; closing those without a "
                     "complete line in %d ms for new ones\n",
                     kMaxConnections, fOptions.tcpTimeoutMs);
    fToldUnproven = true;
    oldest->second->GiveUp(&fAggregator);
    fConnections.erase(oldest);
    return true;
}

void StatsdDaemon::PauseListeners()
{
    // Epoll is level-triggered, so a listener with a waiting client would wake the loop over and
    // over while no place is free.
    if (fListenersPaused)
        return;
    fWaiting.Note("all connections taken", std::to_string(kMaxConnections) + " open");
    for (int listener : fTcpListeners)
        epoll_ctl(fEpoll, EPOLL_CTL_DEL, listener, nullptr);
    fListenersPaused = true;
}

void StatsdDaemon::ResumeListeners()
{
    // Called whenever connections may have closed; it does nothing while the listeners are active
    // or all places are still taken.
    if (!fListenersPaused || fConnections.size() >= kMaxConnections)
        return;
    for (int listener : fTcpListeners)
        Watch(listener);
    fListenersPaused = false;
}

void StatsdDaemon::ReadConnection(int fd)
{
    // A connection closed earlier in the same batch may still have an event pending, so an unknown
    // descriptor is ignored.
    const auto found = fConnections.find(fd);
    if (found != fConnections.end() &&
        !found->second->Read(&fAggregator, std::chrono::steady_clock::now(), kReadsPerWake)) {
        fConnections.erase(found); // closing it leaves the epoll set
        ResumeListeners();
    }
}

void StatsdDaemon::CloseIdle()
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(fConnections, [&](const auto& entry) {
        if (!entry.second->Idle(now, fTcpTimeout))
            return false;
        entry.second->GiveUp(&fAggregator);
        return true;
    });
    // Done once after the sweep, when every idle connection has given up its place.
    ResumeListeners();
}

// Whatever the kernel holds for us when the stop came still counts.
void StatsdDaemon::DrainEverything()
{
    // Each UDP socket is read until it reports nothing more to do, or for 256 turns of 16 batches,
    // 4096 in all.
    for (int fd : fUdpSockets)
        for (int turn = 0; turn < kDrainTurns && fUdp.Read(fd, &fAggregator, kBatchesPerTurn);
             turn++) {
        }
    // Clients still in the kernel's queue are accepted before the connections are read, so their
    // lines are taken in too.
    for (int listener : fTcpListeners)
        for (size_t turn = 0; turn < kMaxConnections && Accept(listener); turn++) {
        }
    const auto now = std::chrono::steady_clock::now();
    // Each connection gets one call with a limit of 4096 reads, and those that report their end
    // are erased on the way.
    for (auto it = fConnections.begin(); it != fConnections.end();)
        it = it->second->Read(&fAggregator, now, kDrainTurns * kReadsPerWake)
                 ? std::next(it)
                 : fConnections.erase(it);
}

void StatsdDaemon::Flush()
{
    // Dividing by 1000.0 keeps the fraction: 500 ms is 0.5 s, where integer division would give 0.
    FlushResult result = fAggregator.Flush(fOptions.flushMs / 1000.0);
    const IntervalCounts& counts = result.counts;
    if (counts.droppedValues > 0)
        fDroppedValues.Note("beyond the range of a float", result.droppedValue);
    // The daemon's own counts are added after the aggregator's flush, so they take no series place
    // and appear even when all are zero.
    if (fOptions.self)
        result.windows.push_back({"zentrel-statsd",
                                  {{"packets", float(counts.packets)},
                                   {"lines", float(counts.lines)},
                                   {"bad_lines", float(counts.badLines)},
                                   {"dropped_series", float(counts.droppedSeries)},
                                   {"dropped_values", float(counts.droppedValues)}}});
    if (!result.windows.empty())
        fLink->Submit(std::move(result.windows));
}

} // namespace tools::statsd
