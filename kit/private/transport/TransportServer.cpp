#include "kit/private/transport/TransportServer.h"

#include "kit/private/message/FlatFrameReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit {

namespace {

// Messages taken in one round at most: handled and freed before the next
// are decoded, they find their memory where the last ones left it.
const size_t kGatherBatch = 64;
const bigtime_t kReportInterval = 1000000;
// How the poller names the queue's wake-up descriptor and the listening
// socket; a client is named by its address.
const uint64_t kWakeTag = 0;
const uint64_t kListenTag = 1;
const uint32_t kReadable = EPOLLIN;
// The longest wait while the kernel would not watch the wake-up descriptor:
// posts are then seen this late at most.
const int kUnwatchedWakeMs = 10;
// How long a large buffer is kept, after a large frame, for the next.
const bigtime_t kLargeBufferHold = 20000;

} // namespace

struct TransportServer::Client {
    Client(int socket, EventPoller& watcher)
        : fd(socket), poller(watcher), lastArrival(system_time())
    {
    }
    ~Client()
    {
        poller.Forget(fd);
        close(fd);
    }
    uint64_t Tag() const { return reinterpret_cast<uintptr_t>(this); }
    bool InsideFrame() const { return frames.Buffered() > 0; }
    // Inside a frame that one read cannot finish: a frame no larger than a
    // read holds no more than the read itself.
    bool InsideLargeFrame() const { return frames.FrameSize() > TransportServer::kReadSize; }
    // The bytes of a large frame begun that are still to come; 0 outside one.
    size_t RestOfLargeFrame() const
    {
        return InsideLargeFrame() && frames.FrameSize() > frames.Buffered()
                   ? frames.FrameSize() - frames.Buffered()
                   : 0;
    }
    // Bytes the kernel holds for this client, not read yet.
    bool HasUnread() const
    {
        int unread = 0;
        return ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
    }
    int fd;
    EventPoller& poller;
    uint32_t watched = 0; // the events the poller watches for
    FlatFrameReader frames;
    bool closing = false;
    bool held = false;    // inside a frame while the budget is spent
    bool goesOn = false;  // read on past the budget until its frame finishes
    bool backlog = false; // complete frames may wait in `frames` for room
    bigtime_t lastArrival;
};

TransportServer::TransportServer(TransportLimits limits) : fLimits(limits) {}

TransportServer::~TransportServer()
{
    Stop();
}

status_t TransportServer::Start(const std::string& socketPath, std::shared_ptr<LooperPort> port,
                                std::string* reason)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path)) {
        *reason = socketPath + ": path too long for a socket";
        return B_BAD_VALUE;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fListenFd < 0) {
        *reason = std::string("socket: ") + std::strerror(errno);
        Stop();
        return B_ERROR;
    }
    unlink(socketPath.c_str());
    if (bind(fListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fListenFd, SOMAXCONN) != 0) {
        *reason = socketPath + ": " + std::strerror(errno);
        Stop();
        return B_ERROR;
    }
    fSocketPath = socketPath;
    if (!fPoller.IsOpen() || !fPoller.Watch(fListenFd, kListenTag, kReadable)) {
        *reason = std::string("epoll: ") + std::strerror(errno);
        Stop();
        return B_ERROR;
    }
    fListenEvents = kReadable;
    if (!port->queue.SetSource(this)) {
        *reason = std::string("eventfd: ") + std::strerror(errno);
        Stop();
        return B_ERROR;
    }
    fPort = std::move(port);
    return B_OK;
}

void TransportServer::Stop()
{
    if (fPort != nullptr)
        fPort->queue.SetSource(nullptr);
    fPort.reset();
    fClients.clear();
    if (fWakeFd >= 0)
        fPoller.Forget(fWakeFd);
    fWakeFd = -1;
    if (fListenFd >= 0) {
        fPoller.Forget(fListenFd);
        close(fListenFd);
    }
    fListenFd = -1;
    if (!fSocketPath.empty())
        unlink(fSocketPath.c_str());
    fSocketPath.clear();
}

// One round on the queue's thread: backlogs first (when they fill the
// round, nothing more could be taken, so the sockets are left for the
// next), then whatever the sockets bring, while there is room.
void TransportServer::Gather(const Deadline& deadline, int wakeFd, size_t room, Arrivals& arrived)
{
    const size_t limit = arrived.size() + std::min(room, kGatherBatch);
    const bigtime_t now = system_time();
    CloseStalled(now);
    TakeBacklogs(limit, arrived);
    if (arrived.size() >= limit)
        return;
    int timeout = Earliest(WatchSet(now), deadline.PollTimeout());
    if (!WatchWake(wakeFd))
        timeout = Earliest(timeout, kUnwatchedWakeMs);
    if (!arrived.empty())
        timeout = 0;
    // Clients accepted now are waited on from the next round on; a client
    // left unread for want of room stays ready for the next.
    bool accept = false;
    for (const epoll_event& event : fPoller.Wait(timeout)) {
        if (event.data.u64 == kListenTag) {
            accept = true;
        } else if (event.data.u64 != kWakeTag && arrived.size() < limit) {
            // A client's tag is its address.
            Client& client = *reinterpret_cast<Client*>( // NOLINT(performance-no-int-to-ptr)
                uintptr_t(event.data.u64));
            if (!client.backlog && TakesTurn(client, event.events) && !Read(client, limit, arrived))
                client.closing = true;
        }
    }
    CloseMarked();
    if (accept)
        Accept();
}

// The nearer of two poll timeouts in ms, where -1 is none.
int TransportServer::Earliest(int timeout, int other)
{
    return timeout < 0 || (other >= 0 && other < timeout) ? other : timeout;
}

// The queue's wake-up descriptor is watched from the first round on; false
// while the kernel refuses to watch it.
bool TransportServer::WatchWake(int wakeFd)
{
    if (wakeFd == fWakeFd)
        return true;
    if (fWakeFd >= 0)
        fPoller.Forget(fWakeFd);
    fWakeFd = fPoller.Watch(wakeFd, kWakeTag, kReadable) ? wakeFd : -1;
    return fWakeFd >= 0;
}

void TransportServer::TakeBacklogs(size_t limit, Arrivals& arrived)
{
    const size_t count = fClients.size();
    for (size_t k = 0; k < count && arrived.size() < limit; k++) {
        Client& client = *fClients[(fTurn + k) % count];
        if (client.backlog && !Decode(client, limit, arrived))
            client.closing = true;
    }
    fTurn++;
    CloseMarked();
}

// Clients inside a frame are held while their frames spend the budget; the
// listening socket rests while accepting is paused. Only what changed is
// told to the poller. The timeout is the nearest of a stalled client's
// deadline and the end of the pause.
int TransportServer::WatchSet(bigtime_t now)
{
    size_t held = 0;
    for (const auto& client : fClients) {
        if (client->InsideFrame())
            held += client->frames.Held();
    }
    // A large buffer kept for a client's next frame stays only while it fits
    // in the budget beside the frames begun: a next frame begun in it past
    // the budget would hold the whole buffer, not the one read of a client
    // that is held.
    for (const auto& client : fClients) {
        if (!client->frames.KeepsLarge())
            continue;
        if (held + client->frames.Held() > fLimits.frameBudget)
            client->frames.Release();
        else
            held += client->frames.Held();
    }
    const bool spent = held >= fLimits.frameBudget;
    // One client inside a frame goes on until that frame finishes, so that
    // the budget cannot stay spent by frames that are all held, and memory
    // stays within it and one frame. While none is chosen, every held client
    // is watched, and the first to send is chosen (TakesTurn). A frame that
    // one read can finish is never held: a client whose small messages a
    // read happened to split must not wait for a large frame's sender, who
    // may stay silent until the stall timeout.
    fOneGoesOn = false;
    for (const auto& client : fClients) {
        client->goesOn = spent && client->goesOn && client->InsideFrame();
        fOneGoesOn = fOneGoesOn || client->goesOn;
    }
    const bool resting = fAcceptBackoff.IsPaused(now);
    Watch(fListenFd, kListenTag, resting ? 0 : kReadable, fListenEvents);
    bigtime_t wakeAt = resting ? fAcceptBackoff.ResumeAt() : B_INFINITE_TIMEOUT;
    for (const auto& client : fClients) {
        client->held = spent && client->InsideLargeFrame() && !client->goesOn;
        // A held client still wakes the poll when it hangs up. One with a
        // backlog is read once the backlog is taken.
        const bool reads = (!client->held || !fOneGoesOn) && !client->backlog;
        Watch(client->fd, client->Tag(), reads ? kReadable : 0, client->watched);
        if (client->InsideFrame() && !client->backlog)
            wakeAt = std::min(wakeAt, client->lastArrival + fLimits.stallTimeout);
        if (client->frames.KeepsLarge())
            wakeAt = std::min(wakeAt, client->lastArrival + kLargeBufferHold);
    }
    if (wakeAt == B_INFINITE_TIMEOUT)
        return -1;
    return int(std::clamp<bigtime_t>((wakeAt - now + 999) / 1000, 0, INT32_MAX));
}

// Whether a client the poll found ready is read: a held one only when it
// hangs up (what it left in its socket is bounded, and reading it leads to
// the close), or as the first to send while none goes on past the budget.
bool TransportServer::TakesTurn(Client& client, uint32_t events)
{
    if (!client.held)
        return true;
    if (!fOneGoesOn) {
        client.held = false;
        client.goesOn = fOneGoesOn = true;
        return true;
    }
    return (events & (EPOLLHUP | EPOLLERR)) != 0;
}

// Watches `fd` for `events` unless it is watched for them already.
void TransportServer::Watch(int fd, uint64_t tag, uint32_t events, uint32_t& watched)
{
    if (events != watched && fPoller.Change(fd, tag, events))
        watched = events;
}

// A client silent inside a frame for the stall timeout is closed; one held
// with bytes waiting in its socket, or whose frames wait for room in the
// queue, is not silent.
void TransportServer::CloseStalled(bigtime_t now)
{
    for (const auto& client : fClients) {
        if (now - client->lastArrival >= kLargeBufferHold)
            client->frames.Release();
        if (!client->InsideFrame())
            continue;
        if (client->backlog || (client->held && client->HasUnread()))
            client->lastArrival = now;
        else if (now - client->lastArrival >= fLimits.stallTimeout) {
            Report("closed a client silent inside a frame", fStalledPeers);
            client->closing = true;
        }
    }
    CloseMarked();
}

void TransportServer::CloseMarked()
{
    std::erase_if(fClients, [](const auto& client) { return client->closing; });
}

void TransportServer::Accept()
{
    for (;;) {
        const int fd = accept4(fListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (AcceptBackoff::IsShortage(errno) && fAcceptBackoff.Failed(system_time())) {
                std::fprintf(stderr, "kit: %s: cannot accept clients (%s); retrying less often\n",
                             fSocketPath.c_str(), std::strerror(errno));
            }
            return;
        }
        fAcceptBackoff.Succeeded();
        auto client = std::make_unique<Client>(fd, fPoller);
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
            Report("refused a client of another user", fRefusedPeers);
            continue;
        }
        if (!fPoller.Watch(fd, client->Tag(), kReadable)) {
            Report("closed a client the kernel would not watch", fUnwatchedPeers);
            continue;
        }
        client->watched = kReadable;
        fClients.push_back(std::move(client));
    }
}

// A large frame is read in place, up to its end, as is any read the
// client's buffer has room for; other reads go through the shared chunk, so
// that a client of small frames holds no more than it was sent.
bool TransportServer::Read(Client& client, size_t limit, Arrivals& arrived)
{
    const size_t rest = client.RestOfLargeFrame();
    const size_t size = rest > 0 ? std::min(rest, kReadSize) : kReadSize;
    const bool inPlace = rest > 0 || client.frames.Spare() >= size;
    if (!inPlace)
        fChunk.resize(size);
    const ssize_t count =
        recv(client.fd, inPlace ? client.frames.Space(size) : fChunk.data(), size, 0);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR;
    if (count == 0)
        return false; // the client is gone; an unfinished frame goes with it
    client.lastArrival = system_time();
    if (inPlace)
        client.frames.Fed(size_t(count));
    else
        client.frames.Feed(fChunk.data(), size_t(count));
    return Decode(client, limit, arrived);
}

// Takes the client's complete frames while there is room; the rest wait as
// its backlog.
bool TransportServer::Decode(Client& client, size_t limit, Arrivals& arrived)
{
    client.backlog = false;
    while (arrived.size() < limit) {
        if (fNextMessage == nullptr)
            fNextMessage = std::make_unique<BMessage>();
        const status_t status = client.frames.Next(fNextMessage.get());
        if (status == B_WOULD_BLOCK)
            return true;
        if (status != B_OK) {
            Report("closed a client that sent a malformed frame", fBadFrames);
            return false;
        }
        arrived.push_back({std::move(fNextMessage), 0});
        client.goesOn = false; // its frame is done: another may have the turn
    }
    client.backlog = true;
    return true;
}

void TransportServer::Report(const char* what, int64& counter)
{
    const int64 count = ++counter;
    const bigtime_t now = system_time();
    if (fLastReport != 0 && now - fLastReport < kReportInterval)
        return;
    fLastReport = now;
    std::fprintf(stderr, "kit: %s: %s (%lld so far)\n", fSocketPath.c_str(), what,
                 static_cast<long long>(count));
}

} // namespace kit
