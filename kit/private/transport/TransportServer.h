// The application's end of the socket transport: it accepts clients on the
// application's socket, reads their frames (a length prefix and one
// flattened message, docs/wire-format.md) and puts each message in the
// application's queue, in the order each client sent them. It has no thread
// of its own: it is the queue's source, so the application's thread polls
// the sockets whenever it waits for messages, and a message costs no
// hand-off between threads.
//
// Only peers running as the application's own user are served; others are
// closed at once. A malformed or oversized frame closes that connection and
// is counted and reported (one line a second at most); other clients carry
// on. While the queue is full nothing is read, so senders are held up by
// the kernel's socket buffers: nothing is dropped and memory stays bounded.
//
// Unfinished frames of all clients together are held to a budget: beyond
// it, connections inside a frame that one read cannot finish are read no
// further until memory frees (those without one, or inside a smaller one,
// are still read), except one, the first to send, which is read on until
// its frame finishes. A client's buffer, once it has held a large frame, is
// kept for a next one while the client goes on sending and the budget has
// room for it, and counts in the budget meanwhile. Memory stays within the
// budget, one read for each client and one frame. A connection that sends nothing for a
// while inside a frame is closed. When accepting fails for want of
// descriptors or memory, accepting pauses (see AcceptBackoff).
#ifndef KIT_PRIVATE_TRANSPORT_TRANSPORT_SERVER_H
#define KIT_PRIVATE_TRANSPORT_TRANSPORT_SERVER_H

#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/looper/QueueSource.h"
#include "kit/private/transport/AcceptBackoff.h"
#include "kit/private/transport/EventPoller.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

struct TransportLimits {
    // Bytes that unfinished frames of all clients may hold together.
    size_t frameBudget = size_t(256) << 20;
    // How long a client may stay silent inside a frame.
    bigtime_t stallTimeout = 30000000;
};

class TransportServer : public QueueSource {
public:
    // Bytes one read takes from a client at most.
    static constexpr size_t kReadSize = size_t(256) * 1024;

    explicit TransportServer(TransportLimits limits = {});
    TransportServer(const TransportServer&) = delete;
    TransportServer& operator=(const TransportServer&) = delete;
    // Stops, closes every connection and removes the socket.
    ~TransportServer() override;

    // Listens on `socketPath`, replacing whatever file is there (the caller
    // holds the launch lock, so it can only be a dead instance's socket),
    // and becomes the source of `port`'s queue.
    status_t Start(const std::string& socketPath, std::shared_ptr<LooperPort> port,
                   std::string* reason);
    void Stop();

    void Gather(const Deadline& deadline, int wakeFd, size_t room,
                std::vector<QueuedMessage>& arrived) override;

private:
    struct Client;
    using Arrivals = std::vector<QueuedMessage>;

    // Which descriptors this round waits on; the wait's timeout in ms.
    int WatchSet(bigtime_t now);
    void Watch(int fd, uint64_t tag, uint32_t events, uint32_t& watched);
    bool WatchWake(int wakeFd);
    static int Earliest(int timeout, int other);
    bool TakesTurn(Client& client, uint32_t events);
    void CloseStalled(bigtime_t now);
    // Frames read earlier that did not fit, each client in turn.
    void TakeBacklogs(size_t limit, Arrivals& arrived);
    void Accept();
    // False when the connection is to be closed.
    bool Read(Client& client, size_t limit, Arrivals& arrived);
    bool Decode(Client& client, size_t limit, Arrivals& arrived);
    void CloseMarked();
    void Report(const char* what, int64& counter);

    const TransportLimits fLimits;
    std::string fSocketPath;
    std::shared_ptr<LooperPort> fPort;
    int fListenFd = -1;
    EventPoller fPoller; // before the clients, which leave it as they go
    std::vector<std::unique_ptr<Client>> fClients;
    int fWakeFd = -1;           // the queue's, once watched
    uint32_t fListenEvents = 0; // what the listening socket is watched for
    std::vector<char> fChunk;   // what one read brings
    // What the next frame is decoded into; kept while no frame is complete,
    // so that a read ending inside a frame allocates nothing.
    std::unique_ptr<BMessage> fNextMessage;
    size_t fTurn = 0;        // which client's backlog goes first
    bool fOneGoesOn = false; // a client is read on past the budget
    int64 fBadFrames = 0;
    int64 fRefusedPeers = 0;
    int64 fStalledPeers = 0;
    int64 fUnwatchedPeers = 0;
    AcceptBackoff fAcceptBackoff;
    bigtime_t fLastReport = 0;
};

} // namespace kit

#endif
