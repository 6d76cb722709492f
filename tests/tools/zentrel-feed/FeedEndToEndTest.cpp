// The zentrel-feed program in a child process, fed through a named pipe or
// files: against a viewer in this process, whose probes are read back with
// the application and window locked, and against the real zentrel program.
#include "AppFixture.h"
#include "ChildProcess.h"
#include "CsvTable.h"
#include "GraphView.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "ToolOutput.h"
#include "WaitFor.h"

#include <Messenger.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kSignature = "application/x-vnd.tolvek-zentrel";

// The write end of a named pipe that a child reads.
class FifoWriter {
public:
    explicit FifoWriter(const std::string& path) : fPath(path)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    ~FifoWriter() { Close(); }

    // Opens once the reader has; false when it never did.
    bool Open()
    {
        WaitFor([this] {
            fFd = open(fPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fFd >= 0;
        });
        return fFd >= 0 && fcntl(fFd, F_SETFL, 0) == 0;
    }
    // Blocking; false when the reader has gone.
    bool Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = write(fFd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(size_t(written));
        }
        return true;
    }
    // Without waiting: false when the pipe is full.
    bool TryWrite(std::string_view bytes)
    {
        fcntl(fFd, F_SETFL, O_NONBLOCK);
        const ssize_t written = write(fFd, bytes.data(), bytes.size());
        fcntl(fFd, F_SETFL, 0);
        return written == ssize_t(bytes.size());
    }
    void Close()
    {
        if (fFd >= 0)
            close(fFd);
        fFd = -1;
    }

private:
    std::string fPath;
    int fFd = -1;
};

// Lines "v\n" of the values i % 1000 for i in [first, first + count).
std::string CountingLines(int64 first, int64 count)
{
    std::string text;
    for (int64 i = first; i < first + count; i++)
        text += std::to_string(i % 1000) + "\n";
    return text;
}

// The order-sensitive checksum of the same values.
uint64 CountingChecksum(int64 count)
{
    uint64 sum = 0;
    for (int64 i = 0; i < count; i++)
        sum += uint64(i + 1) * uint64(i % 1000);
    return sum;
}

// Writes lines until the pipe stays full: its reader has stopped, not just
// fallen behind for a moment. The number of lines then written, counting
// from `first`; `first` when the pipe took far more than any buffer on the
// way can hold.
int64 FillPipe(FifoWriter* input, int64 first)
{
    using namespace std::chrono_literals;
    constexpr int64 kChunk = 500; // under PIPE_BUF: written whole or not at all
    constexpr int64 kBound = 20000000;
    constexpr auto kStaysFull = 500ms;
    int64 lines = first;
    auto fullSince = std::chrono::steady_clock::now();
    while (lines < kBound) {
        const std::string chunk = CountingLines(lines, kChunk);
        if (input->TryWrite(chunk)) {
            lines += kChunk;
            fullSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - fullSince > kStaysFull) {
            return lines;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    return first;
}

struct ProbeState {
    std::string name;
    int32 count = 0;
    uint64 checksum = 0; // as CountingChecksum
    std::vector<float> first;
    std::vector<int64> firstTimes; // ms since the epoch
};

class FeedEndToEnd : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        std::signal(SIGPIPE, SIG_IGN); // a feeder that exits early must not end the test
        env = {"KIT_RUNTIME_DIR=" + runtime.Path()};
    }

    bool StartFeeder(std::vector<std::string> args)
    {
        return feeder.Start(ZENTREL_FEED_PROGRAM, args, env, Path("log"));
    }
    std::optional<int> RunFeeder(const std::vector<std::string>& args)
    {
        return StartFeeder(args) ? feeder.Wait() : std::nullopt;
    }
    std::string Path(const std::string& name) const { return files.Path() + "/" + name; }
    std::string File(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    std::string Log() const { return ReadFile(Path("log")); }

    // The window of `id`, locked; null when there is none.
    ZentrelWin* LockedWindow(const std::string& id)
    {
        app->Lock();
        ZentrelAppInspector in(*app);
        ZentrelWin* found = nullptr;
        for (int32 i = 0; i < in.CountWindows(); i++)
            if (in.WindowAt(i)->Title() == id)
                found = in.WindowAt(i);
        if (found != nullptr)
            found->Lock();
        app->Unlock();
        return found;
    }
    // The probes of the window of `id`, read with it locked.
    std::vector<ProbeState> Probes(const std::string& id)
    {
        std::vector<ProbeState> probes;
        ZentrelWin* window = LockedWindow(id);
        if (window == nullptr)
            return probes;
        BView* graph = window->FindView("graph_view");
        for (int32 c = 0; graph != nullptr && c < graph->CountChildren(); c++) {
            auto* probe = dynamic_cast<Probe*>(graph->ChildAt(c));
            if (probe == nullptr)
                continue;
            ProbeInspector in(*probe);
            ProbeState state;
            state.name = probe->Name();
            state.count = in.Count();
            for (int32 i = 0; i < in.Count(); i++) {
                state.checksum += uint64(i + 1) * uint64(in.Value(i));
                if (i < 8) {
                    state.first.push_back(in.Value(i));
                    state.firstTimes.push_back(in.Time(i));
                }
            }
            probes.push_back(state);
        }
        window->Unlock();
        return probes;
    }
    // Returns once the application has worked through a queue that may be
    // full, so that the fixture's quit request finds room.
    void DrainFullQueue()
    {
        BMessage marker = Stat("\x01drained");
        ASSERT_TRUE(WaitFor([&] { return app->PostMessage(&marker) == B_OK; }));
        ASSERT_TRUE(WaitFor([&] {
            ZentrelWin* window = LockedWindow("\x01drained");
            if (window != nullptr)
                window->Unlock();
            return window != nullptr;
        }));
    }
    // The text of the last row of a full window, or "".
    std::string RefusedRow(const std::string& id)
    {
        ZentrelWin* window = LockedWindow(id);
        if (window == nullptr)
            return "";
        auto* row = dynamic_cast<BStringView*>(window->FindView("refused_names"));
        const std::string text = row != nullptr ? row->Text() : "";
        window->Unlock();
        return text;
    }
    int32 SamplesOf(const std::string& id)
    {
        int32 total = 0;
        for (const ProbeState& probe : Probes(id))
            total += probe.count;
        return total;
    }

    TemporaryDirectory files{"zentrel-feed"};
    std::vector<std::string> env;
    ChildProcess feeder;
};

TEST_F(FeedEndToEnd, AMillionLinesThroughAPipeArriveInOrder)
{
    constexpr int64 kLines = 1000000;
    FifoWriter input(Path("fifo"));
    ASSERT_TRUE(StartFeeder({"--no-start", "--id", "million", Path("fifo")}));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(input.Write(CountingLines(0, kLines)));
    input.Close();
    EXPECT_EQ(feeder.Wait(), 0) << Log();
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("million") >= kLines; }));
    const std::vector<ProbeState> probes = Probes("million");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].name, "1");
    EXPECT_EQ(probes[0].count, kLines) << "none lost, none twice";
    EXPECT_EQ(probes[0].checksum, CountingChecksum(kLines));
    EXPECT_EQ(Log(), "");
}

// A window whose lock is held stops the application, whose full queue stops
// the feeder, whose full pipe stops the producer; nothing is dropped.
TEST_F(FeedEndToEnd, ASlowViewerHoldsTheProducerBackWithoutLoss)
{
    FifoWriter input(Path("fifo"));
    ASSERT_TRUE(StartFeeder({"--no-start", "--id", "slow", "--batch", "100", Path("fifo")}));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(input.Write(CountingLines(0, 1)));
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("slow") == 1; }));

    ZentrelWin* window = LockedWindow("slow");
    ASSERT_NE(window, nullptr);
    const int64 lines = FillPipe(&input, 1);
    window->Unlock();
    ASSERT_GT(lines, 1) << "the pipe never filled";

    ASSERT_TRUE(input.Write(CountingLines(lines, 100000)));
    input.Close();
    EXPECT_EQ(feeder.Wait(), 0) << Log();
    const int64 total = lines + 100000;
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("slow") >= total; }));
    const std::vector<ProbeState> probes = Probes("slow");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].count, total);
    EXPECT_EQ(probes[0].checksum, CountingChecksum(total));
}

// The first stop waits for the viewer to take the last batch; a second
// signal ends a feed that the viewer holds up. (Two of a kind could merge
// into one while pending: the second is another.)
TEST_F(FeedEndToEnd, ASecondStopSignalEndsAFeedHeldUpByTheViewer)
{
    FifoWriter input(Path("fifo"));
    ASSERT_TRUE(StartFeeder({"--no-start", "--id", "held", "--batch", "100", Path("fifo")}));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(input.Write(CountingLines(0, 1)));
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("held") == 1; }));
    ZentrelWin* window = LockedWindow("held");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(FillPipe(&input, 1), 1) << "the pipe never filled";
    ASSERT_TRUE(feeder.Signal(SIGINT));
    ASSERT_TRUE(feeder.Signal(SIGTERM));
    EXPECT_EQ(feeder.Wait(), std::nullopt) << "ended by the signal";
    window->Unlock();
    DrainFullQueue();
}

TEST_F(FeedEndToEnd, FilesInTurnWithNamesAndWindowSettings)
{
    const std::string csv = File("a.csv", "load,cpu\r\n1,2\r\n3,4");
    const std::string pairs = File("b.txt", "cpu=5 mem:6\n{\"cpu\":7}\n");
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "run7", "--position", "40,60", "--pulse-rate",
                         "200000", csv, pairs}),
              0)
        << Log();
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("run7") == 7; }));
    const std::vector<ProbeState> probes = Probes("run7");
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0].name, "load");
    EXPECT_EQ(probes[0].first, (std::vector<float>{1, 3}));
    EXPECT_EQ(probes[1].name, "cpu");
    EXPECT_EQ(probes[1].first, (std::vector<float>{2, 4, 5, 7}));
    EXPECT_EQ(probes[2].name, "mem");
    ZentrelWin* window = LockedWindow("run7");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Frame().LeftTop(), BPoint(40, 60));
    EXPECT_EQ(window->PulseRate(), 200000);
    window->Unlock();
}

// A window's saved table, times and all, fed back gives every sample again.
TEST_F(FeedEndToEnd, ASavedTableFedBackGivesTheSamplesWithoutTheirTimes)
{
    BMessage message = Stat("saved");
    for (float v : {1.5f, 2.0f, 3.0f})
        message.AddFloat("a", v);
    for (float v : {4.0f, -5.0f})
        message.AddFloat("b, quoted", v);
    for (double t : {1766617200.25, 1766617200.5, 1766617201.0})
        message.AddDouble("sample_time", t);
    Post(message);
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("saved") == 5; }));
    ZentrelWin* window = LockedWindow("saved");
    ASSERT_NE(window, nullptr);
    const std::string table =
        CsvTable::FromProbes(dynamic_cast<GraphView*>(window->FindView("graph_view")));
    window->Unlock();
    ASSERT_NE(table.find(".time"), std::string::npos) << table;

    EXPECT_EQ(RunFeeder({"--no-start", "--id", "back", File("saved.csv", table)}), 0) << Log();
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("back") == 5; })) << Log();
    const std::vector<ProbeState> probes = Probes("back");
    ASSERT_EQ(probes.size(), 2u) << table;
    EXPECT_EQ(probes[0].name, "a");
    EXPECT_EQ(probes[0].first, (std::vector<float>{1.5f, 2, 3}));
    EXPECT_EQ(probes[1].name, "b, quoted");
    EXPECT_EQ(probes[1].first, (std::vector<float>{4, -5}));
}

TEST_F(FeedEndToEnd, BadTokensAreCountedAndReportedSparingly)
{
    std::string text = "1 2\n";
    for (int i = 0; i < 1000; i++)
        text += "3 x\x01\n";
    const std::string input = File("bad.txt", text + std::string(100, 'y') + "\n5 6");
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "bad", "--verbose", "--max-line", "50", input}), 0);
    EXPECT_EQ(Log(), "zentrel-feed: " + input + ":2: skipped 'x\\x01'\n" + "zentrel-feed: " +
                         input + ":1002: skipped a line longer than --max-line\n" +
                         "zentrel-feed: 1003 lines, 1004 samples, 1000 skipped tokens, 1 "
                         "skipped lines\n");
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("bad") == 1004; }));
}

TEST_F(FeedEndToEnd, StrictStopsAtTheFirstBadTokenAfterSendingWhatCameBefore)
{
    const std::string input = File("strict.txt", "1\n2\n3 oops\n4\n");
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "strict", "--strict", input}), 1);
    EXPECT_EQ(Log(), "zentrel-feed: " + input + ":3: skipped 'oops'; stopping (--strict)\n");
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("strict") == 3; }));
    EXPECT_EQ(Probes("strict")[0].first, (std::vector<float>{1, 2, 3}));
}

TEST_F(FeedEndToEnd, UnreadableInputIsReportedAndTheOthersFed)
{
    const std::string good = File("good.txt", "1\n");
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "some", Path("missing"), good}), 1);
    EXPECT_EQ(Log(),
              "zentrel-feed: cannot read " + Path("missing") + ": No such file or directory\n");
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("some") == 1; }));
}

TEST_F(FeedEndToEnd, TeeCopiesEveryByteUnchanged)
{
    std::string bytes = "1 2\r\n\n# note\nx=3\n";
    for (int c = 0; c < 256; c++)
        bytes += char(c);
    bytes += std::string(1000, '7'); // a line over the limit, copied all the same
    EXPECT_EQ(
        RunFeeder({"--no-start", "--id", "tee", "--tee", "--max-line", "100", File("in", bytes)}),
        0);
    EXPECT_EQ(Log(), bytes + "zentrel-feed: " + Path("in") +
                         ":6: skipped a line longer than --max-line\n");
}

// Standard output closed early: the feeder goes on feeding the viewer to the
// end of its input, and exits with status 0 once all of it arrived.
TEST_F(FeedEndToEnd, ATeeIntoAClosedPipeStillFeedsEverything)
{
    constexpr int64 kLines = 2000000;
    const std::string input = File("many", CountingLines(0, kLines));
    const std::string script = "{ '" + std::string(ZENTREL_FEED_PROGRAM) +
                               "' --no-start --id closed --tee '" + input + "'; echo $? > '" +
                               Path("status") + "'; } | head -c 10 > /dev/null";
    EXPECT_EQ(ChildProcess::Run("/bin/sh", {"-c", script}, env), 0);
    EXPECT_EQ(ReadFile(Path("status")), "0\n");
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("closed") >= kLines; }));
    const std::vector<ProbeState> probes = Probes("closed");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].count, kLines);
    EXPECT_EQ(probes[0].checksum, CountingChecksum(kLines));
}

// One line per name, "n<i>=1", for a million distinct names.
std::string DistinctNames(int64 count)
{
    std::string text;
    for (int64 i = 0; i < count; i++)
        text += "n" + std::to_string(i) + "=1\n";
    return text;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int64 kDistinctNames = 200000; // a tenth of the time, the same caps
#else
constexpr int64 kDistinctNames = 1000000;
#endif

// The feed sends the viewer's cap of names and reports the rest like bad
// tokens; the window holds just those.
TEST_F(FeedEndToEnd, AMillionDistinctNamesStopAtTheFeedsCap)
{
    const std::string input = File("names", DistinctNames(kDistinctNames));
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "names", input}), 0);
    ASSERT_TRUE(WaitFor([&] { return Probes("names").size() == 512; }));
    EXPECT_EQ(Probes("names").back().name, "n511");
    EXPECT_EQ(RefusedRow("names"), "");
    EXPECT_EQ(Log().rfind("zentrel-feed: " + input + ":513: skipped 'n512=1'\n", 0), 0u) << Log();
}

// Past the feed's cap, the viewer's own: 512 probes, and a last row that
// counts the names refused.
TEST_F(FeedEndToEnd, AMillionDistinctNamesStopAtTheWindowsCap)
{
    const std::string input = File("names", DistinctNames(kDistinctNames));
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "names", "--max-probes", "1000000", input}), 0);
    ASSERT_TRUE(WaitFor([&] { return RefusedRow("names") == "+10 000+ names refused"; }))
        << RefusedRow("names");
    const std::vector<ProbeState> probes = Probes("names");
    ASSERT_EQ(probes.size(), 512u);
    EXPECT_EQ(probes.back().name, "n511");
    EXPECT_EQ(probes.back().count, 1);
    EXPECT_EQ(Log(), "");
}

// Samples read but not yet due are sent before a stop by signal.
TEST_F(FeedEndToEnd, AStopSignalSendsWhatWasReadFirst)
{
    const std::string lines = CountingLines(0, 5000);
    FifoWriter input(Path("fifo"));
    ASSERT_TRUE(StartFeeder(
        {"--no-start", "--id", "stopped", "--tee", "--flush", "3600000", Path("fifo")}));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(input.Write(lines));
    // The copy shows that all was read; the signal is taken before the next read.
    ASSERT_TRUE(WaitFor([&] { return Log().size() == lines.size(); }));
    EXPECT_EQ(SamplesOf("stopped"), 0) << "nothing was due yet";
    ASSERT_TRUE(feeder.Signal(SIGINT));
    EXPECT_EQ(feeder.Wait(), 128 + SIGINT);
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("stopped") == 5000; }));
    EXPECT_EQ(Probes("stopped")[0].checksum, CountingChecksum(5000));
}

// The real tools' outputs, as this machine prints them now: each value under
// the name its header gives it, in the viewer.
TEST_F(FeedEndToEnd, RealToolsLandUnderTheirHeadersNames)
{
    using namespace tool_output;
    struct Tool {
        const char* command;
        std::function<Samples(const std::string&)> expected;
    };
    const std::vector<Tool> tools = {
        {"free", [](const std::string& text) { return LabelledRows(text); }},
        {"iostat -x",
         [](const std::string& text) {
             return Merged(LabelledRows(text, "avg-cpu:"), KeyedTable(text, {"Device"}));
         }},
        {"mpstat -P ALL", [](const std::string& text) { return KeyedTable(text, {"CPU"}); }},
        {"sar -n DEV 1 1", [](const std::string& text) { return KeyedTable(text, {"IFACE"}); }},
        {"pidstat | head -12",
         [](const std::string& text) {
             return KeyedTable(text, {"PID", "Command"});
         }},
        {"vmstat",
         [](const std::string& text) {
             Samples samples = PlainTable(text, "swpd");
             samples["id_"] = samples["id"];
             samples.erase("id");
             return samples;
         }},
        {"ping -c 3 -i 0.2 127.0.0.1",
         [](const std::string& text) { return Pairs(text, "icmp_seq="); }},
    };
    int ran = 0;
    for (const Tool& tool : tools) {
        const std::string program =
            std::string(tool.command).substr(0, std::string(tool.command).find(' '));
        const std::string output = Path(program + ".txt");
        if (ChildProcess::Run("/bin/sh",
                              {"-c", "command -v " + program + " >/dev/null && LC_ALL=C " +
                                         tool.command + " > " + output},
                              env) != 0)
            continue;
        ran++;
        const std::string text = ReadFile(output);
        const Samples expected = tool.expected(text);
        ASSERT_GT(expected.size(), 1u) << tool.command << ":\n" << text;
        size_t samples = 0;
        for (const auto& [name, values] : expected)
            samples += values.size();
        const std::string id = "tool " + program;
        EXPECT_EQ(RunFeeder({"--no-start", "--id", id, output}), 0) << Log();
        EXPECT_EQ(Log(), "") << tool.command;
        ASSERT_TRUE(WaitFor([&] { return SamplesOf(id) >= int32(samples); })) << tool.command;
        Samples got;
        for (const ProbeState& probe : Probes(id)) {
            got[probe.name] = probe.first;
            EXPECT_EQ(size_t(probe.count),
                      expected.count(probe.name) ? expected.at(probe.name).size() : 0)
                << tool.command << ": " << probe.name;
        }
        Samples firsts;
        for (const auto& [name, values] : expected)
            firsts[name].assign(values.begin(),
                                values.begin() + std::min<size_t>(values.size(), 8));
        EXPECT_EQ(got, firsts) << tool.command << ":\n" << text;
    }
    EXPECT_GT(ran, 0) << "none of the tools is installed";
}

// A time column gives the samples their times, row by row, in the viewer.
TEST_F(FeedEndToEnd, TimeColumnsAreTheSamplesTimes)
{
    const std::string input = File("times.csv", "time,temp,hum\n"
                                                "2026-12-24T10:00:00Z,21.5,40\n"
                                                "2026-12-24T10:00:01.5Z,22,\n"
                                                "2026-12-24T11:00:02+01:00,22.5,41\n");
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "timed", input}), 0) << Log();
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("timed") == 5; }));
    const std::vector<ProbeState> probes = Probes("timed");
    ASSERT_EQ(probes.size(), 2u) << "the time is no probe";
    constexpr int64 kTen = 1798106400000; // 2026-12-24T10:00:00Z
    EXPECT_EQ(probes[0].name, "temp");
    EXPECT_EQ(probes[0].firstTimes, (std::vector<int64>{kTen, kTen + 1500, kTen + 2000}));
    EXPECT_EQ(probes[1].name, "hum");
    EXPECT_EQ(probes[1].first, (std::vector<float>{40, 41}));
    EXPECT_EQ(probes[1].firstTimes.back(), kTen + 2000);
}

// Each device a window of its own, its probes named by the columns alone;
// the section without keys stays in the feed's own window.
TEST_F(FeedEndToEnd, AWindowPerKey)
{
    const std::string input = std::string(FEED_FIXTURES) + "/iostat-x-big.txt";
    const tool_output::Samples devices = tool_output::KeyedTable(ReadFile(input), {"Device"});
    EXPECT_EQ(RunFeeder({"--no-start", "--id", "io", "--window-per-key", input}), 0) << Log();
    for (const char* device : {"nvme0n1", "sda", "md127"}) {
        const std::string id = std::string("io ") + device;
        ASSERT_TRUE(WaitFor([&] { return SamplesOf(id) == 2 * 22; })) << id;
        for (const ProbeState& probe : Probes(id))
            EXPECT_EQ(probe.first, devices.at(std::string(device) + "." + probe.name)) << id;
    }
    ASSERT_TRUE(WaitFor([&] { return SamplesOf("io") == 2 * 6; }));
    EXPECT_EQ(Probes("io")[0].name, "avg-cpu.%user");
}

// Against no viewer, or the real program.
class FeedWithoutViewer : public testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        setenv("KIT_RUNTIME_DIR", runtime.Path().c_str(), 1);
        env = {"KIT_RUNTIME_DIR=" + runtime.Path(), "KIT_DISPLAY=headless"};
    }
    std::string Path(const std::string& name) const { return files.Path() + "/" + name; }
    static bool ViewerRuns() { return BMessenger(kSignature).IsValid(); }

    TemporaryDirectory runtime{"zentrel-feed-runtime"};
    TemporaryDirectory files{"zentrel-feed"};
    std::vector<std::string> env;
    ChildProcess feeder;
};

TEST_F(FeedWithoutViewer, NoStartExitsWithStatus2AndOneSentence)
{
    ASSERT_TRUE(feeder.Start(ZENTREL_FEED_PROGRAM, {"--no-start", "/dev/null"}, env, Path("log")));
    EXPECT_EQ(feeder.Wait(), 2);
    EXPECT_EQ(ReadFile(Path("log")), "zentrel-feed: no viewer runs under " +
                                         std::string(kSignature) +
                                         ", and --no-start forbids starting one\n");
}

// --explain needs no viewer: it shows how lines are read, up to its count.
TEST_F(FeedWithoutViewer, ExplainShowsHowTheFirstLinesAreReadAndSendsNothing)
{
    std::ofstream(Path("in")) << "avg-cpu:  %user   %nice\n"
                                 "           5.87    0.5\n"
                                 "           6       x\n"
                                 "1 2 3\n"
                                 "not read\n";
    ASSERT_TRUE(
        feeder.Start(ZENTREL_FEED_PROGRAM, {"--explain", "4", Path("in")}, env, Path("log")));
    EXPECT_EQ(feeder.Wait(), 0);
    const std::string in = Path("in");
    EXPECT_EQ(ReadFile(Path("log")),
              in + ":1: avg-cpu:  %user   %nice\n" +
                  "  a header of 2 names, opening section avg-cpu: [%user] [%nice]\n" + in +
                  ":2:            5.87    0.5\n" +
                  "  a row under the header of 2 names, named avg-cpu.*\n" +
                  "    5.87 -> avg-cpu.%user\n" + "    0.5 -> avg-cpu.%nice\n" + in +
                  ":3:            6       x\n" +
                  "  a row under the header of 2 names, named avg-cpu.*\n" +
                  "    6 -> avg-cpu.%user\n" + "    skipped 'x': no number, or no name for it\n" +
                  in + ":4: 1 2 3\n" +
                  "    skipped a row of 3 fields that does not match its header of 2 names\n");
    EXPECT_FALSE(ViewerRuns());
}

TEST_F(FeedWithoutViewer, StartsTheViewerBesideItWhichOutlivesTheFeed)
{
    std::ofstream(Path("in")) << "1 2\n";
    ASSERT_TRUE(
        feeder.Start(ZENTREL_FEED_PROGRAM, {"--id", "started", Path("in")}, env, Path("log")));
    EXPECT_EQ(feeder.Wait(), 0) << ReadFile(Path("log"));
    EXPECT_TRUE(ViewerRuns());
    BMessenger(kSignature).SendMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitFor([] { return !ViewerRuns(); }));
}

TEST_F(FeedWithoutViewer, AViewerKilledMidStreamGivesStatus3)
{
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, {}, env, Path("viewer-log")));
    ASSERT_TRUE(WaitFor(ViewerRuns));
    FifoWriter input(Path("fifo"));
    ASSERT_TRUE(feeder.Start(ZENTREL_FEED_PROGRAM, {"--no-start", "--id", "killed", Path("fifo")},
                             env, Path("log")));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(input.Write(CountingLines(0, 1000)));
    ASSERT_TRUE(viewer.Signal(SIGKILL));
    viewer.Wait();
    for (int64 lines = 1000; lines < 10000000 && input.Write(CountingLines(lines, 10000));)
        lines += 10000;
    input.Close();
    EXPECT_EQ(feeder.Wait(), 3);
    const std::string log = ReadFile(Path("log"));
    EXPECT_EQ(log.rfind("zentrel-feed: the viewer went away (at " + Path("fifo") + ":", 0), 0u)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

} // namespace
