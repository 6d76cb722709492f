// The command lines of the viewer and its tools: --help, --version and bad
// usage, and the exit statuses of every program (0 done, 1 bad usage or
// refused input, 2 no viewer, 128+N on signal N; the viewer 0 at a stop or
// a second launch and 1 when it cannot receive messages; status 3, the
// viewer gone, is zentrel-feed's test), the headless screen and scale chosen on the
// command line, and what zentrel-send says when no viewer runs.
#include "ChildProcess.h"
#include "ReadFile.h"
#include "TemporaryDirectory.h"
#include "ViewerCommandLine.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Covers the parser without starting a program: defaults first, then accepted options, then
// refusals. A fresh object is used for each command line, so no case depends on what an earlier
// one set.
TEST(ViewerCommandLine, ReadsOptionsAndRefusesTheRest)
{
    ViewerCommandLine plain;
    ASSERT_EQ(plain.Parse({}), B_OK);
    EXPECT_FALSE(plain.Headless());
    EXPECT_TRUE(plain.Screen().empty());

    ViewerCommandLine headless;
    ASSERT_EQ(headless.Parse({"--headless", "--screen", "1280x1024", "--forget"}), B_OK);
    // Looks at the first object again after the second has parsed --forget, which shows that the
    // option is kept per object.
    EXPECT_FALSE(plain.Forget());
    EXPECT_TRUE(headless.Forget());
    EXPECT_TRUE(headless.Headless());
    EXPECT_EQ(headless.Screen(), "1280x1024");
    EXPECT_TRUE(headless.Scale().empty());
    ViewerCommandLine scaled;
    ASSERT_EQ(scaled.Parse({"--scale", "1.5"}), B_OK);
    EXPECT_EQ(scaled.Scale(), "1.5");

    EXPECT_EQ(plain.MaxWindows(), 256);
    EXPECT_EQ(plain.MaxProbes(), 512);
    ViewerCommandLine caps;
    ASSERT_EQ(caps.Parse({"--max-windows", "3", "--max-probes", "100000"}), B_OK);
    EXPECT_EQ(caps.MaxWindows(), 3);
    EXPECT_EQ(caps.MaxProbes(), 100000);

    // Asking for both is not an error: the parser records the two wishes and leaves acting on them
    // to its caller.
    ViewerCommandLine asks;
    ASSERT_EQ(asks.Parse({"--version", "--help"}), B_OK);
    EXPECT_TRUE(asks.WantsHelp());
    EXPECT_TRUE(asks.WantsVersion());

    // The rows cover a missing value, a malformed or out-of-range one, an unknown option and a
    // stray word. Some sit close to accepted input: 1.5 is a valid scale but 2.5 is not, and
    // 100000 probes pass above while 1000001 do not.
    const std::vector<std::string> kRefused[] = {
        {"--screen"},
        {"--screen", "1280"},
        {"--screen", "0x768"},
        {"--screen", "x768"},
        {"--screen", "99999x10"},
        {"--screen", "1280x1024x"},
        {"--screen", "-1x-1"},
        {"--scale"},
        {"--scale", "2.5"},
        {"--scale", "0"},
        {"--scale", "4"},
        {"--scale", "-2"},
        {"--scale", "2e0"},
        {"--scale", "auto"},
        {"--frobnicate"},
        {"stray"},
        {"--max-windows"},
        {"--max-windows", "0"},
        {"--max-probes", "1e3"},
        {"--max-probes", "1000001"},
    };
    for (const auto& arguments : kRefused) {
        ViewerCommandLine commandLine;
        // The last argument labels a failure, as it is the refused value or the option that lacks
        // one. Refusal must also leave an error text for the user.
        EXPECT_EQ(commandLine.Parse(arguments), B_BAD_VALUE) << arguments.back();
        EXPECT_FALSE(commandLine.Error().empty());
    }
}

// Runs the real programs against a runtime directory of their own. The test framework builds a new
// fixture for each test, so a viewer started in one test is not found through the directory of
// another.
class Programs : public testing::Test {
protected:
    // Runs a program to its end; its exit status and what it wrote.
    std::pair<std::optional<int>, std::string> Run(const std::string& program,
                                                   const std::vector<std::string>& args)
    {
        // The counter gives each run its own log, so the text returned belongs to that run alone.
        const std::string log = directory.Path() + "/log" + std::to_string(++runs);
        ChildProcess child;
        // A non-fatal check is needed here: the fatal ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_TRUE(child.Start(program, args, Environment(), log));
        const std::optional<int> status = child.Wait();
        return {status, ReadFile(log)};
    }
    std::vector<std::string> Environment() const
    {
        return {"KIT_RUNTIME_DIR=" + directory.Path(), "KIT_DISPLAY=headless"};
    }

    TemporaryDirectory directory{"zentrel-command-line"};
    int runs = 0;
};

// The name is compared with what the program prints about itself, so it must match the program's
// own spelling exactly.
struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"zentrel", ZENTREL_PROGRAM},
    {"zentrel-send", ZENTREL_SEND_PROGRAM},
    {"zentrel-feed", ZENTREL_FEED_PROGRAM},
    {"zentrel-statsd", ZENTREL_STATSD_PROGRAM},
    {"zentrel-scrape", ZENTREL_SCRAPE_PROGRAM},
    {"zentrel-sysmon", ZENTREL_SYSMON_PROGRAM},
};

// The client programs that run on, each with a command line on which it
// does, without starting a viewer, and its option that takes a duration.
struct RunningTool {
    const char* name;
    const char* path;
    std::vector<std::string> args;
    const char* durationOption;
};

// The caller must create the fifo and hold it open, because zentrel-feed takes it as its input.
// Port 0 makes the system pick a free port, so zentrel-statsd does not collide with another
// listener.
std::vector<RunningTool> RunningTools(const std::string& fifo)
{
    return {
        {"zentrel-feed", ZENTREL_FEED_PROGRAM, {"--no-start", "--id", "t", fifo}, "--flush"},
        {"zentrel-statsd",
         ZENTREL_STATSD_PROGRAM,
         {"--no-start", "--listen", "127.0.0.1:0"},
         "--flush"},
        {"zentrel-scrape",
         ZENTREL_SCRAPE_PROGRAM,
         {"--no-start", "--interval", "100ms", "127.0.0.1:1"},
         "--interval"},
        {"zentrel-sysmon",
         ZENTREL_SYSMON_PROGRAM,
         {"--no-start", "--interval", "100ms"},
         "--interval"},
    };
}

// Whether the program's main thread blocks SIGINT and SIGTERM, as every
// client does once it takes them as a stop.
bool BlocksStops(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The value is a hexadecimal mask after the seven characters of the label; the number
        // parser skips the tab between them.
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal N is bit N - 1 of the mask. SIGINT is 2 and SIGTERM 15 on Linux, giving 0x2
            // and 0x4000, so both bits of 0x4002 must be set.
            const unsigned long long stops = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
            return (mask & stops) == stops;
        }
    }
    // A process that has gone has no status file, so no line is read and the answer is false. A
    // caller that polls then goes on until its own wait ends.
    return false;
}

TEST_F(Programs, EveryProgramAnswersHelpVersionAndBadUsageAlike)
{
    for (const auto& [name, program] : kPrograms) {
        const auto [versionStatus, version] = Run(program, {"--version"});
        EXPECT_EQ(versionStatus, 0) << name;
        EXPECT_EQ(version, std::string(name) + " " + ZENTREL_VERSION + "\n");
        const auto [helpStatus, help] = Run(program, {"--help"});
        EXPECT_EQ(helpStatus, 0) << name;
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // how the help text begins.
        EXPECT_EQ(help.rfind(std::string("usage: ") + name + " ", 0), 0u) << help;
        const auto [bogusStatus, bogus] = Run(program, {"--bogus"});
        EXPECT_EQ(bogusStatus, 1) << name;
        EXPECT_EQ(bogus, std::string(name) + ": unknown option --bogus (see --help)\n");
    }
    // The option under test comes first in each row, because the check below builds the expected
    // message from that element. The other arguments complete the command line, leaving the
    // duration as what is wrong with it.
    const std::pair<const char*, std::vector<std::string>> kBadDurations[] = {
        {ZENTREL_SEND_PROGRAM, {"--timeout", "x", "id=a", "v=1"}},
        {ZENTREL_FEED_PROGRAM, {"--flush", "x"}},
        {ZENTREL_STATSD_PROGRAM, {"--flush", "x"}},
        {ZENTREL_SCRAPE_PROGRAM, {"--interval", "x", "127.0.0.1:1"}},
        {ZENTREL_SYSMON_PROGRAM, {"--interval", "x"}},
    };
    for (const auto& [program, args] : kBadDurations) {
        const auto [status, error] = Run(program, args);
        EXPECT_EQ(status, 1) << program;
        EXPECT_NE(error.find(": " + args[0] + ": 'x' is not a duration (see --help)\n"),
                  std::string::npos)
            << error;
        // A single newline means the error is one line, with no usage text after it.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
}

TEST_F(Programs, WithoutAViewerEveryClientExitsWithTwo)
{
    const std::string fifo = directory.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int held = open(fifo.c_str(), O_RDWR | O_CLOEXEC); // so that opening it never waits
    for (const RunningTool& tool : RunningTools(fifo)) {
        const auto [status, error] = Run(tool.path, tool.args);
        EXPECT_EQ(status, 2) << tool.name;
        EXPECT_EQ(error, std::string(tool.name) +
                             ": no viewer runs under application/x-vnd.tolvek-zentrel, and "
                             "--no-start forbids starting one\n");
    }
    close(held);
    // zentrel-send ends by itself and so is not among the running tools, but it must report a
    // missing viewer with the same status.
    EXPECT_EQ(Run(ZENTREL_SEND_PROGRAM, {"id=a", "x=1"}).first, 2);
}

// One viewer serves the whole test, since the clients are run with --no-start and would otherwise
// exit with 2 before a signal reached them.
TEST_F(Programs, ASignalEndsEveryClientWith128PlusItsNumberAndTheViewerWithZero)
{
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start(ZENTREL_PROGRAM, {"--headless"}, Environment(),
                             directory.Path() + "/viewer.log"));
    // A successful send is the sign that the viewer takes messages; having started its process is
    // not enough.
    ASSERT_TRUE(WaitFor([&] {
        return ChildProcess::Run(ZENTREL_SEND_PROGRAM, {"id=up", "x=1"}, Environment()) == 0;
    }));
    const std::string fifo = directory.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening the fifo for reading and writing also keeps a writer on it, so zentrel-feed sees no
    // end of input and runs until the signal comes.
    const int held = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    for (const RunningTool& tool : RunningTools(fifo)) {
        for (const int signal : {SIGINT, SIGTERM}) {
            ChildProcess child;
            ASSERT_TRUE(child.Start(tool.path, tool.args, Environment(),
                                    directory.Path() + "/" + tool.name + ".log"));
            // A signal sent before the program blocks it would kill the process by the default
            // action, and the exit status under test would never be produced. Once it is blocked,
            // the expected statuses are 130 for SIGINT and 143 for SIGTERM.
            ASSERT_TRUE(WaitFor([&] { return BlocksStops(child.Pid()); })) << tool.name;
            ASSERT_TRUE(child.Signal(signal));
            EXPECT_EQ(child.Wait(), 128 + signal) << tool.name << " " << signal;
        }
    }
    close(held);
    // A second viewer finds the first and leaves, as a normal stop does.
    EXPECT_EQ(Run(ZENTREL_PROGRAM, {"--headless"}).first, 0);
    // The first viewer is stopped last, because both the clients and the second launch above need
    // it running.
    EXPECT_EQ(viewer.Stop(), 0);
}

// Opening the runtime directory to every user is what makes the viewer refuse to receive messages
// there.
TEST_F(Programs, AViewerThatCannotReceiveMessagesExitsWithOne)
{
    ASSERT_EQ(chmod(directory.Path().c_str(), 0777), 0);
    const auto [status, error] = Run(ZENTREL_PROGRAM, {"--headless"});
    // The mode is put back before the checks, so the directory is private again whatever they
    // find.
    chmod(directory.Path().c_str(), 0700);
    EXPECT_EQ(status, 1);
    EXPECT_NE(error.find("cannot receive messages"), std::string::npos) << error;
}

// The first window of a 1280 x 1024 screen goes to (723.2, 102.3); at
// --scale 2 to the same place, with twice the pixels each way (the dump
// lists the screen's pixels).
TEST_F(Programs, HeadlessScreenFromTheCommandLine)
{
    // From the first row to the second each coordinate doubles: 723 to 1446, 102 to 204, 301 to
    // 602 and 132 to 264. The window therefore keeps its place and size in screen units.
    const struct {
        std::vector<std::string> scale;
        const char* listed;
    } kRuns[] = {
        {{}, "wide\t723,102,301,132\tvisible\t0\n"},
        {{"--scale", "2"}, "wide\t1446,204,602,264\tvisible\t0\n"},
    };
    for (const auto& run : kRuns) {
        // Takes its number from the counter that Run uses for logs. A new name per round keeps the
        // second from reading the dump of the first.
        const std::string dump = directory.Path() + "/screen" + std::to_string(++runs);
        std::vector<std::string> args = {"--headless", "--screen", "1280x1024"};
        args.insert(args.end(), run.scale.begin(), run.scale.end());
        ChildProcess viewer;
        // This environment names the dump file and leaves out KIT_DISPLAY, so the request for a
        // headless screen comes from the command line.
        ASSERT_TRUE(
            viewer.Start(ZENTREL_PROGRAM, args,
                         {"KIT_RUNTIME_DIR=" + directory.Path(), "KIT_HEADLESS_DUMP=" + dump},
                         directory.Path() + "/viewer.log"));
        EXPECT_TRUE(WaitFor([&] {
            return ChildProcess::Run(ZENTREL_SEND_PROGRAM, {"id=wide", "x=1"}, Environment()) == 0;
        }));
        // The window may not be on screen yet when the send returns, so each try asks for a new
        // dump, gives it 50 ms to be written and compares the whole text. A second window or a
        // stray line would fail it too.
        EXPECT_TRUE(WaitFor([&] {
            viewer.SignalOnceCaught(SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return ReadFile(dump + ".txt") == run.listed;
        })) << ReadFile(dump + ".txt");
        // The viewer must be gone before the next round, or the next launch would find it and
        // leave.
        EXPECT_EQ(viewer.Stop(), 0);
    }
    const auto [status, error] = Run(ZENTREL_PROGRAM, {"--headless", "--scale", "2.5"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(error, "zentrel: --scale: '2.5' is not 1, 1.5, 2 or 3 (see --help)\n");
}

} // namespace
