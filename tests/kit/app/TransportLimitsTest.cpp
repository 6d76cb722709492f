// The transport's server under hostile clients, in this process: the memory
// budget of unfinished frames, clients silent inside a frame, accepting with
// no descriptors left, and runtime directories open to others.
#include <Message.h>

#include "kit/private/looper/LooperRegistry.h"
#include "kit/private/message/FlatFrame.h"
#include "kit/private/transport/RuntimeDirectory.h"
#include "kit/private/transport/TransportServer.h"

#include "TemporaryDirectory.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;

// The frame of a message numbered `seq`, padded with `pad` bytes.
std::vector<char> Frame(int32 seq, size_t pad = 0)
{
    BMessage message('seqn');
    message.AddInt32("seq", seq);
    if (pad > 0)
        message.AddData("pad", B_RAW_TYPE, std::string(pad, 'p').data(), ssize_t(pad));
    std::vector<char> frame;
    kit::FlatFrame::Append(message, &frame);
    return frame;
}

// The length prefix of a frame of `size` bytes that will never be finished.
std::vector<char> Prefix(uint32 size)
{
    std::vector<char> prefix(4);
    kit::FlatFrame::WriteLength(prefix.data(), size);
    return prefix;
}

int NewSocket()
{
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool Connect(int fd, const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

// Sends what the socket takes without waiting; the bytes sent.
size_t SendWhatFits(int fd, size_t bytes)
{
    const std::vector<char> filler(64 * 1024, 'x');
    size_t sent = 0;
    while (sent < bytes) {
        const ssize_t n = send(fd, filler.data(), std::min(filler.size(), bytes - sent),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    return sent;
}

bool SendAll(int fd, const std::vector<char>& bytes)
{
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Bytes a stream socket's own end keeps for the peer, counted with the
// kernel's overhead.
size_t Queued(int fd)
{
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? size_t(queued) : 0;
}

int SendBuffer(int fd)
{
    int size = 0;
    socklen_t length = sizeof(size);
    EXPECT_EQ(getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length), 0);
    return size;
}

// The most a Unix stream socket keeps unread: the kernel takes more while
// what is queued is below the send buffer, at most half of it at a time.
size_t KernelHolds(int fd)
{
    return size_t(SendBuffer(fd)) * 3 / 2;
}

// Sends `size` bytes from a thread with blocking writes, counting what the
// socket took; when it goes, the socket is shut down to end the writes.
class Sender {
public:
    Sender(int fd, const char* bytes, size_t size)
        : fFd(fd), fThread([this, bytes, size] { Send(bytes, size); })
    {
    }
    ~Sender()
    {
        if (!fDone)
            shutdown(fFd, SHUT_RDWR);
        fThread.join();
    }
    size_t Sent() const { return fSent; }
    bool Done() const { return fDone; }

private:
    void Send(const char* bytes, size_t size)
    {
        const size_t kPiece = 64 * 1024;
        for (size_t n; fSent < size; fSent += n) {
            const ssize_t written =
                send(fFd, bytes + fSent, std::min(kPiece, size - fSent), MSG_NOSIGNAL);
            if (written <= 0)
                return;
            n = size_t(written);
        }
        fDone = true;
    }
    const int fFd;
    std::atomic<size_t> fSent{0};
    std::atomic<bool> fDone{false};
    std::thread fThread;
};

bool ClosedByPeer(int fd, int timeoutMs = 30000)
{
    char byte;
    pollfd polled{fd, POLLIN, 0};
    return poll(&polled, 1, timeoutMs) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// The server reads only while its queue's looper waits, so a thread here
// plays the looper and keeps the sequence numbers of what arrives.
class TransportLimits : public testing::Test {
protected:
    void Start(kit::TransportLimits limits)
    {
        server = std::make_unique<kit::TransportServer>(limits);
        std::string reason;
        ASSERT_EQ(server->Start(socketPath, port, &reason), B_OK) << reason;
        looper = std::thread([this] { Pop(); });
        // One round first, so that whatever it sets up (a sanitizer's checks
        // of its first calls among them) is done before a test takes the
        // descriptors away.
        WaitFor([this] { return rounds.load() > 0; });
    }
    void TearDown() override
    {
        if (looper.joinable()) {
            stopping = true;
            port->queue.Wake();
            looper.join();
        }
        if (server != nullptr)
            server->Stop();
        for (int fd : sockets)
            close(fd);
    }

    void Pop()
    {
        while (!stopping) {
            std::deque<kit::QueuedMessage> batch;
            const bigtime_t wait = rounds.load() == 0 ? 0 : B_INFINITE_TIMEOUT;
            port->queue.PopAll(batch, kit::Deadline::After(wait));
            rounds++;
            {
                std::lock_guard<std::mutex> guard(arrivedLock);
                for (auto& entry : batch) {
                    int32 seq = -1;
                    entry.message->FindInt32("seq", &seq);
                    arrived.push_back(seq);
                }
            }
            std::this_thread::sleep_for(popPause);
        }
    }

    int Client()
    {
        const int fd = NewSocket();
        EXPECT_TRUE(Connect(fd, socketPath)) << std::strerror(errno);
        sockets.push_back(fd);
        return fd;
    }

    // The sequence numbers delivered within a few seconds, until `count`.
    std::vector<int32> Delivered(size_t count)
    {
        WaitFor(
            [&] {
                std::lock_guard<std::mutex> guard(arrivedLock);
                return arrived.size() >= count;
            },
            milliseconds(10000));
        std::lock_guard<std::mutex> guard(arrivedLock);
        return std::exchange(arrived, {});
    }

    TemporaryDirectory directory{"zentrel-limits"};
    const std::string socketPath = directory.Path() + "/test.socket";
    std::shared_ptr<kit::LooperPort> port = std::make_shared<kit::LooperPort>(10000);
    std::unique_ptr<kit::TransportServer> server;
    std::vector<int> sockets;
    std::thread looper;
    milliseconds popPause{0}; // after each batch, for a slow looper
    std::atomic<bool> stopping{false};
    std::atomic<int> rounds{0};
    std::mutex arrivedLock;
    std::vector<int32> arrived;
};

TEST_F(TransportLimits, UnfinishedFramesStayWithinTheBudgetAndOthersGetThrough)
{
    const size_t kBudget = size_t(1) << 20;
    const uint32 kFrame = 2u << 20;
    Start({kBudget, 30000000});
    // Eight clients each send all but the last byte of a 2 MiB frame.
    std::vector<int> hostile;
    for (int i = 0; i < 8; i++) {
        hostile.push_back(Client());
        ASSERT_TRUE(SendAll(hostile.back(), Prefix(kFrame)));
    }
    size_t taken = 0;
    std::vector<size_t> offered(hostile.size(), 0);
    // Until the sockets stay full, everything sent was read.
    for (int round = 0; round < 20; round++) {
        for (size_t i = 0; i < hostile.size(); i++) {
            const size_t sent = SendWhatFits(hostile[i], kFrame - 1 - 4 - offered[i]);
            offered[i] += sent;
            taken += sent;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    // The server holds its budget, one read for each client and one frame;
    // the kernel the rest: far less than the 16 MiB offered.
    size_t kernel = 0;
    for (int fd : hostile)
        kernel += KernelHolds(fd);
    EXPECT_LT(taken, kBudget + 8 * kit::TransportServer::kReadSize + kFrame + kernel);

    const int polite = Client();
    std::vector<int32> expected;
    for (int32 seq = 0; seq < 100; seq++) {
        ASSERT_TRUE(SendAll(polite, Frame(seq)));
        expected.push_back(seq);
    }
    EXPECT_EQ(Delivered(100), expected);

    // Memory frees when they go, and a large frame gets through.
    for (int fd : hostile)
        shutdown(fd, SHUT_RDWR);
    ASSERT_TRUE(SendAll(Client(), Frame(1000, kFrame / 2)));
    EXPECT_EQ(Delivered(1), std::vector<int32>{1000});
}

// Past the budget the frame that goes on keeps its turn while its sender
// pauses: another frame waits in its socket meanwhile, and is read on once
// the first one is done.
// A small message that a read happened to split is no large frame: it is
// read on past the budget, not held behind the silent sender of one.
TEST_F(TransportLimits, PastTheBudgetASmallFrameIsNotHeldBehindALargeOne)
{
    const size_t kBudget = size_t(1) << 20;
    Start({kBudget, 600000000});
    const std::vector<char> large = Frame(1, 2u << 20);
    const int silent = Client();
    const size_t part = kBudget + 2 * kit::TransportServer::kReadSize;
    ASSERT_TRUE(SendAll(silent, std::vector<char>(large.begin(), large.begin() + part)));
    ASSERT_TRUE(WaitFor([&] { return Queued(silent) == 0; }));

    const std::vector<char> small = Frame(2);
    const int polite = Client();
    const auto half = small.begin() + ptrdiff_t(small.size() / 2);
    ASSERT_TRUE(SendAll(polite, std::vector<char>(small.begin(), half)));
    ASSERT_TRUE(WaitFor([&] { return Queued(polite) == 0; }));
    ASSERT_TRUE(SendAll(polite, std::vector<char>(half, small.end())));
    EXPECT_EQ(Delivered(1), std::vector<int32>{2});
}

TEST_F(TransportLimits, PastTheBudgetOneFrameGoesOnUntilItIsDone)
{
    const size_t kBudget = size_t(1) << 20;
    Start({kBudget, 30000000});
    const std::vector<char> first = Frame(1, 2u << 20);
    const std::vector<char> second = Frame(2, 2u << 20);
    // The first spends the budget with room for a read after it, so that
    // it has the turn, and pauses.
    const int going = Client();
    const size_t part = kBudget + 2 * kit::TransportServer::kReadSize;
    ASSERT_TRUE(SendAll(going, std::vector<char>(first.begin(), first.begin() + part)));
    ASSERT_TRUE(WaitFor([&] { return Queued(going) == 0; }));

    // The second is read once, then left to fill its socket.
    const int waiting = Client();
    Sender rest(waiting, second.data(), second.size() - 1);
    EXPECT_TRUE(WaitFor([&] { return Queued(waiting) >= size_t(SendBuffer(waiting)); },
                        milliseconds(10000)));
    EXPECT_LT(rest.Sent(), kit::TransportServer::kReadSize + KernelHolds(waiting));

    Sender last(going, first.data() + part, first.size() - part);
    EXPECT_EQ(Delivered(1), std::vector<int32>{1});
    ASSERT_TRUE(WaitFor([&] { return rest.Done(); }, milliseconds(10000)));
    ASSERT_TRUE(SendAll(waiting, std::vector<char>(1, second.back())));
    EXPECT_EQ(Delivered(1), std::vector<int32>{2});
}

// A buffer kept after a large frame counts in the budget: one kept past it
// is given back, so that clients each beginning a next frame while the
// budget is spent hold one read each, not a large frame's buffer each.
TEST_F(TransportLimits, BuffersKeptForANextLargeFrameStayWithinTheBudget)
{
    const size_t kBudget = size_t(1) << 20;
    const uint32 kPad = 2u << 20;
    Start({kBudget, 30000000});
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::vector<char> next = Frame(0, kPad);
    std::vector<std::vector<char>> sends;
    for (int32 seq = 1; seq <= 8; seq++) {
        // A whole large frame, then the start of the next, which pauses.
        sends.push_back(Frame(seq, kPad));
        sends.back().insert(sends.back().end(), next.begin(), next.begin() + 64 * 1024);
    }
    const size_t before = inUse();
    for (int32 seq = 1; seq <= 8; seq++) {
        const int fd = Client();
        ASSERT_TRUE(SendAll(fd, sends[size_t(seq - 1)]));
        EXPECT_EQ(Delivered(1), std::vector<int32>{seq});
        ASSERT_TRUE(WaitFor([&] { return Queued(fd) == 0; }));
    }
    // The budget, one read for each client and one frame (its buffer
    // doubled), with room for what else the process holds.
    const size_t bound = kBudget + 8 * kit::TransportServer::kReadSize + 2 * next.size();
    EXPECT_TRUE(WaitFor([&] { return inUse() < before + bound; }, milliseconds(5000)))
        << (inUse() - before) << " bytes held, " << bound << " at most";
}

TEST_F(TransportLimits, AClientSilentInsideAFrameIsClosed)
{
    Start({size_t(256) << 20, 200000});
    const int between = Client();
    const int inside = Client();
    ASSERT_TRUE(SendAll(between, Frame(1)));
    std::vector<char> half = Frame(2);
    half.resize(half.size() / 2);
    ASSERT_TRUE(SendAll(inside, half));
    EXPECT_TRUE(ClosedByPeer(inside));
    // Silence between frames is allowed.
    EXPECT_FALSE(ClosedByPeer(between, 500));
    ASSERT_TRUE(SendAll(between, Frame(3)));
    EXPECT_EQ(Delivered(2), (std::vector<int32>{1, 3}));
}

// Frames that wait for room in a slow looper's queue are not silence: the
// client keeps its connection however long they wait.
TEST_F(TransportLimits, FramesWaitingForRoomAreNotASilentClient)
{
    port = std::make_shared<kit::LooperPort>(1);
    popPause = milliseconds(5);
    Start({size_t(256) << 20, 100000});
    const int client = Client();
    std::vector<char> frames;
    std::vector<int32> expected;
    for (int32 seq = 0; seq < 100; seq++) {
        const std::vector<char> frame = Frame(seq);
        frames.insert(frames.end(), frame.begin(), frame.end());
        expected.push_back(seq);
    }
    ASSERT_TRUE(SendAll(client, frames));
    std::vector<int32> seqs;
    WaitFor(
        [&] {
            for (int32 seq : Delivered(0))
                seqs.push_back(seq);
            return seqs.size() >= expected.size();
        },
        milliseconds(10000));
    EXPECT_EQ(seqs, expected);
    EXPECT_FALSE(ClosedByPeer(client, 0));
}

// Out of descriptors, the server pauses accepting and says so once; the
// clients that waited are served when descriptors free up.
TEST_F(TransportLimits, AcceptingBacksOffWhileDescriptorsRunOut)
{
    Start({});
    std::vector<int> waiting;
    for (int i = 0; i < 3; i++)
        waiting.push_back(NewSocket());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    testing::internal::CaptureStderr();
    std::vector<int> spent;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        spent.push_back(fd);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (int fd : waiting)
        EXPECT_TRUE(Connect(fd, socketPath));
    std::this_thread::sleep_for(milliseconds(1000));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto micros = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
               u.ru_stime.tv_usec;
    };
    const std::string log = testing::internal::GetCapturedStderr();
    // A spinning accept loop would use a whole core.
    EXPECT_LT(micros(after) - micros(before), 500000);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("cannot accept clients"), std::string::npos) << log;

    for (int fd : spent)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (size_t i = 0; i < waiting.size(); i++)
        ASSERT_TRUE(SendAll(waiting[i], Frame(int32(i))));
    EXPECT_EQ(Delivered(3).size(), 3u);
    for (int fd : waiting)
        close(fd);
}

class PrivateRuntimeDirectory : public testing::Test {
protected:
    void TearDown() override
    {
        unsetenv("KIT_RUNTIME_DIR");
        unsetenv("XDG_RUNTIME_DIR");
    }
    TemporaryDirectory directory{"zentrel-runtime"};
};

TEST_F(PrivateRuntimeDirectory, ADirectoryOpenToOthersIsRefusedInOneSentence)
{
    const std::string open = directory.Path() + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    for (mode_t mode : {0777, 0750, 0701}) {
        ASSERT_EQ(chmod(open.c_str(), mode), 0);
        setenv("KIT_RUNTIME_DIR", open.c_str(), 1);
        std::string path, reason;
        EXPECT_EQ(kit::RuntimeDirectory::Find(true, &path, &reason), B_PERMISSION_DENIED);
        EXPECT_NE(reason.find("is open to other users"), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos);
        struct stat info {};
        ASSERT_EQ(stat(open.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode) << "left as it was";
    }
}

TEST_F(PrivateRuntimeDirectory, TheKitsOwnDirectoryIsMadePrivateAgain)
{
    unsetenv("KIT_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", directory.Path().c_str(), 1);
    const std::string own = directory.Path() + "/kit";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chmod(own.c_str(), 0777), 0);
    std::string path, reason;
    EXPECT_EQ(kit::RuntimeDirectory::Find(true, &path, &reason), B_OK) << reason;
    EXPECT_EQ(path, own);
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
