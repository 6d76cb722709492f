// A busy desktop: the viewer under Xvfb at 1280 x 1024, fed at once by the
// demo client, vmstat, iostat and mpstat through zentrel-feed, zentrel-statsd
// with python3-statsd clients and zentrel-scrape on a real node exporter,
// until 25 or more windows are open. Checked from the X server: every window
// on the screen, none wholly under another, every caption strip uncovered
// and its caption drawn. Its screenshot is the documentation's picture of
// many windows.
#include "DaemonProcess.h"
#include "ReadFile.h"
#include "ViewerOnXvfb.h"

#include <algorithm>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWindowsWanted = 25;
// Everything is slower under the sanitizers: the tools start, the exporter
// answers and the windows grow within this.
constexpr std::chrono::seconds kBusyPatience{180};
// Every source sends once a second: windows that stay put this long have
// their rows.
constexpr std::chrono::seconds kSettleTime{4};
// A statistics window's caption band starts inside the frame of its trace
// area, which is at (4, 4) in the window.
constexpr int kBandLeft = 5;
constexpr int kBandTop = 5;
constexpr int kCaptionStrip = 24;
constexpr Rgb kBandColor = {226, 232, 240};

const char* const kPython = DaemonProcess::kPython;
const char* const kExporter = "/usr/bin/prometheus-node-exporter";
const char* const kSystemTools[] = {"/usr/bin/vmstat", "/usr/bin/iostat", "/usr/bin/mpstat",
                                    kExporter, kPython};

// Applications that report to statsd, as many as the other sources leave
// to fill.
const char* const kApplications[] = {
    "checkout", "search",   "billing", "auth",    "catalog", "inventory", "payments", "shipping",
    "reviews",  "images",   "mailer",  "session", "gateway", "reports",   "pricing",  "orders",
    "ledger",   "notifier", "profile", "cart",    "tickets", "uploads",   "webhooks", "quotes"};

// Each application's traffic, five times a second: a timer, a counter and
// a gauge, until the test stops it (ten minutes at most).
const char* const kStatsdClient = R"(
import sys, time, statsd
client = statsd.StatsClient('127.0.0.1', int(sys.argv[1]))
for tick in range(3000):
    for n, app in enumerate(sys.argv[2:]):
        client.timing(app + '.latency.request', 20 + (tick * 7 + n * 13) % 50)
        client.incr(app + '.requests.ok', 3 + n)
        client.gauge(app + '.queue.depth', (tick + n) % 9)
    time.sleep(0.2)
)";

// A command whose standard output a zentrel-feed reads through a named pipe
// in `folder`; the command stops first, so that the feed sends what it read.
class Pipeline {
public:
    bool Start(const std::string& folder, const std::vector<std::string>& command,
               const std::vector<std::string>& feed, const std::vector<std::string>& environment)
    {
        const std::string name = command[0].substr(command[0].rfind('/') + 1);
        const std::string pipe = folder + "/" + name + ".pipe";
        if (mkfifo(pipe.c_str(), 0600) != 0)
            return false;
        std::vector<std::string> feedArgs = feed;
        feedArgs.push_back(pipe);
        return fFeed.Start(ZENTREL_FEED_PROGRAM, feedArgs, environment,
                           folder + "/" + name + "-feed.log") &&
               fCommand.Start(command[0], {command.begin() + 1, command.end()}, environment, pipe);
    }

private:
    ChildProcess fFeed;
    ChildProcess fCommand; // stopped before the feed
};

bool Overlap(const XWindowInfo& a, const PixelBox& b)
{
    return a.x < b.right && b.left < a.x + a.width && a.y < b.bottom && b.top < a.y + a.height;
}

bool Contains(const XWindowInfo& outer, const XWindowInfo& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Where each window is, bottom to top.
std::string Layout(const std::vector<XWindowInfo>& windows)
{
    std::string text;
    for (const XWindowInfo& w : windows)
        text += w.name + " at (" + std::to_string(w.x) + ", " + std::to_string(w.y) + "), " +
                std::to_string(w.width) + " x " + std::to_string(w.height) + "\n";
    return text;
}

PixelBox CaptionStrip(const XWindowInfo& window)
{
    return {window.x, window.y, window.x + window.width, window.y + kCaptionStrip};
}

class ManySourcesOnXvfb : public ViewerOnXvfb {
protected:
    ManySourcesOnXvfb() : ViewerOnXvfb(1280, 1024) {}

    void SetUp() override
    {
        for (const char* tool : kSystemTools)
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed (./dev installs it)";
        if (ChildProcess::Run(kPython, {"-c", "import statsd"}, {}) != std::optional<int>(0))
            GTEST_SKIP() << "python3-statsd is not installed (./dev installs it)";
        ViewerOnXvfb::SetUp();
        // The tools' output is read the same way whatever the machine's locale.
        fEnvironment.push_back("LC_ALL=C");
        // Loopback scrapes never go to a proxy named in the environment.
        fEnvironment.push_back("no_proxy=*");
        fEnvironment.push_back("NO_PROXY=*");
    }

    // The viewer's statistics windows, bottom to top: every mapped window but
    // pop-ups and the hover readout.
    std::vector<XWindowInfo> StatisticsWindows() const
    {
        std::vector<XWindowInfo> windows;
        for (const XWindowInfo& window : fX->MappedWindows())
            if (!window.overrideRedirect && window.name != "readout" && !window.name.empty())
                windows.push_back(window);
        return windows;
    }

    // Starts the exporter on a port of its choosing; its "host:port".
    std::string StartExporter()
    {
        const std::string log = fRuntime.string() + "/exporter.log";
        EXPECT_TRUE(
            fExporter.Start(kExporter,
                            {"--collector.disable-defaults", "--collector.cpu",
                             "--collector.loadavg", "--collector.meminfo", "--collector.netdev",
                             "--collector.diskstats", "--web.listen-address=127.0.0.1:0"},
                            {}, log));
        const std::regex listening("msg=\"Listening on\" address=(127\\.0\\.0\\.1:[0-9]+)");
        std::smatch found;
        std::string text;
        EXPECT_TRUE(WaitFor([&] {
            text = ReadFile(log);
            return std::regex_search(text, found, listening);
        })) << text;
        return found.empty() ? std::string() : std::string(found[1]);
    }

    // How many statsd applications bring the windows to kWindowsWanted: the
    // demo's five, vmstat, iostat, the exporter and mpstat's "all" and one
    // per processor come from elsewhere. Four at least.
    static size_t ApplicationsNeeded()
    {
        const long processors = sysconf(_SC_NPROCESSORS_ONLN);
        const long others = 5 + 1 + 1 + 1 + 1 + processors;
        return std::clamp<size_t>(kWindowsWanted - std::min<long>(others, kWindowsWanted), 4,
                                  std::size(kApplications));
    }

    // Until kWindowsWanted or more windows have kept their places for a few
    // seconds: every source has sent several rounds, every window has grown
    // to its rows and has been drawn.
    std::vector<XWindowInfo> SettledWindows()
    {
        using Clock = std::chrono::steady_clock;
        std::vector<XWindowInfo> windows;
        std::string last;
        Clock::time_point since = Clock::now();
        const bool settled = WaitFor(
            [&] {
                windows = StatisticsWindows();
                std::string now = Layout(windows);
                if (now != last || int(windows.size()) < kWindowsWanted) {
                    last = std::move(now);
                    since = Clock::now();
                }
                return Clock::now() - since > kSettleTime;
            },
            kBusyPatience);
        EXPECT_TRUE(settled) << windows.size() << " windows";
        return windows;
    }

    ChildProcess fExporter;
};

// The caption band of a window as the screenshot shows it: how wide the
// band is on its first row, and how many dark (text) pixels it holds.
struct DrawnCaption {
    int bandWidth = 0;
    int darkPixels = 0;
    int textSpan = 0; // from the first to the last column with a dark pixel

    // A band that holds text from end to end, not just "…".
    bool Readable() const
    {
        return bandWidth >= 20 && darkPixels >= 20 && textSpan >= bandWidth - 12;
    }
};

DrawnCaption ReadCaption(const Screenshot& shot, const XWindowInfo& window)
{
    DrawnCaption caption;
    const int left = window.x + kBandLeft;
    const int top = window.y + kBandTop;
    while (caption.bandWidth < window.width && shot.At(left + caption.bandWidth, top) == kBandColor)
        caption.bandWidth++;
    int first = -1;
    int last = -1;
    for (int x = left; x < left + caption.bandWidth; x++) {
        for (int y = top; y < top + kCaptionStrip - kBandTop; y++) {
            const Rgb pixel = shot.At(x, y);
            if (std::max({pixel.red, pixel.green, pixel.blue}) < 128) {
                caption.darkPixels++;
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    caption.textSpan = first < 0 ? 0 : last - first + 1;
    return caption;
}

TEST_F(ManySourcesOnXvfb, TwentyFiveWindowsAllOnTheScreenNoneHiddenEveryCaptionReadable)
{
    const std::string folder = fRuntime.string();
    ChildProcess sysmon;
    ASSERT_TRUE(sysmon.Start(ZENTREL_SYSMON_PROGRAM, {"--interval", "1"}, fEnvironment,
                             folder + "/sysmon.log"));
    // The viewer takes messages: the tools that follow need not start one.
    ASSERT_TRUE(WaitFor([&] { return fX->FindMapped("cpu").has_value(); }, kBusyPatience))
        << ReadFile(folder + "/zentrel.log");

    Pipeline vmstat;
    Pipeline iostat;
    Pipeline mpstat;
    ASSERT_TRUE(vmstat.Start(folder, {"/usr/bin/vmstat", "1"}, {"--no-start", "--id", "vmstat"},
                             fEnvironment));
    ASSERT_TRUE(iostat.Start(folder, {"/usr/bin/iostat", "-x", "1"},
                             {"--no-start", "--id", "iostat"}, fEnvironment));
    ASSERT_TRUE(mpstat.Start(folder, {"/usr/bin/mpstat", "-P", "ALL", "1"},
                             {"--no-start", "--id", "mpstat", "--window-per-key"}, fEnvironment));

    DaemonProcess statsd;
    ASSERT_TRUE(statsd.Start({"--no-start", "--flush", "1s"}, fEnvironment)) << statsd.Log();
    std::vector<std::string> client = {"-c", kStatsdClient, statsd.Port()};
    client.insert(client.end(), std::begin(kApplications),
                  std::begin(kApplications) + ApplicationsNeeded());
    ChildProcess statsdClient;
    ASSERT_TRUE(statsdClient.Start(kPython, client, {}, folder + "/statsd-client.log"));

    const std::string exporter = StartExporter();
    ASSERT_FALSE(exporter.empty());
    ChildProcess scrape;
    ASSERT_TRUE(scrape.Start(ZENTREL_SCRAPE_PROGRAM, {"--no-start", "--interval", "1s", exporter},
                             fEnvironment, folder + "/scrape.log"));

    // The pointer in a corner that no window reaches, so that no readout opens.
    fX->MovePointer(fScreenWidth - 1, fScreenHeight - 1);
    std::vector<XWindowInfo> windows = SettledWindows();
    ASSERT_GE(int(windows.size()), kWindowsWanted);
    for (const char* id : {"cpu", "memory", "load", "net", "disk", "vmstat", "iostat", "mpstat all",
                           "checkout", exporter.c_str()})
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const XWindowInfo& w) {
            return w.name == id;
        })) << id;

    // A picture of exactly those windows, once every caption is drawn:
    // taken again if anything moved or a window has yet to draw itself.
    Screenshot shot;
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = fX->Capture();
            const std::vector<XWindowInfo> now = StatisticsWindows();
            const bool same = Layout(now) == Layout(windows);
            windows = now;
            return same && std::all_of(windows.begin(), windows.end(), [&](const XWindowInfo& w) {
                       return ReadCaption(shot, w).Readable();
                   });
        },
        kBusyPatience));
    SaveForDocs(shot, "many-sources.png", "screenshot-25-windows.png");

    for (auto window = windows.begin(); window != windows.end(); ++window) {
        SCOPED_TRACE(window->name);
        EXPECT_GE(window->x, 0);
        EXPECT_GE(window->y, 0);
        EXPECT_LE(window->x + window->width, fScreenWidth);
        EXPECT_LE(window->y + window->height, fScreenHeight);
        for (auto above = window + 1; above != windows.end(); ++above) {
            EXPECT_FALSE(Contains(*above, *window)) << "wholly under " << above->name;
            EXPECT_FALSE(Overlap(*above, CaptionStrip(*window)))
                << "caption strip covered by " << above->name;
        }
        const DrawnCaption caption = ReadCaption(shot, *window);
        EXPECT_TRUE(caption.Readable())
            << "band " << caption.bandWidth << " px, " << caption.darkPixels << " dark pixels over "
            << caption.textSpan << " px";
    }
    if (HasFailure())
        ADD_FAILURE() << "the windows, bottom to top:\n" << Layout(windows);
}

} // namespace
