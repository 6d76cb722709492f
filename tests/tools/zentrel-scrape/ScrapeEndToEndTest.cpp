// zentrel-scrape against a real node exporter and a real Prometheus server,
// started here on 127.0.0.1 and free ports, and against targets that fail;
// what it shows is read from a viewer that runs inside the test.
#include "AppFixture.h"
#include "ChildProcess.h"
#include "HttpFetcher.h"
#include "ReadFile.h"
#include "ScrapeRun.h"
#include "TinyHttpServer.h"

#include <View.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace tools;
using namespace tools::scrape;

namespace {

const char* const kExporter = "/usr/bin/prometheus-node-exporter";
const char* const kPrometheus = "/usr/bin/prometheus";
// Prometheus needs a while to start and to scrape for the first time.
constexpr std::chrono::seconds kPrometheusPatience{90};

using Probes = std::map<std::string, std::vector<float>>;

class ScrapeEndToEnd : public AppFixture {
protected:
    void SetUp() override
    {
        if (access(kExporter, X_OK) != 0)
            GTEST_SKIP() << kExporter << " is not installed (./dev installs it)";
        AppFixture::SetUp();
        exporterPort = FreeLoopbackPort();
        exporterUrl = "http://127.0.0.1:" + std::to_string(exporterPort) + "/metrics";
        ASSERT_TRUE(exporter.Start(
            kExporter,
            {"--collector.disable-defaults", "--collector.loadavg", "--collector.meminfo",
             "--collector.cpu", "--web.listen-address=127.0.0.1:" + std::to_string(exporterPort)},
            {}, folder + "/exporter.log"));
        ASSERT_TRUE(WaitFor([&] { return Fetch(exporterUrl).error.empty(); }))
            << ReadFile(folder + "/exporter.log");
    }

    static FetchOutcome Fetch(const std::string& url)
    {
        HttpFetcher fetcher({url}, FetchLimits{2000, size_t(64) << 20});
        const std::atomic<bool> stop{false};
        fetcher.FetchAll(stop);
        return fetcher.Outcome(0);
    }

    // The value of the series `name` (without labels) at the exporter now.
    float ExporterValue(const std::string& name) const
    {
        const std::string body = "\n" + Fetch(exporterUrl).body;
        const size_t line = body.find("\n" + name + " ");
        EXPECT_NE(line, std::string::npos) << name;
        return line == std::string::npos
                   ? NAN
                   : std::strtof(body.c_str() + line + name.size() + 2, nullptr);
    }

    // The samples of every probe of window `id`; empty while there is none.
    Probes ProbesOf(const std::string& id)
    {
        Probes probes;
        app->Lock();
        ZentrelAppInspector in(*app);
        for (int32 i = 0; i < in.CountWindows(); i++) {
            ZentrelWin* window = in.WindowAt(i);
            if (window->Title() != id || !window->Lock())
                continue;
            BView* graph = window->FindView("graph_view");
            for (int32 row = 0; graph != nullptr && row < graph->CountChildren(); row++) {
                const auto* probe = dynamic_cast<const Probe*>(graph->ChildAt(row));
                if (probe == nullptr)
                    continue;
                const ProbeInspector samples(*probe);
                std::vector<float>& values = probes[probe->Name()];
                for (int32 n = 0; n < samples.Count(); n++)
                    values.push_back(samples.Value(n));
            }
            window->Unlock();
        }
        app->Unlock();
        return probes;
    }

    // Waits until window `id` has probes named `names`, each with at least
    // `samples` samples.
    bool Shows(const std::string& id, const std::vector<std::string>& names, size_t samples,
               std::chrono::milliseconds patience = kPatience)
    {
        return WaitFor(
            [&] {
                const Probes probes = ProbesOf(id);
                for (const std::string& name : names) {
                    const auto found = probes.find(name);
                    if (found == probes.end() || found->second.size() < samples)
                        return false;
                }
                return probes.size() == names.size();
            },
            patience);
    }

    // Waits until the newest sample of probe `name` in window `id` is what
    // the exporter says for `series` (the load changes every few seconds).
    bool ShowsExporterValue(const std::string& id, const std::string& name,
                            const std::string& series)
    {
        return WaitFor([&] {
            const Probes probes = ProbesOf(id);
            const auto found = probes.find(name);
            return found != probes.end() && !found->second.empty() &&
                   found->second.back() == ExporterValue(series);
        });
    }

    std::string WindowOf(int port) const { return "127.0.0.1:" + std::to_string(port); }

    TemporaryDirectory work{"zentrel-scrape-e2e"};
    const std::string folder = work.Path();
    int exporterPort = 0;
    std::string exporterUrl;
    ChildProcess exporter;
};

TEST_F(ScrapeEndToEnd, ANodeExporterBecomesAWindowWithGaugesAndRates)
{
    const std::string idle = "node_cpu_seconds_total{cpu=0,mode=idle}";
    ScrapeRun run(folder, {"--no-start", "--interval", "500", exporterUrl, "--match",
                           "node_load1|node_memory_MemAvailable_bytes", "--match",
                           "node_cpu_seconds_total\\{cpu=\"0\",mode=\"idle\"\\}"});
    const std::string id = WindowOf(exporterPort);
    ASSERT_TRUE(Shows(id, {"up", "node_load1", "node_memory_MemAvailable_bytes", idle}, 3))
        << run.Log();
    EXPECT_TRUE(ShowsExporterValue(id, "node_load1", "node_load1"));
    const Probes probes = ProbesOf(id);
    EXPECT_GT(probes.at("node_memory_MemAvailable_bytes").back(), 0);
    EXPECT_EQ(probes.at("up").back(), 1);
    // Seconds idle per second: a rate, never the counter itself.
    for (const float rate : probes.at(idle)) {
        EXPECT_GE(rate, 0);
        EXPECT_LE(rate, 1.5);
    }
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    // Every line parsed (a slow round on a loaded machine may still time out).
    EXPECT_EQ(run.Log().find("skipped"), std::string::npos) << run.Log();
}

// A target given as Prometheus writes it, with the defaults: the node's
// metrics and up, none of the exporter's own go_*, process_* or promhttp_*.
TEST_F(ScrapeEndToEnd, DefaultsShowTheNodesMetricsAndUpWithoutTheExportersInternals)
{
    const std::string id = WindowOf(exporterPort);
    ScrapeRun run(folder, {"--no-start", "--interval", "500ms", id});
    ASSERT_TRUE(WaitFor([&] {
        const Probes probes = ProbesOf(id);
        return probes.count("up") != 0 && probes.size() > 1;
    })) << run.Log();
    for (const auto& [name, samples] : ProbesOf(id))
        EXPECT_TRUE(name == "up" || name.rfind("node_", 0) == 0) << name;
    EXPECT_EQ(ProbesOf(id).at("up").front(), 1);
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
}

// --match sees a series as its probe shows it; --list prints one scrape's
// series under their probe names; a pattern that matches nothing is said
// once, with the rule.
TEST_F(ScrapeEndToEnd, MatchesAreListedAsProbesShowThemAndOneThatMatchesNothingIsSaid)
{
    const std::string target = WindowOf(exporterPort);
    const std::string listed = folder + "/listed";
    EXPECT_EQ(
        ChildProcess::Run("/bin/sh",
                          {"-c", std::string("'") + ZENTREL_SCRAPE_PROGRAM + "' --list " + target +
                                     " --match 'node_load1' --match "
                                     "'node_cpu_seconds_total\\{cpu=0,mode=idle\\}' > " +
                                     listed},
                          {"KIT_RUNTIME_DIR=" + folder}),
        0);
    EXPECT_EQ(ReadFile(listed), "node_cpu_seconds_total{cpu=0,mode=idle}\nnode_load1\n");

    ScrapeRun run(folder, {"--no-start", "--interval", "200ms", target, "--match", "node_load",
                           "--match", "node_load1"});
    const std::string note = "zentrel-scrape: --match 'node_load' matches none of the series; a "
                             "pattern must match a whole name or name{label=value,...}, e.g. "
                             "--match 'node_load.*'\n";
    EXPECT_TRUE(Shows(target, {"up", "node_load1"}, 3)) << run.Log();
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    EXPECT_EQ(run.Log(), note);
}

TEST_F(ScrapeEndToEnd, TargetsThatFailAreSurvivedAndKeepTheirWindows)
{
    TinyHttpServer failing(TinyHttpServer::Respond(500, "broken\n"));
    TinyHttpServer silent(TinyHttpServer::Silent());
    TinyHttpServer huge(TinyHttpServer::Endless(size_t(100) << 20));
    const RefusingPort refuses;
    const int refusing = refuses.Port();
    const std::vector<std::string> bad = {"http://127.0.0.1:" + std::to_string(refusing) + "/m",
                                          failing.Url(), silent.Url(), huge.Url()};
    ScrapeRun run(folder, {"--no-start", "--interval", "500", "--match", "node_load1", bad[0],
                           bad[1], bad[2], bad[3], exporterUrl});
    for (const std::string& url : bad)
        EXPECT_TRUE(run.Says("zentrel-scrape: " + url + " is down: ")) << run.Log();
    // Rounds go on for the exporter, in its window, while the others fail.
    EXPECT_TRUE(Shows(WindowOf(exporterPort), {"up", "node_load1"}, 4));
    // Each failing target's window says so: its up is 0.
    for (const int port : {refusing, failing.Port(), silent.Port(), huge.Port()})
        EXPECT_TRUE(WaitFor([&] {
            const Probes probes = ProbesOf(WindowOf(port));
            return probes.size() == 1 && probes.count("up") != 0 &&
                   probes.at("up") == std::vector<float>(probes.at("up").size(), 0.0f) &&
                   !probes.at("up").empty();
        })) << port;
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    const std::string log = run.Log();
    EXPECT_NE(log.find(failing.Url() + " is down: HTTP status 500"), std::string::npos) << log;
    // Said once each, as they never came back.
    for (const std::string& url : bad) {
        const size_t first = log.find(url + " is down: ");
        EXPECT_EQ(log.find(url + " is down: ", first + 1), std::string::npos) << log;
        EXPECT_EQ(log.find(url + " is back"), std::string::npos) << log;
    }
}

TEST_F(ScrapeEndToEnd, APrometheusServerShowsOneWindowPerInstanceThroughFederation)
{
    if (access(kPrometheus, X_OK) != 0)
        GTEST_SKIP() << kPrometheus << " is not installed (./dev installs it)";
    const int port = FreeLoopbackPort();
    std::ofstream(folder + "/prometheus.yml")
        << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
           "scrape_configs:\n  - job_name: node\n    static_configs:\n"
           "      - targets: ['127.0.0.1:"
        << exporterPort << "']\n";
    ChildProcess prometheus;
    ASSERT_TRUE(prometheus.Start(kPrometheus,
                                 {"--config.file=" + folder + "/prometheus.yml",
                                  "--storage.tsdb.path=" + folder + "/data",
                                  "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                                 {}, folder + "/prometheus.log"));
    const std::string federate =
        "http://127.0.0.1:" + std::to_string(port) + "/federate?match[]={job=\"node\"}";
    ASSERT_TRUE(
        WaitFor([&] { return Fetch(federate).body.find("\nnode_load1{") != std::string::npos; },
                kPrometheusPatience))
        << ReadFile(folder + "/prometheus.log");

    const std::string idle = "node_cpu_seconds_total{cpu=0,job=node,mode=idle}";
    ScrapeRun run(folder,
                  {"--no-start", federate, "--window-by", "instance", "--match", "node_load1",
                   "--match", "node_cpu_seconds_total\\{cpu=\"0\",.*mode=\"idle\"\\}"});
    const std::string id = WindowOf(exporterPort);
    ASSERT_TRUE(Shows(id, {"node_load1{job=node}", idle}, 3)) << run.Log();
    EXPECT_TRUE(ShowsExporterValue(id, "node_load1{job=node}", "node_load1"));
    const Probes probes = ProbesOf(id);
    for (const float rate : probes.at(idle)) {
        EXPECT_GE(rate, 0);
        EXPECT_LE(rate, 1.5);
    }
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    // Every line parsed (a slow round on a loaded machine may still time out).
    EXPECT_EQ(run.Log().find("skipped"), std::string::npos) << run.Log();
    EXPECT_EQ(prometheus.Stop(), 0);
}

} // namespace

namespace {

// A target whose label values change with every scrape opens no more
// windows than its cap, and says so once a scrape.
class ScrapeCaps : public AppFixture {
protected:
    TemporaryDirectory work{"zentrel-scrape-caps"};
    const std::string folder = work.Path();
};

TEST_F(ScrapeCaps, ChangingLabelValuesOpenAtMostTheTargetsWindows)
{
    std::atomic<int> scrapes{0};
    TinyHttpServer changing([&](int socket, const std::string&, const std::atomic<bool>&) {
        const int scrape = scrapes++;
        std::string body = "# TYPE load gauge\n";
        for (int i = 0; i < 5; i++)
            body += "load{instance=\"i" + std::to_string(scrape * 5 + i) + "\"} 1\n";
        TinyHttpServer::SendAll(
            socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
    });
    ScrapeRun run(folder, {"--no-start", "--interval", "50ms", "--window-by", "instance",
                           "--max-windows-per-target", "12", changing.Url()});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitFor([&] { return scrapes >= 8; }));
    EXPECT_TRUE(
        run.Says("5 more windows left out, past --max-windows-per-target 12 (one of them \"i"))
        << run.Log();
    EXPECT_EQ(run.Stop(), 128 + SIGTERM);
    // The twelve, and the target's own window with its probe up.
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 13; }));
    app->Lock();
    ZentrelAppInspector in(*app);
    std::vector<std::string> titles;
    for (int32 i = 0; i < in.CountWindows(); i++)
        titles.push_back(in.WindowAt(i)->Title());
    app->Unlock();
    std::vector<std::string> expected{"127.0.0.1:" + std::to_string(changing.Port())};
    for (int i = 0; i < 12; i++)
        expected.push_back("i" + std::to_string(i));
    std::sort(titles.begin(), titles.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(titles, expected);
}

} // namespace
