// libFuzzer target: the transport server's reading and delivery, through
// real sockets. The input is a list of pieces, each sent on one of up to
// four connections: [connection byte][length, 2 bytes little-endian][bytes].
// So frames are split at any point and interleaved across connections, in
// input order as far as each connection's socket takes them.
// Every message that a connection's bytes hold before its first bad or
// unfinished frame must be delivered, once, and nothing else; the budget
// for unfinished frames is small so that its limit is reached too.
#include <Message.h>

#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/message/FlatFrameReader.h"
#include "kit/private/transport/TransportServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using kit::FlatFrameReader;

namespace {

const size_t kConnections = 4;
const bigtime_t kPatience = 5000000; // for every expected message to arrive

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Harness {
    Harness()
    {
        char directory[] = "/tmp/zentrel-fuzz-transport-XXXXXX";
        Check(mkdtemp(directory) != nullptr);
        socketPath = std::string(directory) + "/transport.socket";
        port = std::make_shared<kit::LooperPort>(100000);
        server = std::make_unique<kit::TransportServer>(
            kit::TransportLimits{64 * 1024, 3600 * 1000000LL});
        std::string reason;
        Check(server->Start(socketPath, port, &reason) == B_OK);
    }

    int Connect() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Check(fd >= 0);
        Check(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
        return fd;
    }

    std::string socketPath;
    std::shared_ptr<kit::LooperPort> port;
    std::unique_ptr<kit::TransportServer> server;
};

std::string Flattened(const BMessage& message)
{
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    Check(message.Flatten(bytes.data(), ssize_t(bytes.size())) == B_OK);
    return bytes;
}

// What the server must deliver for one connection's bytes.
void Expect(const std::string& stream, std::map<std::string, int>& expected, size_t& count)
{
    FlatFrameReader reader;
    reader.Feed(stream.data(), stream.size());
    BMessage message;
    while (reader.Next(&message) == B_OK) {
        expected[Flattened(message)]++;
        count++;
    }
}

// What the server has delivered so far: each message's bytes, and how many.
struct Delivered {
    std::map<std::string, int> messages;
    size_t count = 0;
};

// Takes one round of delivered messages off the queue, waiting until
// `deadline` for the first.
void Drain(kit::LooperPort& port, const kit::Deadline& deadline, Delivered& delivered)
{
    std::deque<kit::QueuedMessage> batch;
    port.queue.PopAll(batch, deadline);
    for (auto& entry : batch)
        delivered.messages[Flattened(*entry.message)]++;
    delivered.count += batch.size();
}

// Each connection's bytes not yet sent, in order. A connection whose socket
// is full is passed over for the others: the server may hold it until the
// client with the turn finishes a large frame, whose rest can come later in
// the input. Nothing sent on any connection for the whole patience means the
// server stopped reading.
struct Senders {
    std::vector<int> fds;
    std::vector<std::string> pending;

    // Sends what each socket takes now; whether any byte went.
    bool SendWhatFits()
    {
        bool progress = false;
        for (size_t c = 0; c < fds.size(); c++) {
            while (!pending[c].empty()) {
                const ssize_t sent =
                    send(fds[c], pending[c].data(), pending[c].size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
                    pending[c].clear(); // closed after a bad frame
                    break;
                }
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                Check(sent > 0);
                pending[c].erase(0, size_t(sent));
                progress = true;
            }
        }
        return progress;
    }

    bool Empty() const
    {
        return std::all_of(pending.begin(), pending.end(),
                           [](const std::string& bytes) { return bytes.empty(); });
    }

    // The server reads only while the queue is being taken from, so full
    // sockets are drained a round at a time.
    void SendAll(kit::LooperPort& port, Delivered& delivered)
    {
        kit::Deadline patience = kit::Deadline::After(kPatience);
        while (!Empty()) {
            if (SendWhatFits()) {
                patience = kit::Deadline::After(kPatience);
                continue;
            }
            Check(!patience.HasPassed());
            Drain(port, kit::Deadline::After(10000), delivered);
        }
    }
};

// Takes delivered messages off the queue until `count` have come.
void Collect(kit::LooperPort& port, size_t count, Delivered& delivered)
{
    const kit::Deadline deadline = kit::Deadline::After(kPatience);
    while (delivered.count < count && !deadline.HasPassed())
        Drain(port, deadline, delivered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness();
    Senders senders;
    for (size_t i = 0; i < kConnections; i++)
        senders.fds.push_back(harness->Connect());
    senders.pending.resize(kConnections);
    std::vector<std::string> streams(kConnections);
    Delivered delivered;
    const char* bytes = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at + 3 <= size;) {
        const size_t connection = uint8_t(bytes[at]) % kConnections;
        size_t length = uint8_t(bytes[at + 1]) | size_t(uint8_t(bytes[at + 2])) << 8;
        at += 3;
        length = std::min(length, size - at);
        senders.pending[connection].append(bytes + at, length);
        senders.SendWhatFits();
        streams[connection].append(bytes + at, length);
        at += length;
    }
    senders.SendAll(*harness->port, delivered);
    for (int fd : senders.fds)
        close(fd);

    std::map<std::string, int> expected;
    size_t count = 0;
    for (const std::string& stream : streams)
        Expect(stream, expected, count);
    Collect(*harness->port, count, delivered);
    // Nothing lost, nothing made up; what a later input brings would show
    // as more than expected there.
    Check(delivered.messages == expected);
    return 0;
}
