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
    explicit Client(int socket) : fd(socket) {}
    ~Client() { close(fd); }
    int fd;
    FlatFrameReader frames;
    bool closing = false;
};

TransportServer::TransportServer() = default;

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
        polled.assign({{fWakeFds[0], POLLIN, 0}, {fListenFd, POLLIN, 0}});
        for (const auto& client : fClients)
            polled.push_back({client->fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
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

void TransportServer::Accept()
{
    for (;;) {
        const int fd = accept4(fListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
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
