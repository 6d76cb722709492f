#include "kit/private/transport/TransportServer.h"

#include "kit/private/message/FlatFrameReader.h"
#include "kit/private/thread/ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit {

namespace {

const size_t kReadChunk = size_t(256) * 1024;
// Frames handed to the application's queue at once: few enough that it
// starts on them while the rest of a read is decoded.
const size_t kDeliverBatch = 64;
const bigtime_t kPostSlice = 50000; // re-check for a stop this often while the queue is full
const bigtime_t kReportInterval = 1000000;

} // namespace

struct TransportServer::Client {
    explicit Client(int socket) : fd(socket), lastArrival(system_time()) {}
    ~Client() { close(fd); }
    bool InsideFrame() const { return frames.Buffered() > 0; }
    // Bytes the kernel holds for this client, not read yet.
    bool HasUnread() const
    {
        int unread = 0;
        return ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
    }
    int fd;
    FlatFrameReader frames;
    bool closing = false;
    bool held = false; // inside a frame while the budget is spent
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
    if (fListenFd < 0 || pipe2(fWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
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
    fPort = std::move(port);
    fThread = std::thread([this] { Serve(); });
    return B_OK;
}

void TransportServer::Stop()
{
    fStopping = true;
    if (fThread.joinable()) {
        const char stop = 0;
        (void)!write(fWakeFds[1], &stop, 1);
        fThread.join();
    }
    fClients.clear();
    for (int* fd : {&fListenFd, &fWakeFds[0], &fWakeFds[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (!fSocketPath.empty())
        unlink(fSocketPath.c_str());
    fSocketPath.clear();
}

void TransportServer::Serve()
{
    NameThisThread(ProgramThreadName("net"));
    std::vector<pollfd> polled;
    while (!fStopping) {
        CloseStalled(system_time());
        const int timeout = PollSet(polled, system_time());
        if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fStopping)
            break;
        // Clients accepted now are polled from the next round on.
        for (size_t i = 2; i < polled.size(); i++) {
            Client& client = *fClients[i - 2];
            if (polled[i].revents != 0 && !Read(client))
                client.closing = true;
        }
        std::erase_if(fClients, [](const auto& client) { return client->closing; });
        if (polled[1].revents & POLLIN)
            Accept();
    }
}

// Clients inside a frame are held while their frames spend the budget; the
// listening socket rests while accepting is paused. The timeout is the
// nearest of a stalled client's deadline and the end of the pause.
int TransportServer::PollSet(std::vector<pollfd>& polled, bigtime_t now)
{
    size_t held = 0;
    for (const auto& client : fClients) {
        if (client->InsideFrame())
            held += client->frames.Held();
    }
    const bool spent = held >= fLimits.frameBudget;
    // One client with bytes waiting goes on, so that some frame finishes and
    // the budget cannot stay spent by frames that are all held.
    const Client* goesOn = nullptr;
    for (size_t i = 0; spent && goesOn == nullptr && i < fClients.size(); i++) {
        if (fClients[i]->InsideFrame() && fClients[i]->HasUnread())
            goesOn = fClients[i].get();
    }
    const bool resting = fAcceptBackoff.IsPaused(now);
    polled.assign({{fWakeFds[0], POLLIN, 0}, {resting ? -1 : fListenFd, POLLIN, 0}});
    bigtime_t wakeAt = resting ? fAcceptBackoff.ResumeAt() : B_INFINITE_TIMEOUT;
    for (const auto& client : fClients) {
        client->held = spent && client->InsideFrame() && client.get() != goesOn;
        // A held client still wakes the poll when it hangs up: what it left
        // in its socket is bounded, and reading it leads to the close.
        polled.push_back({client->fd, short(client->held ? 0 : POLLIN), 0});
        if (client->InsideFrame())
            wakeAt = std::min(wakeAt, client->lastArrival + fLimits.stallTimeout);
    }
    if (wakeAt == B_INFINITE_TIMEOUT)
        return -1;
    return int(std::clamp<bigtime_t>((wakeAt - now + 999) / 1000, 0, INT32_MAX));
}

// A client silent inside a frame for the stall timeout is closed; one held
// with bytes waiting in its socket is not silent.
void TransportServer::CloseStalled(bigtime_t now)
{
    for (const auto& client : fClients) {
        if (!client->InsideFrame())
            continue;
        if (client->held && client->HasUnread())
            client->lastArrival = now;
        else if (now - client->lastArrival >= fLimits.stallTimeout) {
            Report("closed a client silent inside a frame", fStalledPeers);
            client->closing = true;
        }
    }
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
        auto client = std::make_unique<Client>(fd);
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
            Report("refused a client of another user", fRefusedPeers);
            continue;
        }
        fClients.push_back(std::move(client));
    }
}

bool TransportServer::Read(Client& client)
{
    fChunk.resize(kReadChunk);
    const ssize_t count = recv(client.fd, fChunk.data(), fChunk.size(), 0);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR;
    if (count == 0)
        return false; // the client is gone; an unfinished frame goes with it
    client.lastArrival = system_time();
    client.frames.Feed(fChunk.data(), size_t(count));
    return DecodeFrames(client);
}

// Hands the frames of one read on in batches, each as soon as it is
// decoded, so that the application works on one while the next is decoded.
bool TransportServer::DecodeFrames(Client& client)
{
    std::vector<QueuedMessage> batch;
    batch.reserve(kDeliverBatch);
    status_t status;
    for (;;) {
        auto message = std::make_unique<BMessage>();
        if ((status = client.frames.Next(message.get())) != B_OK)
            break;
        batch.push_back({std::move(message), 0});
        if (batch.size() == kDeliverBatch) {
            if (!Deliver(batch))
                return false;
            batch.clear();
        }
    }
    if (status == B_BAD_DATA)
        Report("closed a client that sent a malformed frame", fBadFrames);
    return Deliver(batch) && status == B_WOULD_BLOCK;
}

// Posts in order, as many at a time as the queue takes; while it is full
// nothing else is read.
bool TransportServer::Deliver(std::vector<QueuedMessage>& batch)
{
    std::span<QueuedMessage> rest(batch);
    while (!rest.empty()) {
        size_t taken = 0;
        const status_t status = fPort->queue.Push(rest, &taken, kPostSlice);
        rest = rest.subspan(taken);
        if (status == B_TIMED_OUT ? fStopping.load() : status != B_OK && status != B_WOULD_BLOCK)
            return false;
    }
    return true;
}

void TransportServer::Report(const char* what, std::atomic<int64>& counter)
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
