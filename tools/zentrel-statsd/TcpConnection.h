// One TCP client: newline-separated lines, read as they come. A line longer
// than kMaxLine bytes ends the connection, and so does silence for too long;
// the other connections never wait for it.
#ifndef ZENTREL_STATSD_TCP_CONNECTION_H
#define ZENTREL_STATSD_TCP_CONNECTION_H

#include <chrono>
#include <string>
#include <string_view>

namespace tools::statsd {

class StatsdAggregator;

class TcpConnection {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr size_t kMaxLine = size_t(64) * 1024;

    // Takes `fd` (non-blocking), accepted at `opened`, and closes it when
    // destroyed.
    TcpConnection(int fd, TimePoint opened);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    int Fd() const { return fFd; }

    // Takes what arrived, in at most `maxReads` reads; false when the
    // connection is to be closed: the client closed it (its unfinished line
    // then counts as its last one), it failed, or sent a line too long.
    bool Read(StatsdAggregator* aggregator, TimePoint now, int maxReads);
    // True when nothing came for longer than `timeout`, inside a line or not.
    bool Idle(TimePoint now, std::chrono::milliseconds timeout) const;
    // True when the connection has been open for `timeout` without sending
    // one complete line: it may give its place to a newcomer.
    bool Unproven(TimePoint now, std::chrono::milliseconds timeout) const;
    TimePoint Opened() const { return fOpened; }
    // Counts the unfinished line, if any, as a bad one, before the
    // connection is closed.
    void GiveUp(StatsdAggregator* aggregator) const;

private:
    bool Take(std::string_view chunk, StatsdAggregator* aggregator);
    bool Keep(std::string_view partial, StatsdAggregator* aggregator);

    int fFd;
    std::string fPartial; // the unfinished line
    TimePoint fOpened;
    TimePoint fLastData;
    bool fSentLine = false;
};

} // namespace tools::statsd

#endif
