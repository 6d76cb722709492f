/*
 * Cuts the byte stream of one TCP client into lines and hands them to the aggregator. Read fetches
 * chunks, Take ingests the complete lines of a chunk, and Keep carries the unfinished rest over in
 * fPartial until its newline arrives. The caller supplies the time and asks Idle and Unproven
 * about it; a false from Read only reports the end, and the socket is closed by the destructor.
 */
#include "TcpConnection.h"

#include "StatsdAggregator.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tools::statsd {

namespace {

// Must not exceed kMaxLine: a line that lies wholly within one read is ingested without a length
// test.
constexpr size_t kReadBytes = size_t(64) * 1024;

} // namespace

TcpConnection::TcpConnection(int fd, TimePoint opened) : fFd(fd), fOpened(opened), fLastData(opened)
{
}

TcpConnection::~TcpConnection()
{
    close(fFd);
}

bool TcpConnection::Read(StatsdAggregator* aggregator, TimePoint now, int maxReads)
{
    // Shared by the connections read on one thread, so what must outlast a call is copied into
    // fPartial.
    static thread_local char buffer[kReadBytes];
    for (int reads = 0; reads < maxReads; reads++) {
        const ssize_t got = recv(fFd, buffer, sizeof buffer, 0);
        // An empty socket or an interrupted call leaves the connection open for the next Read;
        // other errors end it.
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0) {
            if (!fPartial.empty())
                aggregator->IngestLines(fPartial);
            return false;
        }
        aggregator->CountPacket();
        fLastData = now;
        if (!Take(std::string_view(buffer, size_t(got)), aggregator))
            return false;
    }
    return true;
}

bool TcpConnection::Take(std::string_view chunk, StatsdAggregator* aggregator)
{
    // With "a:1" kept from before, the chunk "|c\nb:2|c\nc:" first completes and ingests "a:1|c",
    // then ingests "b:2|c", and leaves "c:" in fPartial.
    const size_t firstNewline = chunk.find('\n');
    if (firstNewline == std::string_view::npos)
        return Keep(chunk, aggregator);
    // Set by the first newline, whether or not the line proves valid, and not reset.
    fSentLine = true;
    if (!fPartial.empty()) {
        if (!Keep(chunk.substr(0, firstNewline), aggregator))
            return false;
        aggregator->IngestLines(fPartial);
        fPartial.clear();
        chunk.remove_prefix(firstNewline + 1);
    }
    // Lines within one read are shorter than the limit already.
    const size_t lastNewline = chunk.rfind('\n');
    if (lastNewline != std::string_view::npos)
        aggregator->IngestLines(chunk.substr(0, lastNewline));
    return Keep(chunk.substr(lastNewline == std::string_view::npos ? 0 : lastNewline + 1),
                aggregator);
}

// Adds to the unfinished line; false when it grows beyond the limit.
bool TcpConnection::Keep(std::string_view partial, StatsdAggregator* aggregator)
{
    if (partial.empty())
        return true;
    // Exactly 65536 bytes still pass. fPartial never grows beyond kMaxLine, so the subtraction
    // below cannot wrap.
    if (fPartial.size() + partial.size() > kMaxLine) {
        fPartial.append(partial.substr(0, kMaxLine - fPartial.size()));
        aggregator->CountBadLine("line longer than 65536 bytes", fPartial);
        return false;
    }
    fPartial.append(partial);
    return true;
}

bool TcpConnection::Idle(TimePoint now, std::chrono::milliseconds timeout) const
{
    return now - fLastData > timeout;
}

bool TcpConnection::Unproven(TimePoint now, std::chrono::milliseconds timeout) const
{
    // Counts from the opening, so a client trickling bytes without a newline stays unproven
    // although it is not idle.
    return !fSentLine && now - fOpened >= timeout;
}

void TcpConnection::GiveUp(StatsdAggregator* aggregator) const
{
    // fPartial is left as it is, so a second call would count the same line again.
    if (!fPartial.empty())
        aggregator->CountBadLine("line left unfinished", fPartial);
}

} // namespace tools::statsd
