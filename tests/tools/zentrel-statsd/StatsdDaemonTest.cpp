// The zentrel-statsd program between real statsd clients (python3-statsd's
// StatsClient and TCPStatsClient, raw sockets) and an in-process viewer.
#include "AppFixture.h"
#include "DaemonProcess.h"

#include <Messenger.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <numeric>
#include <regex>

namespace {

// Runs the daemon as a child process and the viewer inside the test process. Tests send lines to
// the daemon's port and then read the samples straight from the viewer's windows. Data passes
// through two processes, so tests wait for samples to appear before they compare them.
class StatsdDaemon : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The daemon is started with --no-start and exits with 2 when it finds no viewer, so the
        // viewer has to be reachable before any test starts it.
        ASSERT_TRUE(WaitFor([] { return BMessenger(kZentrelSignature).IsValid(); }));
    }
    void TearDown() override
    {
        // A test that ends early at an ASSERT has not stopped its daemon. It goes before the
        // viewer does, as it sends to it.
        daemon.Stop();
        AppFixture::TearDown();
    }

    // On a free loopback port, sending to the in-process viewer only.
    void StartDaemon(std::vector<std::string> args)
    {
        args.push_back("--no-start");
        ASSERT_TRUE(daemon.Start(args)) << daemon.Log();
    }

    // The samples of one probe of one window, oldest first.
    std::vector<float> Samples(const std::string& window, const std::string& probe)
    {
        std::vector<float> samples;
        // The application is locked first and the window inside it: the first lock keeps the list
        // of windows still, the second the views and samples of one window. Keep this order in new
        // helpers, since taking the locks the other way round could deadlock.
        app->Lock();
        ZentrelAppInspector in(*app);
        for (int32 i = 0; i < in.CountWindows(); i++) {
            ZentrelWin* win = in.WindowAt(i);
            if (win->Title() != window)
                continue;
            win->Lock();
            // A window without this view gives no samples, as does a missing window or probe. The
            // result is then empty, which is what callers poll on.
            BView* graph = win->FindView("graph_view");
            for (int32 j = 0; graph != nullptr && j < graph->CountChildren(); j++) {
                auto* found = dynamic_cast<Probe*>(graph->ChildAt(j));
                if (found != nullptr && found->Name() == probe) {
                    ProbeInspector samplesOf(*found);
                    for (int32 k = 0; k < samplesOf.Count(); k++)
                        samples.push_back(samplesOf.Value(k));
                }
            }
            win->Unlock();
        }
        app->Unlock();
        return samples;
    }
    double Sum(const std::string& window, const std::string& probe)
    {
        const std::vector<float> samples = Samples(window, probe);
        // The 0.0 makes the running total a double. Added up as floats, many samples would lose
        // digits: a float holds whole numbers exactly only up to 2^24.
        return std::accumulate(samples.begin(), samples.end(), 0.0);
    }
    // Looks again until the window exists or the wait runs out, because the viewer opens it some
    // time after the daemon has sent its message.
    bool HasWindow(const std::string& window)
    {
        return Eventually([&](ZentrelAppInspector& in) {
            for (int32 i = 0; i < in.CountWindows(); i++)
                if (in.WindowAt(i)->Title() == window)
                    return true;
            return false;
        });
    }

    DaemonProcess daemon;
};

TEST_F(StatsdDaemon, PythonClientsOverUdpAndTcpFlushAsTheTableSays)
{
    // One interval for the whole test: SIGTERM flushes it.
    StartDaemon({"--flush", "60000"});
    // The third incr has a rate just below 1, so the client adds a sample rate to the line but
    // skips it only about once in a million runs. The gauge delta makes 17 + 3 = 20.
    ASSERT_EQ(daemon.Python(R"(
import sys, statsd
port = int(sys.argv[1])
udp = statsd.StatsClient('127.0.0.1', port)
udp.incr('shop.orders')
udp.incr('shop.orders', 4)
udp.incr('shop.orders', 1, rate=0.999999)
udp.gauge('shop.queue', 17)
udp.gauge('shop.queue', 3, delta=True)
for ms in (10, 40, 30, 20):
    udp.timing('shop.checkout', ms)
for user in ('ann', 'bob', 'ann'):
    udp.set('shop.users', user)
tcp = statsd.TCPStatsClient('127.0.0.1', port)
tcp.incr('depot.lines', 3)
tcp.gauge('depot.level', -5)
with tcp.pipeline() as pipe:
    pipe.timing('depot.pick', 7)
    pipe.set('depot.bins', 'a1')
tcp.close()
)"),
              0);
    // The last flush goes out before the exit. The status follows the shell's form for a signal,
    // 128 plus its number.
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    ASSERT_TRUE(HasWindow("depot"));
    // The daemon divides by the interval it was given, not by the time that passed: 1 + 4 + 1 = 6
    // orders become 6 / 60 = 0.1, although the test takes far less than a minute.
    const float minute = 60;
    const std::vector<std::pair<std::string, float>> expected = {
        {"orders", 6 / minute}, {"queue", 20},        {"checkout.mean", 25}, {"checkout.max", 40},
        {"checkout.count", 4},  {"checkout.p90", 40}, {"users", 2}};
    for (const auto& [probe, value] : expected) {
        const std::vector<float> samples = Samples("shop", probe);
        // A single sample per probe shows that nothing was flushed before the signal.
        ASSERT_EQ(samples.size(), 1u) << probe;
        // The tolerance is for the sampled incr, which counts as 1 / 0.999999 and not quite 1.
        EXPECT_NEAR(samples[0], value, 1e-5) << probe;
    }
    EXPECT_EQ(Samples("depot", "lines"), std::vector<float>{3 / minute});
    EXPECT_EQ(Samples("depot", "level"), std::vector<float>{-5});
    EXPECT_EQ(Samples("depot", "pick.mean"), std::vector<float>{7});
    EXPECT_EQ(Samples("depot", "bins"), std::vector<float>{1});
    EXPECT_EQ(daemon.Log().find("bad line"), std::string::npos) << daemon.Log();
}

TEST_F(StatsdDaemon, HundredThousandUdpLinesFromFourProcessesAreAllCounted)
{
    // --self makes the daemon report its own counts per interval in a window named zentrel-statsd.
    // UDP drops packets silently, so those counts show whether any line was lost.
    StartDaemon({"--flush", "200", "--self"});
    // Bursts of pipelined lines, paced so that even a receive buffer capped
    // by net.core.rmem_max holds what comes while the daemon waits for a CPU.
    const std::string sender = R"(
import sys, time, statsd
client = statsd.StatsClient('127.0.0.1', int(sys.argv[1]), maxudpsize=1400)
for burst in range(500):
    with client.pipeline() as pipe:
        for line in range(50):
            pipe.incr('load.hits')
    time.sleep(0.002)
)";
    std::vector<std::unique_ptr<ChildProcess>> senders;
    // All four are started before the first is waited for, so that they send at the same time: 4 *
    // 500 * 50 = 100000 lines.
    for (int i = 0; i < 4; i++) {
        senders.push_back(std::make_unique<ChildProcess>());
        ASSERT_TRUE(
            senders.back()->Start(DaemonProcess::kPython, {"-c", sender, daemon.Port()}, {}));
    }
    for (auto& child : senders)
        EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    ASSERT_TRUE(HasWindow("load"));
    // Every interval's rate times the interval is its count.
    ASSERT_TRUE(WaitFor([&] { return Sum("zentrel-statsd", "lines") >= 100000; }));
    // The wait above stops at 100000 or more, so this line catches one counted twice.
    EXPECT_EQ(Sum("zentrel-statsd", "lines"), 100000);
    // hits is a rate over 0.2 s, so its sum times 0.2 is the number of hits. lines is a plain
    // count and needs no factor.
    EXPECT_NEAR(Sum("load", "hits") * 0.2, 100000, 1e-6);
    EXPECT_EQ(Sum("zentrel-statsd", "bad_lines"), 0);
    EXPECT_EQ(Sum("zentrel-statsd", "dropped_series"), 0);
}

// A raw TCP connection to the daemon.
int ConnectTo(const std::string& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::stoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the socket is closed here and -1 returned, so a caller owns a descriptor only
    // when it gets one, and has to close it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Readable with 0 bytes to read means the other side has closed the connection. Nothing here
// blocks, and the end of the stream stays readable, so the check can be repeated in a wait. A byte
// of data would be consumed and give false.
bool ClosedByPeer(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    char byte;
    return poll(&wait, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(StatsdDaemon, AStalledTcpClientDelaysNobodyAndIsClosed)
{
    StartDaemon({"--flush", "100", "--tcp-timeout", "500"});
    const int stalled = ConnectTo(daemon.Port());
    ASSERT_GE(stalled, 0);
    // Without a type or a newline the daemon cannot finish this line and has to keep it while it
    // serves others.
    const std::string unfinished = "stall.x:1";
    ASSERT_EQ(send(stalled, unfinished.data(), unfinished.size(), 0), ssize_t(unfinished.size()));
    ASSERT_EQ(daemon.Python(R"(
import sys, statsd
statsd.TCPStatsClient('127.0.0.1', int(sys.argv[1])).gauge('live.level', 42)
)"),
              0);
    // The second client's gauge has to arrive although the first connection still has its half
    // line pending.
    ASSERT_TRUE(WaitFor([&] { return !Samples("live", "level").empty(); }));
    EXPECT_EQ(Samples("live", "level").back(), 42);
    // The daemon closes the connection itself once the 500 ms of --tcp-timeout have passed without
    // more data.
    EXPECT_TRUE(WaitFor([&] { return ClosedByPeer(stalled); }));
    close(stalled);
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    // What was left of the line is reported as bad when its connection is closed, not lost
    // silently.
    EXPECT_NE(daemon.Log().find("bad line (line left unfinished): \"stall.x:1\""),
              std::string::npos)
        << daemon.Log();
}

TEST_F(StatsdDaemon, SilentTcpClientsHoldingEveryPlaceNeverKeepARealOneOut)
{
    StartDaemon({"--flush", "100", "--tcp-timeout", "300"});
    // More than the daemon's places, connected and sending nothing.
    std::vector<int> silent;
    // connect succeeds as soon as the kernel has queued the connection, so all 600 can connect
    // before the daemon has accepted them.
    for (size_t i = 0; i < 600; i++) {
        silent.push_back(ConnectTo(daemon.Port()));
        ASSERT_GE(silent.back(), 0);
    }
    // This client comes after all the silent ones, so its line is read only when places are freed
    // by the 300 ms timeout.
    ASSERT_EQ(daemon.Python(R"(
import sys, statsd
statsd.TCPStatsClient('127.0.0.1', int(sys.argv[1])).gauge('real.level', 42)
)"),
              0);
    ASSERT_TRUE(WaitFor([&] { return !Samples("real", "level").empty(); })) << daemon.Log();
    EXPECT_EQ(Samples("real", "level").back(), 42);
    // Every silent one is closed in the end, the last ones once admitted.
    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(silent.begin(), silent.end(), [](int fd) { return ClosedByPeer(fd); });
    }));
    for (int fd : silent)
        close(fd);
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
}

TEST_F(StatsdDaemon, AfterABurstOfJunkNamesExpiresARealMetricGetsIn)
{
    StartDaemon({"--flush", "100", "--max-series", "50", "--expire", "1s"});
    std::string junk;
    // Fifty different names fill --max-series exactly, in one datagram.
    for (int i = 0; i < 50; i++)
        junk += "junk.n" + std::to_string(i) + ":1|c\n";
    ASSERT_EQ(daemon.SendUdp(junk), 0);
    // n49 is last in the datagram, so once it shows, all places are taken.
    ASSERT_TRUE(WaitFor([&] { return !Samples("junk", "n49").empty(); }));
    EXPECT_TRUE(WaitFor([&] {
        // Sent again on each try, because a line turned away is not kept for later. It gets in
        // once the junk has been silent for 1 s.
        daemon.SendUdp("real.metric:7|g");
        return !Samples("real", "metric").empty();
    })) << daemon.Log();
    // Shows that the real metric was turned away at first, so the test did pass through a full
    // table.
    EXPECT_NE(daemon.Log().find("dropped series"), std::string::npos) << daemon.Log();
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
}

TEST_F(StatsdDaemon, EightMillionSetMembersStayWithinTheBudget)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitizers make every allocation dearer and keep freed ones: fewer
    // members, and only the count is held to the budget.
    const int members = 1000000;
#else
    const int members = 8000000;
#endif
    // The long interval keeps a flush from emptying the set while members are still coming in.
    StartDaemon({"--flush", "60000"});
    // Lines of 6000 distinct members; the daemon closes the connection once
    // it has read them all.
    ASSERT_EQ(daemon.Python(R"(
import sys, socket
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
n = int(sys.argv[2])
for start in range(0, n, 6000):
    members = ':'.join(map(str, range(start, min(n, start + 6000))))
    s.sendall(('big.members:' + members + '|s\n').encode())
s.shutdown(socket.SHUT_WR)
s.settimeout(60)
sys.exit(0 if s.recv(1) == b'' else 1)
)",
                            {std::to_string(members)}),
              0);
    // Read while the daemon still runs, as its /proc entry goes with the process. The script has
    // returned by now, so all members have been read.
    const std::string status = ReadFile("/proc/" + std::to_string(daemon.Pid()) + "/status");
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !Samples("big", "members").empty(); }));
    // The daemon's budget for members is 32 MiB, and a member costs more
    // than 70 bytes in a set.
    EXPECT_LE(Samples("big", "members")[0], float((32 << 20) / 70));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::smatch peak;
    // VmHWM is the peak resident size, so memory given back before this point still counts. The
    // limit below is 100 MiB in kB.
    ASSERT_TRUE(std::regex_search(status, peak, std::regex("VmHWM:\\s*([0-9]+) kB"))) << status;
    EXPECT_LT(std::stol(peak[1]), 100 * 1024) << "peak RSS in kB";
#endif
}

TEST_F(StatsdDaemon, MalformedLinesAreToldOnceAndTheRestFlows)
{
    StartDaemon({"--flush", "100", "--self"});
    ASSERT_EQ(daemon.Python(R"(
import sys, socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for packet in (b'no value', b'a.b:1|zz', b'\x1b[31m:1|c', b'ok.fine:5|g'):
    s.sendto(packet, ('127.0.0.1', int(sys.argv[1])))
)"),
              0);
    ASSERT_TRUE(WaitFor([&] { return !Samples("ok", "fine").empty(); }));
    // The sum runs over all intervals, since the three bad lines need not fall into the same one.
    ASSERT_TRUE(WaitFor([&] { return Sum("zentrel-statsd", "bad_lines") == 3; }));
    EXPECT_EQ(daemon.Stop(), 128 + SIGTERM);
    const std::string text = daemon.Log();
    EXPECT_NE(text.find("zentrel-statsd: bad line (no value): \"no value\"\n"), std::string::npos)
        << text;
    // The second bad line is counted but its text is not logged, so a flood of bad lines cannot
    // fill the log.
    EXPECT_EQ(text.find("zz"), std::string::npos) << text; // within 10 s of the first
}

TEST_F(StatsdDaemon, ListensOnEveryAddressGivenAndFlushesOnSigint)
{
    StartDaemon({"--flush", "60000", "--listen", "[::1]:0"});
    std::smatch found;
    // Kept in a variable because the match points into it; found[1] is read further down. The IPv6
    // address comes before the one that Start adds and waits for.
    const std::string log = daemon.Log();
    ASSERT_TRUE(std::regex_search(log, found, std::regex("listening on \\[::1\\]:([0-9]+) ")))
        << log;
    ASSERT_EQ(daemon.Python(R"(
import sys, statsd
statsd.StatsClient('::1', int(sys.argv[2]), ipv6=True).gauge('six.level', 6)
statsd.TCPStatsClient('::1', int(sys.argv[2]), ipv6=True).gauge('six.other', 7)
statsd.StatsClient('127.0.0.1', int(sys.argv[1])).gauge('four.level', 4)
)",
                            {found[1]}),
              0);
    // SIGINT ends the daemon as SIGTERM does, with a last flush, and the status tells the two
    // apart.
    EXPECT_EQ(daemon.StopWith(SIGINT), 128 + SIGINT);
    ASSERT_TRUE(HasWindow("four"));
    EXPECT_EQ(Samples("six", "level"), std::vector<float>{6});
    EXPECT_EQ(Samples("six", "other"), std::vector<float>{7});
    EXPECT_EQ(Samples("four", "level"), std::vector<float>{4});
}

TEST_F(StatsdDaemon, APulseRateGoesWithEachWindowsFirstMessage)
{
    StartDaemon({"--flush", "100", "--pulse-rate", "200000"});
    ASSERT_EQ(daemon.SendUdp("paced.level:3|g"), 0);
    // The gauge repeats on each flush, so two samples mean that a message after the first has
    // arrived too.
    ASSERT_TRUE(WaitFor([&] { return Samples("paced", "level").size() >= 2; }));
    app->Lock();
    ZentrelAppInspector in(*app);
    ASSERT_EQ(in.CountWindows(), 1);
    EXPECT_EQ(in.WindowAt(0)->PulseRate(), 200000);
    app->Unlock();
    // The rate sets the window's own pulse and must not turn up as a probe beside the metrics.
    EXPECT_TRUE(Samples("paced", "pulse_rate").empty());
}

TEST(StatsdDaemonAlone, WithoutAViewerAndWithNoStartExitsWith2)
{
    // An empty runtime directory, so that the daemon cannot find a viewer that happens to run on
    // this machine.
    TemporaryDirectory runtime("zentrel-statsd-empty");
    EXPECT_EQ(ChildProcess::Run(ZENTREL_STATSD_PROGRAM, {"--listen", "127.0.0.1:0", "--no-start"},
                                {"KIT_RUNTIME_DIR=" + runtime.Path()}),
              2);
}

TEST(StatsdDaemonAlone, BadCommandLinesExitWith1)
{
    // Values are given as separate arguments, so "--flush=5" is refused, as is an option whose
    // value is absent. Status 1 keeps such mistakes apart from the 2 for no viewer.
    for (const char* bad : {"--flush=5", "--listen"})
        EXPECT_EQ(ChildProcess::Run(ZENTREL_STATSD_PROGRAM, {bad}, {}), 1) << bad;
    EXPECT_EQ(ChildProcess::Run(ZENTREL_STATSD_PROGRAM, {"--version"}, {}), 0);
}

} // namespace
