// The socket transport between processes: a test application (TestPeerApp)
// runs as a child under its own signature in a temporary runtime directory,
// and this process talks to it with messengers and with raw sockets.
#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "kit/private/transport/RuntimeDirectory.h"

#include "PeerProcess.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Checks order, bounded memory, refusals and recovery by what the peer prints, how it exits and
// what it writes on standard error. The fixture points KIT_RUNTIME_DIR at a fresh directory before
// a test body runs, so that this process and the children launched later derive one socket path
// from the signature. A test that needs a listening peer waits for its "ready" line before making
// a messenger. The peer expects sequence numbers to run on from 0, so a test that sends in several
// steps must continue its numbering.
const char kSignature[] = "application/x-vnd.zentrel-test-peer";
const uid_t kNobody = 65534;

// 'seqn' is none of the peer's commands, so the message falls to its default branch, which counts
// it and checks "seq". The floats only add size: 1000 of them make about 4 KB.
BMessage Sequenced(int32 seq, int floats = 0)
{
    BMessage message('seqn');
    message.AddInt32("seq", seq);
    for (int i = 0; i < floats; i++)
        message.AddFloat("value", float(i));
    return message;
}

std::string Frame(const BMessage& message)
{
    const ssize_t size = message.FlattenedSize();
    std::string frame(4 + size_t(size), '\0');
    // Length prefix, lowest byte first, not counting its own four bytes: a size of 300 (0x12C)
    // becomes 2C 01 00 00.
    for (int i = 0; i < 4; i++)
        frame[i] = char(uint32(size) >> (8 * i));
    message.Flatten(&frame[4], size);
    return frame;
}

// The value of `key=` in a line of the peer's output, or -1.
long Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key + "=");
    // Skips the key and its '='. In "done count=10 order=ok" the key "count" is found at 5, so
    // atol starts at 11 and stops at the space, giving 10.
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + key.size() + 1);
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fDirectory.empty());
        UseRuntimeDirectory(fDirectory);
    }

    // The variable belongs to the whole process, so it must not outlast the test.
    void TearDown() override { unsetenv("KIT_RUNTIME_DIR"); }

    static void UseRuntimeDirectory(const std::string& path)
    {
        setenv("KIT_RUNTIME_DIR", path.c_str(), 1);
    }

    // The path follows from the signature and the runtime directory alone, so it can be asked for
    // with no peer running. EXPECT is used because ASSERT cannot return from a function with a
    // value.
    std::string SocketPath() const
    {
        std::string socketPath, lockPath, reason;
        EXPECT_EQ(
            kit::RuntimeDirectory::PathsFor(kSignature, false, &socketPath, &lockPath, &reason),
            B_OK)
            << reason;
        return socketPath;
    }

    // Does not wait for the child to listen, which suits launches that are expected to end by
    // themselves.
    static std::unique_ptr<PeerProcess> Launch(std::vector<std::string> options = {})
    {
        options.insert(options.begin(), TEST_PEER_PATH);
        return std::make_unique<PeerProcess>(options);
    }

    // Blocks until the peer says it is listening; a messenger made earlier could find no
    // application. A missing "ready" fails the test but still returns the peer.
    static std::unique_ptr<PeerProcess> StartPeer(std::vector<std::string> options = {})
    {
        auto peer = Launch(std::move(options));
        EXPECT_EQ(peer->ReadLine(), "ready") << peer->Errors();
        return peer;
    }

    // Messages without a "sender" share one counter in the peer, so consecutive calls must join
    // up: from 0 count 100, then from 100. A failed ASSERT leaves only this helper, not the
    // calling test.
    static void SendSequence(const BMessenger& messenger, int32 from, int32 count, int floats = 0)
    {
        for (int32 seq = from; seq < from + count; seq++) {
            BMessage message = Sequenced(seq, floats);
            ASSERT_EQ(messenger.SendMessage(&message), B_OK) << "at " << seq;
        }
    }

    static long Descriptors(const BMessenger& messenger, PeerProcess& peer)
    {
        messenger.SendMessage('fdct');
        // The reply is "fds N hwm_kb=K": atol starts behind "fds " and stops at the next space.
        return std::atol(peer.ReadLineStartingWith("fds ").c_str() + 4);
    }

    // Asks for the peer's descriptor count until it is `expected` (closing
    // a connection may lag behind a message on another one).
    static long SettledDescriptors(const BMessenger& messenger, PeerProcess& peer, long expected)
    {
        long count = 0;
        // Each round reads the reply to its own question, so no stale line is left for later
        // reads. The last count is returned even on a timeout, so that the caller's comparison
        // shows it.
        WaitFor([&] {
            count = Descriptors(messenger, peer);
            return count == expected;
        });
        return count;
    }

    // The raw socket of a client that bypasses the kit.
    static int ConnectRaw(const std::string& socketPath)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
            << strerror(errno);
        return fd;
    }

    // Whether the other end closes the connection within the timeout.
    static bool ClosedByPeer(int fd, int timeoutMs = 30000)
    {
        char byte;
        pollfd polled{fd, POLLIN, 0};
        if (poll(&polled, 1, timeoutMs) != 1)
            return false;
        // A closed connection makes the socket readable too: recv then gives 0, or an error if it
        // was reset. A byte that arrives counts as still open.
        return recv(fd, &byte, 1, 0) <= 0;
    }

    // Must stay declared before fDirectory, whose initializer reads it.
    TemporaryDirectory fTemporary{"zentrel-transport"};
    const std::string fDirectory = fTemporary.Path();
};

TEST_F(Transport, ManyMessagesArriveInOrder)
{
    auto peer = StartPeer();
    status_t status = B_ERROR;
    BMessenger messenger(kSignature, &status);
    ASSERT_EQ(status, B_OK);
    EXPECT_TRUE(messenger.IsValid());
    EXPECT_FALSE(messenger.IsTargetLocal());
    BMessenger copy = messenger; // copies share the one connection
    SendSequence(messenger, 0, 10000);
    // Goes on at 10000 through the copy: the peer would report "order=bad" if the copy's messages
    // overtook the first half.
    SendSequence(copy, 10000, 10000);
    copy.SendMessage('done');
    const std::string done = peer->ReadLineStartingWith("done");
    // The peak memory behind " hwm" differs from run to run, so it is cut off before comparing.
    EXPECT_EQ(done.substr(0, done.find(" hwm")), "done count=20000 order=ok");
    EXPECT_EQ(peer->Wait(), 0);
}

// Frames reach the application's queue in batches, several per read: the
// messages of eight senders sending at once still arrive whole, each
// sender's in its order.
TEST_F(Transport, EightSendersAtOnceArriveCompleteAndInOrder)
{
    auto peer = StartPeer();
    const int32 kSenders = 8;
    const int32 kEach = 5000;
    std::vector<std::thread> senders;
    for (int32 sender = 0; sender < kSenders; sender++) {
        senders.emplace_back([sender] {
            BMessenger own(kSignature); // a connection of its own
            for (int32 seq = 0; seq < kEach; seq++) {
                // Odd senders add 50 floats, so that small and larger frames mix in the peer's
                // reads.
                BMessage message = Sequenced(seq, sender % 2 == 0 ? 0 : 50);
                message.AddInt32("sender", sender);
                ASSERT_EQ(own.SendMessage(&message), B_OK);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    const std::string all = "count=" + std::to_string(kSenders * kEach) + " order=ok";
    BMessenger asker(kSignature);
    std::string line;
    // The asker has its own connection, so its question may overtake messages still under way on
    // the others; it is repeated until all 40000 are counted. An order once marked bad stays bad,
    // and then this runs into the timeout.
    EXPECT_TRUE(WaitFor([&] {
        asker.SendMessage('coun');
        line = peer->ReadLineStartingWith("count=");
        return line == all;
    })) << line;
    // Sent only after the count is complete, because 'done' makes the peer quit.
    asker.SendMessage('done');
    EXPECT_EQ(peer->Wait(), 0);
}

TEST_F(Transport, ASlowReceiverGetsEverythingInBoundedMemory)
{
    // Freed memory must not sit in the sanitizer's quarantine of the child.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Copied before the setenv below, which may invalidate the pointer that getenv returned.
    const std::string saved = sanitizer == nullptr ? "" : sanitizer;
    setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=4").c_str(), 1);
    // The peer sleeps one second at the first counted message and 20 microseconds at each, so the
    // sender gets ahead and has to wait.
    auto peer = StartPeer({"--stall-ms", "1000", "--per-message-us", "20"});
    setenv("ASAN_OPTIONS", saved.c_str(), 1);

    BMessenger messenger(kSignature);
    // 'fdct' is not a counted message, so it does not set off the stall, and the baseline is read
    // before the load starts.
    messenger.SendMessage('fdct');
    const long before = Field(peer->ReadLineStartingWith("fds"), "hwm_kb");
    // 20000 messages of 4 KB: 80 MB, a hundred times the queue.
    const int kMessages = 20000;
    SendSequence(messenger, 0, kMessages, 1000);
    messenger.SendMessage('done');
    const std::string done = peer->ReadLineStartingWith("done");
    EXPECT_EQ(done.substr(0, done.find(" hwm")),
              "done count=" + std::to_string(kMessages) + " order=ok");
    // The figure is a high-water mark, so even a brief peak shows. A peer that kept all 80 MB
    // would exceed the 40 MiB allowed here.
    EXPECT_LT(Field(done, "hwm_kb") - before, 40 * 1024) << done;
}

TEST_F(Transport, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    auto peer = StartPeer();
    // Let the other user reach the socket, so that only the kit refuses.
    const std::string socketPath = SocketPath();
    // 0711 lets others pass through the directory without listing it; connecting also takes write
    // permission on the socket, hence 0666.
    ASSERT_EQ(chmod(fDirectory.c_str(), 0711), 0);
    ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);
    const std::string frame = Frame(Sequenced(0));
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        const int fd = ConnectRaw(socketPath);
        (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        // _exit skips the destructors and exit handlers copied from the parent, which would
        // otherwise act on its peer and directory. The exit status carries the verdict: 0 closed,
        // 1 left open, 3 could not switch user.
        _exit(ClosedByPeer(fd) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the connection of another user stayed open";

    // The user's own clients use only a private directory.
    ASSERT_EQ(chmod(fDirectory.c_str(), 0700), 0);
    BMessenger messenger(kSignature);
    SendSequence(messenger, 0, 10);
    messenger.SendMessage('done');
    // Had the other user's frame been delivered, the count would be 11.
    EXPECT_EQ(Field(peer->ReadLineStartingWith("done"), "count"), 10);
    // Waits for the end first, so that Errors() returns everything the peer wrote.
    peer->Wait();
    EXPECT_NE(peer->Errors().find("refused a client of another user"), std::string::npos);
}

TEST_F(Transport, BadFramesCloseOnlyTheirConnection)
{
    auto peer = StartPeer();
    BMessenger messenger(kSignature);
    const long descriptors = Descriptors(messenger, *peer);

    std::string badMagic = Frame(Sequenced(0));
    // Index 4 is the first byte behind the length prefix, where the flattened message begins.
    badMagic[4] = 'X';
    std::string lyingCount = Frame(BMessage('lies'));
    lyingCount[4 + 12] = 9; // nine fields that are not there
    // The first two strings hold zero bytes or need an exact length, so their sizes are given
    // explicitly. "\x03\0\0\0" announces 3 bytes; "\xf0\xff\xff\xff" announces 0xFFFFFFF0, almost
    // 4 GiB, with only 64 bytes following.
    const struct {
        const char* name;
        std::string bytes;
    } kBadFrames[] = {
        {"length below a header", std::string("\x03\0\0\0abc", 7)},
        {"oversized", std::string("\xf0\xff\xff\xff", 4) + std::string(64, 'x')},
        {"bad magic", badMagic},
        {"field count beyond the data", lyingCount},
    };
    int32 seq = 0;
    for (const auto& bad : kBadFrames) {
        const int fd = ConnectRaw(SocketPath());
        ASSERT_EQ(send(fd, bad.bytes.data(), bad.bytes.size(), MSG_NOSIGNAL),
                  ssize_t(bad.bytes.size()));
        EXPECT_TRUE(ClosedByPeer(fd)) << bad.name;
        close(fd);
        // After each bad frame the older connection must still deliver. The numbering runs on over
        // the four cases, so the peer must end with a count of 400.
        SendSequence(messenger, seq, 100);
        seq += 100;
    }
    EXPECT_EQ(SettledDescriptors(messenger, *peer, descriptors), descriptors);
    messenger.SendMessage('done');
    EXPECT_EQ(Field(peer->ReadLineStartingWith("done"), "count"), seq);
    peer->Wait();
    EXPECT_NE(peer->Errors().find("malformed frame"), std::string::npos);
}

TEST_F(Transport, AClientKilledInsideAFrameLeavesNothingBehind)
{
    auto peer = StartPeer();
    BMessenger messenger(kSignature);
    const long descriptors = Descriptors(messenger, *peer);
    // Were any of these frames delivered, the peer would see seq out of order.
    const std::string frame = Frame(Sequenced(999999, 3));
    const std::string socketPath = SocketPath();
    // Cuts the frame at every point, from nothing sent to one byte short of the whole, so no child
    // ever completes it.
    for (size_t offset = 0; offset < frame.size(); offset++) {
        const pid_t child = fork();
        if (child == 0) {
            const int fd = ConnectRaw(socketPath);
            (void)!send(fd, frame.data(), offset, MSG_NOSIGNAL);
            // SIGKILL leaves the child no chance to clean up: the kernel closes its socket.
            raise(SIGKILL);
        }
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
    }
    SendSequence(messenger, 0, 100);
    EXPECT_EQ(SettledDescriptors(messenger, *peer, descriptors), descriptors);
    messenger.SendMessage('done');
    const std::string done = peer->ReadLineStartingWith("done");
    EXPECT_EQ(done.substr(0, done.find(" hwm")), "done count=100 order=ok");
}

TEST_F(Transport, TheSocketOfAKilledInstanceIsReplaced)
{
    auto first = StartPeer();
    first->Kill(SIGKILL);
    first->Wait();
    struct stat info;
    // A socket file outlives the process that bound it, so the next instance meets a stale one at
    // its path.
    ASSERT_EQ(stat(SocketPath().c_str(), &info), 0) << "the dead instance's socket is gone";
    status_t status = B_OK;
    BMessenger(kSignature, &status);
    EXPECT_EQ(status, B_BAD_PORT_ID);

    auto second = StartPeer();
    BMessenger messenger(kSignature);
    SendSequence(messenger, 0, 10);
    messenger.SendMessage('done');
    EXPECT_EQ(Field(second->ReadLineStartingWith("done"), "count"), 10);
}

TEST_F(Transport, ASecondInstanceLeavesTheFirstServing)
{
    auto first = StartPeer();
    // The inode tells whether the second launch replaced the socket file: a file at the same path
    // alone would not prove that it is still the first one's.
    struct stat before, after;
    ASSERT_EQ(stat(SocketPath().c_str(), &before), 0);
    auto second = Launch();
    // The peer's main() counts B_ALREADY_RUNNING as success, so the exit status is 0; the missing
    // "ready" line is what shows that it did not serve.
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(second->ReadLine(), "ended") << "the second instance must not run";
    const std::string errors = second->Errors();
    EXPECT_NE(errors.find("already runs"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

    ASSERT_EQ(stat(SocketPath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    BMessenger messenger(kSignature);
    SendSequence(messenger, 0, 10);
    messenger.SendMessage('done');
    EXPECT_EQ(Field(first->ReadLineStartingWith("done"), "count"), 10);
}

TEST_F(Transport, TenSimultaneousLaunchesLeaveOneRunning)
{
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < 10; i++)
        peers.push_back(Launch());
    int ended = 0;
    WaitFor([&] {
        ended = 0;
        for (auto& peer : peers)
            ended += peer->IsRunning() ? 0 : 1;
        // At least nine, so that ten ended launches stop the wait at once and fail the check below
        // instead of running into the timeout.
        return ended >= 9;
    });
    ASSERT_EQ(ended, 9);
    // The one left keeps running: a second look a little later.
    usleep(100000);
    PeerProcess* survivor = nullptr;
    for (auto& peer : peers) {
        if (peer->IsRunning())
            survivor = peer.get();
        else
            EXPECT_EQ(peer->Wait(), 0);
    }
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->ReadLine(), "ready");
}

TEST_F(Transport, InterruptAndTerminateQuitTheApplication)
{
    for (int signal : {SIGINT, SIGTERM}) {
        auto peer = StartPeer();
        peer->Kill(signal);
        // A signal's default action would kill the process and make Wait() return -1; 0 together
        // with "ended" shows that Run() returned.
        EXPECT_EQ(peer->Wait(), 0) << strsignal(signal);
        EXPECT_EQ(peer->ReadLine(), "ended") << strsignal(signal);
    }
}

TEST_F(Transport, ARuntimeDirectoryNotTheUsersOwnIsRefused)
{
    const std::string target = fDirectory + "/real";
    const std::string link = fDirectory + "/link";
    const std::string file = fDirectory + "/file";
    const std::string foreign = fDirectory + "/foreign";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // One check covers both calls: if open fails, close gets -1 and fails too.
    ASSERT_EQ(close(open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    const bool root = geteuid() == 0;
    // Only root can give a directory away; for other users the foreign case is skipped in the
    // loop.
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), kNobody, kNobody), 0);
    }

    const struct {
        std::string path;
        const char* reason;
    } kCases[] = {
        {link, "symbolic link"},
        {file, "not a directory"},
        {foreign, "another user"},
    };
    for (const auto& refused : kCases) {
        if (refused.path == foreign && !root)
            continue;
        UseRuntimeDirectory(refused.path);
        auto peer = Launch();
        // 2 is the peer's exit status when its InitCheck() is neither B_OK nor B_ALREADY_RUNNING.
        EXPECT_EQ(peer->Wait(), 2) << refused.path;
        EXPECT_NE(peer->Errors().find(refused.reason), std::string::npos) << peer->Errors();
        status_t status = B_OK;
        BMessenger messenger(kSignature, &status);
        EXPECT_EQ(status, B_PERMISSION_DENIED) << refused.path;
        EXPECT_FALSE(messenger.IsValid());
    }
}

// A sender that sends now and then has its message written by the send
// itself, not a millisecond later by the connection's flusher: the bytes
// are on the socket when SendMessage returns.
TEST_F(Transport, AMessageAfterAQuietSpellIsOnTheSocketWhenTheSendReturns)
{
    // The test itself plays the application here, so that it can look at the raw bytes as they
    // arrive.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The backlog completes a connection before accept is called, so one thread can create the
    // messenger first and accept afterwards.
    ASSERT_EQ(listen(listener, 1), 0);
    BMessenger messenger(kSignature);
    ASSERT_TRUE(messenger.IsValid());
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    for (int32 seq = 0; seq < 3; seq++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        BMessage message = Sequenced(seq);
        ASSERT_EQ(messenger.SendMessage(&message), B_OK);
        const std::string frame = Frame(message);
        // One byte of room more than the frame, so that surplus bytes would show in the size.
        std::string got(frame.size() + 1, '\0');
        // Without waiting: bytes not yet written give -1 here, where a blocking read would hide
        // the delay.
        const ssize_t size = recv(peer, got.data(), got.size(), MSG_DONTWAIT);
        ASSERT_EQ(size, ssize_t(frame.size())) << "message " << seq;
        got.resize(size_t(size));
        EXPECT_EQ(got, frame) << "message " << seq;
    }
    close(peer);
    close(listener);
}

TEST_F(Transport, SendingFailsCleanlyWithoutAnApplication)
{
    status_t status = B_OK;
    BMessenger absent(kSignature, &status);
    EXPECT_EQ(status, B_BAD_PORT_ID);
    EXPECT_FALSE(absent.IsValid());
    EXPECT_EQ(absent.SendMessage('none'), B_BAD_PORT_ID);

    // An application that dies under a sender: an error, never SIGPIPE.
    auto peer = StartPeer();
    BMessenger messenger(kSignature);
    peer->Kill(SIGKILL);
    peer->Wait();
    status_t sent = B_OK;
    // Sends may still succeed before the lost connection is noticed, so this goes on until the
    // first error, with a limit so that a missing error fails the test instead of looping forever.
    for (int i = 0; i < 100000 && sent == B_OK; i++) {
        BMessage message = Sequenced(i, 100);
        sent = messenger.SendMessage(&message);
    }
    EXPECT_EQ(sent, B_BAD_PORT_ID);
    EXPECT_FALSE(messenger.IsValid());
}

TEST_F(Transport, ZentrelSendDeliversOrExplainsWhyNot)
{
    // Returns after waiting for the tool to end; the Wait() calls below fetch its exit status,
    // which is 2 when no application runs and 1 when the message or the directory is refused.
    auto send = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {ZENTREL_SEND_PATH, "--signature", kSignature});
        auto tool = std::make_unique<PeerProcess>(arguments);
        tool->Wait();
        return tool;
    };
    auto absent = send({"id=nobody"});
    EXPECT_EQ(absent->Wait(), 2);
    EXPECT_NE(absent->Errors().find("no application runs"), std::string::npos);

    auto peer = StartPeer();
    auto refused = send({"id=bad", "load=abc"});
    EXPECT_EQ(refused->Wait(), 1);
    const std::string reason = refused->Errors();
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
    EXPECT_EQ(send({"id=first", "load=1,2"})->Wait(), 0);
    // The peer prints a line for each 'stat' message, so the first line after "ready" would give
    // away a delivery of "bad".
    EXPECT_EQ(peer->ReadLine(), "got first") << "nothing of the refused message arrives first";

    // A refusal is not mistaken for an absent application.
    ASSERT_EQ(chmod(fDirectory.c_str(), 0777), 0);
    auto denied = send({"id=open"});
    EXPECT_EQ(denied->Wait(), 1);
    EXPECT_NE(denied->Errors().find("refused"), std::string::npos) << denied->Errors();
    ASSERT_EQ(chmod(fDirectory.c_str(), 0700), 0);
}

TEST(RuntimeDirectory, MapsSignaturesToOneSafeFileName)
{
    // Letters become lower case, and a slash, a space, a percent sign or a leading dot becomes its
    // %XX code. Only the first dot is escaped: ".." gives "%2E.", which no longer names the parent
    // directory. Escaping '%' itself keeps "a b" and "a%20b" apart.
    const struct {
        const char* signature;
        const char* name;
    } kCases[] = {
        {"application/x-vnd.tolvek-zentrel", "application%2Fx-vnd.tolvek-zentrel"},
        {"Application/X-Vnd.Mixed", "application%2Fx-vnd.mixed"},
        {"..", "%2E."},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {"a b%c", "a%20b%25c"},
    };
    for (const auto& mapping : kCases) {
        std::string name;
        ASSERT_EQ(kit::RuntimeDirectory::FileNameFor(mapping.signature, &name), B_OK);
        EXPECT_EQ(name, mapping.name);
    }
    std::string name;
    EXPECT_EQ(kit::RuntimeDirectory::FileNameFor("", &name), B_BAD_VALUE);
    EXPECT_EQ(kit::RuntimeDirectory::FileNameFor(nullptr, &name), B_BAD_VALUE);
}

} // namespace
