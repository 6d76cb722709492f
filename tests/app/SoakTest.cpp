// Soak and chaos: the real application (SoakViewer) on the headless screen
// while hostile clients do their worst (500 idle connections, stalled and
// unfinished frames beyond the frame budget, garbage, a message with 8000
// fields, 1000 ids against the cap of 256 windows, 100 000 distinct names
// against a window's cap of 512 probes). A well-behaved client's 20 000
// messages must all arrive in order, the viewer's peak memory stay within
// kPeakBound, and SIGTERM end it with status 0.
#include "ChildProcess.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "WaitFor.h"

#include "kit/private/transport/RuntimeDirectory.h"

#include <Message.h>
#include <Messenger.h>
#include <Point.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";
const int32 kGoodMessages = 20000;
const int kIdle = 500;
const int kUnfinished = 8;
const size_t kUnfinishedBytes = size_t(40) << 20; // of a 64 MiB frame each: 320 MiB offered
// Sanitizers keep shadow memory and freed blocks beside what the viewer uses.
#if defined(__SANITIZE_THREAD__)
const long kSanitizerFactor = 8; // 6 GiB seen
#elif defined(__SANITIZE_ADDRESS__)
const long kSanitizerFactor = 3;
#else
const long kSanitizerFactor = 1;
#endif
// The frame budget (256 MiB) and the one frame that may go on beyond it
// (64 MiB), 256 windows (about 0.45 MiB each), two of 512 rows, and the
// program itself.
const long kPeakBoundKb = (1024L << 10) * kSanitizerFactor;

class Soak : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime.empty());
        setenv("KIT_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_TRUE(
            viewer.Start(SOAK_VIEWER_PROGRAM, {},
                         {"KIT_DISPLAY=headless", "KIT_SCREEN=1024x768",
                          "KIT_RUNTIME_DIR=" + runtime, "KIT_HEADLESS_DUMP=" + runtime + "/screen"},
                         runtime + "/output"));
        ASSERT_TRUE(WaitFor([] { return BMessenger(kSignature).IsValid(); }));
        std::string lockPath, reason;
        ASSERT_EQ(
            kit::RuntimeDirectory::PathsFor(kSignature, false, &socketPath, &lockPath, &reason),
            B_OK)
            << reason;
    }
    void TearDown() override
    {
        stopping = true;
        for (std::thread& thread : threads)
            thread.join();
        for (int fd : held)
            close(fd);
        viewer.Stop();
        unsetenv("KIT_RUNTIME_DIR");
    }

    int Connect()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Pushes `bytes` of filler on `fd` as the viewer takes them, until done
    // or the test ends.
    void Trickle(int fd, size_t bytes)
    {
        const std::vector<char> filler(64 * 1024, 'x');
        size_t sent = 0;
        while (sent < bytes && !stopping) {
            const ssize_t n = send(fd, filler.data(), std::min(filler.size(), bytes - sent),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += size_t(n);
            else if (errno == EAGAIN)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else
                return;
        }
    }

    void StartHostileClients()
    {
        for (int i = 0; i < kIdle; i++)
            held.push_back(Connect());
        // Stalled inside a length prefix.
        for (int i = 0; i < 10; i++) {
            held.push_back(Connect());
            (void)!send(held.back(), "\x10\x00", 2, MSG_NOSIGNAL);
        }
        // Unfinished frames, together beyond the frame budget.
        for (int i = 0; i < kUnfinished; i++) {
            const int fd = Connect();
            held.push_back(fd);
            const char prefix[4] = {0, 0, 0, 4}; // 64 MiB
            (void)!send(fd, prefix, 4, MSG_NOSIGNAL);
            threads.emplace_back([this, fd] { Trickle(fd, kUnfinishedBytes); });
        }
        threads.emplace_back([this] { SendGarbage(); });
    }

    void SendGarbage()
    {
        std::mt19937 random(15);
        std::vector<char> noise(4096);
        for (int i = 0; i < 50 && !stopping; i++) {
            for (char& c : noise)
                c = char(random());
            const int fd = Connect();
            (void)!send(fd, noise.data(), noise.size(), MSG_NOSIGNAL);
            close(fd);
        }
    }

    static void SendWideAndMany()
    {
        BMessenger client(kSignature);
        BMessage wide('stat');
        wide.AddString("id", "wide");
        // 8000 fields: 240 KB, a frame that one read can finish, so that the
        // unfinished 64 MiB frames past the budget do not hold it up until
        // the stall timeout closes them one after another.
        for (int i = 0; i < 8000; i++)
            wide.AddFloat(("field" + std::to_string(i)).c_str(), float(i));
        EXPECT_EQ(client.SendMessage(&wide), B_OK);
        for (int i = 0; i < 1000; i++) {
            BMessage message('stat');
            message.AddString("id", ("id" + std::to_string(i)).c_str());
            message.AddFloat("x", float(i));
            EXPECT_EQ(client.SendMessage(&message), B_OK) << i;
        }
    }

    // 100 000 distinct names for one window, 1000 a message.
    static void SendNames()
    {
        BMessenger client(kSignature);
        for (int m = 0; m < 100; m++) {
            BMessage message('stat');
            message.AddString("id", "names");
            for (int i = 0; i < 1000; i++)
                message.AddFloat(("n" + std::to_string(m * 1000 + i)).c_str(), 1);
            EXPECT_EQ(client.SendMessage(&message), B_OK) << m;
        }
    }

    // The well-behaved client, after its first message; the last one moves
    // its window to (5, 5): once it stands there, every message before it
    // has been handled. (Its height would not do: a dump taken before the
    // window first fits its rows shows it taller than two rows make it.)
    static void SendGood()
    {
        BMessenger client(kSignature);
        for (int32 seq = 1; seq < kGoodMessages; seq++) {
            BMessage message('stat');
            message.AddString("id", "good");
            message.AddFloat("seq", float(seq));
            if (seq == kGoodMessages - 1)
                message.AddPoint("window_position", BPoint(5, 5));
            ASSERT_EQ(client.SendMessage(&message), B_OK) << seq;
        }
    }

    // Where the window `title` stands on the screen, "left,top", or ""
    // while it shows nowhere.
    std::string PlaceOf(const std::string& title)
    {
        viewer.SignalOnceCaught(SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string list = "\n" + ReadFile(runtime + "/screen.txt");
        const size_t at = list.find("\n" + title + "\t");
        if (at == std::string::npos)
            return "";
        const size_t start = at + title.size() + 2;
        const size_t end = list.find(',', list.find(',', start) + 1);
        return end == std::string::npos ? "" : list.substr(start, end - start);
    }

    TemporaryDirectory directory{"zentrel-soak"};
    const std::string runtime = directory.Path();
    std::string socketPath;
    ChildProcess viewer;
    std::vector<int> held;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
};

TEST_F(Soak, AWellBehavedClientIsServedWhileHostileOnesDoTheirWorst)
{
    StartHostileClients();
    // The well-behaved client's window opens before the flood of ids.
    BMessage first('stat');
    first.AddString("id", "good");
    first.AddFloat("seq", 0);
    ASSERT_EQ(BMessenger(kSignature).SendMessage(&first), B_OK);
    ASSERT_TRUE(WaitFor([&] { return !PlaceOf("good").empty(); }));
    std::thread wide(SendWideAndMany);
    std::thread names(SendNames);
    std::thread good(SendGood);
    wide.join();
    names.join();
    good.join();
    ASSERT_TRUE(WaitFor([&] { return PlaceOf("good") == "5,5"; }, std::chrono::minutes(3)));

    // The flood of ids comes on a connection of its own: the good client's
    // end says nothing of it, so its refusal is waited for.
    EXPECT_TRUE(WaitFor([&] {
        return ReadFile(runtime + "/output").find(" for new windows refused: 256 windows open\n") !=
               std::string::npos;
    })) << ReadFile(runtime + "/output");

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(viewer.Stop(), 0);
    const auto quitMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    const std::string output = ReadFile(runtime + "/output");
    EXPECT_NE(output.find("good count=20000 ordered=yes"), std::string::npos) << output;
    const size_t at = output.find("peak_kb=");
    ASSERT_NE(at, std::string::npos) << output;
    const long peakKb = std::atol(output.c_str() + at + 8);
    EXPECT_LT(peakKb, kPeakBoundKb) << output;
    std::printf("soak: peak memory %ld MiB, SIGTERM honoured in %lld ms\n", peakKb >> 10,
                static_cast<long long>(quitMs.count()));
}

} // namespace
