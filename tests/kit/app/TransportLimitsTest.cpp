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
#include <memory>
#include <mutex>
#include <poll.h>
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

std::vector<char> Frame(int32 seq)
{
    BMessage message('seqn');
    message.AddInt32("seq", seq);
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
    // The server holds its budget and one frame; the kernel buffers a little
    // for each client: far less than the 16 MiB offered.
    EXPECT_LT(taken, kBudget + kFrame + 8 * (256u << 10) + (1u << 20));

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
    BMessage big('seqn');
    big.AddInt32("seq", 1000);
    big.AddData("pad", B_RAW_TYPE, std::string(kFrame / 2, 'p').data(), kFrame / 2);
    std::vector<char> frame;
    ASSERT_EQ(kit::FlatFrame::Append(big, &frame), B_OK);
    ASSERT_TRUE(SendAll(Client(), frame));
    EXPECT_EQ(Delivered(1), std::vector<int32>{1000});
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
