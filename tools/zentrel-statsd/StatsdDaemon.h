// The daemon's loop on one thread: UDP datagrams and TCP lines into the
// aggregator, a flush to the viewer every interval, until SIGTERM or SIGINT;
// then what has arrived is taken in and flushed once more, and Run returns
// 128 plus the signal's number.
#ifndef ZENTREL_STATSD_STATSD_DAEMON_H
#define ZENTREL_STATSD_STATSD_DAEMON_H

#include "StatsdAggregator.h"
#include "StatsdOptions.h"
#include "StopSignals.h"
#include "ThrottledNote.h"
#include "UdpBatchReader.h"

#include <map>
#include <memory>
#include <set>

namespace tools::statsd {

class ListeningSockets;
class TcpConnection;
class FlushSender;

class StatsdDaemon {
public:
    // At most this many connections at once, each a descriptor. Past it a
    // connection that has sent no complete line within the TCP timeout
    // gives its place to a newcomer; without one, newcomers wait in the
    // kernel's queue until a place is free.
    static constexpr size_t kMaxConnections = 512;

    StatsdDaemon(const StatsdOptions& options, const ListeningSockets& sockets, FlushSender* link);
    ~StatsdDaemon();
    StatsdDaemon(const StatsdDaemon&) = delete;
    StatsdDaemon& operator=(const StatsdDaemon&) = delete;

    // The exit status: 1 when the loop cannot be set up.
    int Run(const StopSignals& stops);

private:
    bool SetUp(const StopSignals& stops);
    void Watch(int fd);
    // True when the loop goes on.
    bool Handle(int fd);
    // False when no client was waiting, or no place was free for it.
    bool Accept(int listener);
    // Closes the oldest connection that may give its place; false when none may.
    bool CloseUnproven();
    // Leaves newcomers in the kernel's queue while every place is taken.
    void PauseListeners();
    void ResumeListeners();
    void ReadConnection(int fd);
    void CloseIdle();
    void DrainEverything();
    void Flush();

    const StatsdOptions& fOptions;
    const ListeningSockets& fSockets;
    FlushSender* fLink;
    std::chrono::milliseconds fTcpTimeout;
    ThrottledNote fBadLines{"bad line"};
    ThrottledNote fDroppedSeries{"dropped series"};
    ThrottledNote fDroppedValues{"dropped value"};
    ThrottledNote fWaiting{"waiting connection"};
    bool fToldUnproven = false;
    bool fListenersPaused = false;
    StatsdAggregator fAggregator;
    UdpBatchReader fUdp;
    std::set<int> fUdpSockets;
    std::set<int> fTcpListeners;
    std::map<int, std::unique_ptr<TcpConnection>> fConnections;
    int fEpoll = -1;
    int fTimer = -1;
    int fSignals = -1; // the stop signals' descriptor, not ours
};

} // namespace tools::statsd

#endif
