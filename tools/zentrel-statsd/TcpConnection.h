// One TCP client: newline-separated lines, read as they come. A line longer
// than kMaxLine bytes, or one left unfinished too long, ends the connection;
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

    static constexpr size_t kMaxLine = 64 * 1024;

    // Takes `fd` (non-blocking) and closes it when destroyed.
    explicit TcpConnection(int fd);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    int Fd() const { return fFd; }

    // Takes what arrived, in at most `maxReads` reads; false when the
    // connection is to be closed: the client closed it (its unfinished line
    // then counts as its last one), it failed, or sent a line too long.
    bool Read(StatsdAggregator* aggregator, TimePoint now, int maxReads);
    // True when an unfinished line has waited longer than `timeout`.
    bool Stalled(TimePoint now, std::chrono::milliseconds timeout) const;
    // Counts the unfinished line as a bad one, before the connection is closed.
    void GiveUp(StatsdAggregator* aggregator) const;

private:
    bool Take(std::string_view chunk, StatsdAggregator* aggregator, TimePoint now);
    bool Keep(std::string_view partial, StatsdAggregator* aggregator, TimePoint now);

    int fFd;
    std::string fPartial; // the unfinished line
    TimePoint fPartialSince;
};

} // namespace tools::statsd

#endif
