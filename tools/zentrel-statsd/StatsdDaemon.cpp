#include "StatsdDaemon.h"

#include "ListeningSockets.h"
#include "TcpConnection.h"
#include "ViewerLink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tools::statsd {

namespace {

// A full UDP socket gets this many batches before the others have their turn.
constexpr int kBatchesPerTurn = 16;
// How often stalled connections are looked for.
constexpr int kStallCheckMs = 100;
constexpr int kMaxEvents = 64;
// At a stop, at most this many turns per socket: more than its kernel buffer
// holds, and an end even while senders go on.
constexpr int kDrainTurns = 256;
// TCP reads per wake-up, so that one busy client cannot starve the others.
constexpr int kReadsPerWake = 16;

} // namespace

StatsdDaemon::StatsdDaemon(const StatsdOptions& options, const ListeningSockets& sockets,
                           ViewerLink* link)
    : fOptions(options), fSockets(sockets), fLink(link),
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
    fConnections.clear();
    for (int fd : {fEpoll, fTimer, fSignals})
        if (fd >= 0)
            close(fd);
}

int StatsdDaemon::Run(const sigset_t& stops)
{
    if (!SetUp(stops)) {
        std::fprintf(stderr, "zentrel-statsd: cannot wait for events: %s\n", std::strerror(errno));
        return 1;
    }
    auto lastStallCheck = std::chrono::steady_clock::now();
    epoll_event events[kMaxEvents];
    for (bool running = true; running;) {
        const int ready = epoll_wait(fEpoll, events, kMaxEvents, kStallCheckMs);
        for (int i = 0; i < ready; i++)
            running = Handle(events[i].data.fd) && running;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastStallCheck >= std::chrono::milliseconds(kStallCheckMs)) {
            CloseStalled();
            lastStallCheck = now;
        }
    }
    DrainEverything();
    Flush();
    return 0;
}

bool StatsdDaemon::SetUp(const sigset_t& stops)
{
    fEpoll = epoll_create1(EPOLL_CLOEXEC);
    fSignals = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    fTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fEpoll < 0 || fSignals < 0 || fTimer < 0)
        return false;
    itimerspec every{};
    every.it_interval.tv_sec = fOptions.flushMs / 1000;
    every.it_interval.tv_nsec = long(fOptions.flushMs % 1000) * 1000000;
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
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    if (fConnections.size() >= kMaxConnections) {
        close(fd);
        fRefused.Note("too many connections", std::to_string(kMaxConnections) + " open");
        return true;
    }
    fConnections.emplace(fd, std::make_unique<TcpConnection>(fd));
    Watch(fd);
    return true;
}

void StatsdDaemon::ReadConnection(int fd)
{
    const auto found = fConnections.find(fd);
    if (found != fConnections.end() &&
        !found->second->Read(&fAggregator, std::chrono::steady_clock::now(), kReadsPerWake))
        fConnections.erase(found); // closing it leaves the epoll set
}

void StatsdDaemon::CloseStalled()
{
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds timeout(fOptions.tcpTimeoutMs);
    std::erase_if(fConnections, [&](const auto& entry) {
        if (!entry.second->Stalled(now, timeout))
            return false;
        entry.second->GiveUp(&fAggregator);
        return true;
    });
}

// Whatever the kernel holds for us when the stop came still counts.
void StatsdDaemon::DrainEverything()
{
    for (int fd : fUdpSockets)
        for (int turn = 0; turn < kDrainTurns && fUdp.Read(fd, &fAggregator, kBatchesPerTurn);
             turn++) {
        }
    for (int listener : fTcpListeners)
        for (size_t turn = 0; turn < kMaxConnections && Accept(listener); turn++) {
        }
    const auto now = std::chrono::steady_clock::now();
    for (auto it = fConnections.begin(); it != fConnections.end();)
        it = it->second->Read(&fAggregator, now, kDrainTurns * kReadsPerWake)
                 ? std::next(it)
                 : fConnections.erase(it);
}

void StatsdDaemon::Flush()
{
    FlushResult result = fAggregator.Flush(fOptions.flushMs / 1000.0);
    if (fOptions.self) {
        const IntervalCounts& counts = result.counts;
        result.windows.push_back({"zentrel-statsd",
                                  {{"packets", float(counts.packets)},
                                   {"lines", float(counts.lines)},
                                   {"bad_lines", float(counts.badLines)},
                                   {"dropped_series", float(counts.droppedSeries)}}});
    }
    if (!result.windows.empty())
        fLink->Submit(std::move(result.windows));
}

} // namespace tools::statsd
