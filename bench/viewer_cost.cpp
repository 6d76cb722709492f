// What the real viewer costs, measured from outside: the zentrel program
// under a private Xvfb with the SDL display (and on the headless display).
// First the rates at which it takes one-float and 1000-float messages from
// one connection (while it holds no other window), then its CPU, read from
// /proc, while it shows 10 windows of 3 probes at rest (gone quiet) and
// while one of them is fed 100 messages a second, and while a generator's
// 100 lines a second come through zentrel-feed (both processes). Lines of
// figures per display.
// With --windows, instead: the resident memory of an idle viewer and what
// every further 3-probe window adds to it, at 10, 100 and 1000 windows, and
// how many threads it has then.
// Last, the same wake-ups as the fed pipeline's with no work in them: the
// least the fed figures can be on this machine.
//
//   bench_viewer_cost [--seconds N] [--display sdl|headless|both] [--threads]
//                     [--windows]
#include "MessageCodes.h"
#include "ProcessUse.h"
#include "TemporaryDirectory.h"
#include "WakeFloor.h"
#include "XvfbServer.h"
#include "ZentrelApp.h"

#include "ChildProcess.h"

#include <Message.h>
#include <Messenger.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kMarker = "received stat-msg without id";
constexpr auto kPatience = std::chrono::seconds(120);

struct Options {
    int seconds = 30;
    std::string display = "both";
    bool threads = false; // each phase's figures by thread too
    bool windows = false; // memory per window instead of CPU
};

// One living thread: its name, on-CPU seconds (to the nanosecond, from
// schedstat: finer than the clock ticks at rest) and voluntary switches,
// which count its wake-ups.
struct ThreadUse {
    std::string name;
    double seconds = 0;
    long long wakes = 0;
};

std::map<std::string, ThreadUse> Threads(pid_t pid)
{
    std::map<std::string, ThreadUse> threads;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadUse use;
        std::ifstream(task.path() / "comm") >> use.name;
        long long nanoseconds = 0;
        std::ifstream(task.path() / "schedstat") >> nanoseconds;
        use.seconds = double(nanoseconds) / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string key; status >> key;) {
            if (key == "voluntary_ctxt_switches:")
                status >> use.wakes;
        }
        threads[task.path().filename()] = use;
    }
    return threads;
}

// What every kind of thread (all windows' threads as one) used between two
// looks, in percent of a core and wake-ups a second.
struct Use {
    double percent = 0;
    std::map<std::string, std::pair<double, double>> byKind;
};

Use Between(const std::map<std::string, ThreadUse>& before,
            const std::map<std::string, ThreadUse>& after, double wall)
{
    Use use;
    std::map<std::string, int> named; // threads of a name (but windows') so far, by id order
    for (const auto& [tid, now] : after) {
        const auto then = before.find(tid);
        const ThreadUse start = then != before.end() ? then->second : ThreadUse{};
        const bool window = now.name.rfind("win:", 0) == 0;
        const int ordinal = window ? 0 : named[now.name]++;
        const std::string kind =
            window ? "win:*" : now.name + (ordinal > 0 ? "#" + std::to_string(ordinal + 1) : "");
        auto& [percent, wakes] = use.byKind[kind];
        percent += 100.0 * (now.seconds - start.seconds) / wall;
        wakes += double(now.wakes - start.wakes) / wall;
        use.percent += 100.0 * (now.seconds - start.seconds) / wall;
    }
    return use;
}

int CountMarkers(const std::string& log)
{
    std::ifstream file(log);
    int count = 0;
    for (std::string line; std::getline(file, line);)
        count += line == kMarker;
    return count;
}

// Sends the message without an id, after which the viewer prints a line,
// and waits for that line: every message sent before it has been handled.
bool AwaitHandled(BMessenger& viewer, const std::string& log, int markersBefore)
{
    BMessage marker(STAT_MSG);
    if (viewer.SendMessage(&marker) != B_OK)
        return false;
    const auto deadline = Clock::now() + kPatience;
    while (CountMarkers(log) <= markersBefore) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Viewer {
public:
    bool Start(const std::vector<std::string>& environment,
               const std::vector<std::string>& args = {})
    {
        log = directory.Path() + "/zentrel.log";
        setenv("KIT_RUNTIME_DIR", directory.Path().c_str(), 1);
        std::vector<std::string> full = environment;
        full.push_back("KIT_RUNTIME_DIR=" + directory.Path());
        // None of the user's remembered window settings.
        full.push_back("XDG_CONFIG_HOME=" + directory.Path() + "/config");
        if (!process.Start(ZENTREL_PROGRAM, args, full, log))
            return false;
        const auto deadline = Clock::now() + kPatience;
        while (!BMessenger(kZentrelSignature).IsValid()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        messenger = BMessenger(kZentrelSignature);
        pid = process.Pid();
        return pid > 0;
    }
    ~Viewer() { process.Stop(); }

    TemporaryDirectory directory{"zentrel-cost"};
    std::string log;
    ChildProcess process;
    BMessenger messenger;
    pid_t pid = 0;
    int markers = 0;

    bool Settle()
    {
        const bool handled = AwaitHandled(messenger, log, markers);
        markers++;
        return handled;
    }
};

// What the viewer used over `seconds` while `during` runs (it returns when
// the time is up): percent of a core from the clock ticks of the whole
// process, and by thread.
struct Cost {
    double percent = 0;
    Use threads;
};

// The same for several processes at once.
template <typename During>
std::vector<Cost> MeasureAll(const std::vector<pid_t>& pids, int seconds, During during)
{
    std::vector<double> cpu;
    std::vector<std::map<std::string, ThreadUse>> threads;
    for (pid_t pid : pids) {
        cpu.push_back(CpuSeconds(pid));
        threads.push_back(Threads(pid));
    }
    const auto start = Clock::now();
    during(start + std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<Cost> costs;
    for (size_t i = 0; i < pids.size(); i++) {
        costs.push_back({100.0 * (CpuSeconds(pids[i]) - cpu[i]) / wall,
                         Between(threads[i], Threads(pids[i]), wall)});
    }
    return costs;
}

template <typename During> Cost Measure(pid_t pid, int seconds, During during)
{
    return MeasureAll({pid}, seconds, during).front();
}

std::string Breakdown(const Use& use)
{
    std::string text;
    char part[128];
    for (const auto& [kind, figures] : use.byKind) {
        std::snprintf(part, sizeof part, " %s %.3f %% %.0f/s", kind.c_str(), figures.first,
                      figures.second);
        text += part;
    }
    return text;
}

BMessage StatFor(const std::string& id)
{
    BMessage message(STAT_MSG);
    message.AddString("id", id.c_str());
    return message;
}

// Windows first..last-1, each with the 3 probes "user", "system", "idle".
bool OpenWindows(Viewer& viewer, int first = 0, int last = 10)
{
    for (int w = first; w < last; w++) {
        BMessage message = StatFor("window" + std::to_string(w));
        for (const char* name : {"user", "system", "idle"})
            message.AddFloat(name, float(w));
        if (viewer.messenger.SendMessage(&message) != B_OK)
            return false;
    }
    return viewer.Settle();
}

void Feed(Viewer& viewer, Clock::time_point until)
{
    BMessage message = StatFor("window0");
    message.AddFloat("user", 0);
    auto next = Clock::now();
    for (int i = 0; next < until; i++) {
        message.ReplaceFloat("user", float(i % 50));
        viewer.messenger.SendMessage(&message);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

// A generator writing 100 lines a second into zentrel-feed's standard input
// (a named pipe), which feeds the viewer: what both processes cost. Prints
// its figures on one line; false when the feed did not run.
bool MeasurePipeline(Viewer& viewer, const std::string& display, const Options& options)
{
    const std::string fifo = viewer.directory.Path() + "/feed.in";
    if (mkfifo(fifo.c_str(), 0600) != 0)
        return false;
    ChildProcess feed;
    if (!feed.Start(
            "/bin/sh",
            {"-c", "exec \"$0\" --id pipeline --no-start < \"$1\"", ZENTREL_FEED_PROGRAM, fifo},
            {"KIT_RUNTIME_DIR=" + viewer.directory.Path()}, viewer.directory.Path() + "/feed.log"))
        return false;
    const int generator = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (generator < 0)
        return false;
    int line = 0;
    auto write100PerSecond = [&](Clock::time_point until) {
        char text[96];
        for (auto next = Clock::now(); next < until; line++) {
            const int length = std::snprintf(text, sizeof text, "user=%d system=%d idle=%d\n",
                                             line % 50, line % 7, 100 - line % 50);
            if (write(generator, text, size_t(length)) != length)
                return;
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    };
    write100PerSecond(Clock::now() + std::chrono::seconds(2)); // the window opens
    const std::vector<Cost> costs =
        MeasureAll({viewer.pid, feed.Pid()}, options.seconds, write100PerSecond);
    close(generator);
    const std::optional<int> status = feed.Wait();
    std::printf("%-8s pipeline 100 lines/s: viewer %.3f %% + zentrel-feed %.3f %% = %.3f %%\n",
                display.c_str(), costs[0].percent, costs[1].percent,
                costs[0].percent + costs[1].percent);
    if (options.threads) {
        std::printf("  viewer by thread:%s\n", Breakdown(costs[0].threads).c_str());
        std::printf("  zentrel-feed by thread:%s\n", Breakdown(costs[1].threads).c_str());
    }
    return status == 0;
}

struct Rates {
    double handled = 0; // items per second, up to the last one handled
    double client = 0;  // percent of a core that this client used meanwhile
};

// `messages` copies of `message` through the socket.
Rates Rate(Viewer& viewer, BMessage& message, int messages, int itemsPerMessage)
{
    const double clientCpu = CpuSeconds(getpid());
    const auto start = Clock::now();
    for (int i = 0; i < messages; i++) {
        if (viewer.messenger.SendMessage(&message) != B_OK)
            return {};
    }
    if (!viewer.Settle())
        return {};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {double(messages) * itemsPerMessage / seconds,
            100.0 * (CpuSeconds(getpid()) - clientCpu) / seconds};
}

bool Run(const std::string& display, const std::vector<std::string>& environment,
         const Options& options)
{
    Viewer viewer;
    if (!viewer.Start(environment)) {
        std::fprintf(stderr, "viewer_cost: the viewer on %s did not come up\n", display.c_str());
        return false;
    }
    // The rates first, while the viewer holds no other window.
    BMessage one = StatFor("rate1");
    one.AddFloat("value", 1);
    const Rates messages = Rate(viewer, one, 1000000, 1);
    BMessage thousand = StatFor("rate1000");
    for (int i = 0; i < 1000; i++)
        thousand.AddFloat("value", float(i));
    const Rates samples = Rate(viewer, thousand, 10000, 1000);

    if (!OpenWindows(viewer))
        return false;
    // The first frames, and the windows going quiet 5 s after their last
    // samples: at rest is after that change has been drawn.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    const Cost idle = Measure(viewer.pid, options.seconds, [](Clock::time_point until) {
        std::this_thread::sleep_until(until);
    });
    const Cost fed = Measure(viewer.pid, options.seconds,
                             [&viewer](Clock::time_point until) { Feed(viewer, until); });

    std::printf("%-8s idle 10x3: %.3f %% (threads %.3f %%) | fed 100/s: %.3f %% (threads %.3f %%) "
                "| one-float: %.2f M msg/s (client %.0f %%) | 1000-float: %.1f M samples/s "
                "(client %.0f %%) | %d s phases\n",
                display.c_str(), idle.percent, idle.threads.percent, fed.percent,
                fed.threads.percent, messages.handled / 1e6, messages.client, samples.handled / 1e6,
                samples.client, options.seconds);
    if (options.threads) {
        std::printf("  idle by thread:%s\n", Breakdown(idle.threads).c_str());
        std::printf("  fed by thread:%s\n", Breakdown(fed.threads).c_str());
    }
    std::fflush(stdout);
    const bool piped = MeasurePipeline(viewer, display, options);
    std::fflush(stdout);
    return messages.handled > 0 && samples.handled > 0 && piped;
}

// After the windows' first pulses have drawn their traces.
long SettledResidentKilobytes(Viewer& viewer)
{
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return ResidentKilobytes(viewer.pid);
}

bool RunWindows(const std::string& display, const std::vector<std::string>& environment)
{
    Viewer viewer;
    if (!viewer.Start(environment, {"--max-windows", "1000"})) {
        std::fprintf(stderr, "viewer_cost: the viewer on %s did not come up\n", display.c_str());
        return false;
    }
    if (!viewer.Settle())
        return false;
    const long idle = SettledResidentKilobytes(viewer);
    std::printf("%-8s idle viewer: %.1f MiB", display.c_str(), double(idle) / 1024.0);
    int open = 0;
    for (int windows : {10, 100, 1000}) {
        if (!OpenWindows(viewer, open, windows))
            return false;
        open = windows;
        const long now = SettledResidentKilobytes(viewer);
        std::printf(" | %d windows: %.1f MiB, %.0f KB each, %zu threads", windows,
                    double(now) / 1024.0, double(now - idle) * 1024.0 / 1000.0 / windows,
                    Threads(viewer.pid).size());
        std::fflush(stdout);
    }
    std::printf("\n");
    return true;
}

bool MeasureOnXvfb(const Options& options)
{
    XvfbServer server;
    if (!XvfbServer::Available() || !server.Start(1280, 1024, 24)) {
        std::fprintf(stderr, "viewer_cost: no Xvfb: %s\n", server.Error().c_str());
        return false;
    }
    const std::vector<std::string> environment = {"DISPLAY=" + server.Name(), "KIT_DISPLAY=sdl",
                                                  "WAYLAND_DISPLAY="};
    return options.windows ? RunWindows("sdl", environment) : Run("sdl", environment, options);
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i++) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--threads") == 0)
            options.threads = true;
        else if (std::strcmp(argv[i], "--windows") == 0)
            options.windows = true;
        else if (valued && std::strcmp(argv[i], "--seconds") == 0)
            options.seconds = std::max(1, std::atoi(argv[++i]));
        else if (valued && std::strcmp(argv[i], "--display") == 0)
            options.display = argv[++i];
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    bool ok = true;
    if (options.display == "sdl" || options.display == "both")
        ok = MeasureOnXvfb(options) && ok;
    if (options.display == "headless" || options.display == "both") {
        const std::vector<std::string> environment = {"KIT_DISPLAY=headless"};
        ok = (options.windows ? RunWindows("headless", environment)
                              : Run("headless", environment, options)) &&
             ok;
    }
    if (!options.windows) {
        const WakeFloor floor = MeasureWakeFloor(options.seconds);
        std::printf("no work, same wake-ups: reading 100 lines/s %.3f %% + receiving 33 "
                    "batches/s %.3f %% = %.3f %%\n",
                    floor.reader, floor.receiver, floor.reader + floor.receiver);
    }
    return ok ? 0 : 1;
}
