// The application's end of the socket transport: one thread that accepts
// clients on the application's socket, reads their frames (a length prefix
// and one flattened message, docs/wire-format.md) and posts each message to
// the application's queue, in the order each client sent them.
//
// Only peers running as the application's own user are served; others are
// closed at once. A malformed or oversized frame closes that connection and
// is counted and reported (one line a second at most); other clients carry
// on. When the queue is full the thread stops reading, so senders are held
// up by the kernel's socket buffers: nothing is dropped and memory stays
// bounded.
//
// Unfinished frames of all clients together are held to a budget: beyond
// it, connections inside a frame are read no further until memory frees
// (those without one are still read), except one with bytes waiting, so
// that a frame can finish; memory stays within the budget and one frame. A connection that sends
// nothing for a while inside a frame is closed. When accepting fails for want of descriptors or
// memory, accepting pauses (see AcceptBackoff).
#ifndef KIT_PRIVATE_TRANSPORT_TRANSPORT_SERVER_H
#define KIT_PRIVATE_TRANSPORT_TRANSPORT_SERVER_H

#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/transport/AcceptBackoff.h"

#include <atomic>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace kit {

struct TransportLimits {
    // Bytes that unfinished frames of all clients may hold together.
    size_t frameBudget = size_t(256) << 20;
    // How long a client may stay silent inside a frame.
    bigtime_t stallTimeout = 30000000;
};

class TransportServer {
public:
    explicit TransportServer(TransportLimits limits = {});
    TransportServer(const TransportServer&) = delete;
    TransportServer& operator=(const TransportServer&) = delete;
    // Stops, closes every connection and removes the socket.
    ~TransportServer();

    // Listens on `socketPath`, replacing whatever file is there (the caller
    // holds the launch lock, so it can only be a dead instance's socket).
    status_t Start(const std::string& socketPath, std::shared_ptr<LooperPort> port,
                   std::string* reason);
    void Stop();

private:
    struct Client;

    void Serve();
    // Which descriptors this round polls; the poll's timeout in ms.
    int PollSet(std::vector<pollfd>& polled, bigtime_t now);
    void CloseStalled(bigtime_t now);
    void Accept();
    // False when the connection is to be closed.
    bool Read(Client& client);
    bool DecodeFrames(Client& client);
    bool Deliver(std::vector<QueuedMessage>& batch);
    void Report(const char* what, std::atomic<int64>& counter);

    const TransportLimits fLimits;
    std::string fSocketPath;
    std::shared_ptr<LooperPort> fPort;
    int fListenFd = -1;
    int fWakeFds[2] = {-1, -1};
    std::thread fThread;
    std::atomic<bool> fStopping{false};
    std::vector<std::unique_ptr<Client>> fClients;
    std::vector<char> fChunk; // what one read brings
    std::atomic<int64> fBadFrames{0};
    std::atomic<int64> fRefusedPeers{0};
    std::atomic<int64> fStalledPeers{0};
    AcceptBackoff fAcceptBackoff;
    bigtime_t fLastReport = 0;
};

} // namespace kit

#endif
