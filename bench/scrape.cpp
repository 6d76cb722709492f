// A whole scrape, as zentrel-scrape makes it every interval: an HTTP fetch
// of an exporter-like text from a server in this process (20 000 and
// 200 000 series), the reading of every series, the window's book and the
// 'stat' messages built (not sent). Counters: allocations per scrape on the
// scraping thread and the process's peak resident size. Beside it, when
// /usr/bin/prometheus is installed, that server's CPU per scrape of the same
// target (every second; the time of an iteration is its CPU over one
// interval, from /proc).
#include "ExporterText.h"
#include "HttpFetcher.h"
#include "ProcessUse.h"
#include "ScrapeTarget.h"
#include "SeriesSelector.h"
#include "TargetUrl.h"

#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "TinyHttpServer.h"

#include <Message.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tools;
using namespace tools::scrape;

namespace {

std::atomic<long> sAllocations{0};
thread_local bool tCounting = false;

} // namespace

void* operator new(size_t size)
{
    if (tCounting)
        sAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace {

// An exporter of `series` series that counts the requests it answered.
struct Exporter {
    explicit Exporter(int series)
        : server([this,
                  respond = TinyHttpServer::Respond(200, ExporterText(series),
                                                    "Content-Type: text/plain; version=0.0.4\r\n")](
                     int socket, const std::string& path, const std::atomic<bool>& stopping) {
              requests++;
              respond(socket, path, stopping);
          })
    {
    }
    std::atomic<long> requests{0};
    TinyHttpServer server;
};

double PeakResidentMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_WholeScrape(benchmark::State& state)
{
    Exporter exporter(int(state.range(0)));
    std::string error;
    const std::optional<TargetUrl> url = TargetUrl::Parse(exporter.server.Url(), &error);
    SeriesSelector selector({}, {});
    ScrapeTarget target(*url, url->hostPort, selector, "", 64, 32);
    HttpFetcher fetcher({url->url}, FetchLimits{10000, size_t(256) << 20});
    const std::atomic<bool> stop{false};
    std::vector<std::string> notices;
    double now = 0;
    auto scrape = [&] {
        fetcher.FetchAll(stop);
        for (const StatGroup& update : target.Take(fetcher.Outcome(0), now += 1, &notices)) {
            BMessage message = update.Message();
            benchmark::DoNotOptimize(message);
        }
    };
    scrape(); // the first scrape learns every series
    sAllocations = 0;
    tCounting = true;
    for (auto _ : state)
        scrape();
    tCounting = false;
    if (!fetcher.Outcome(0).error.empty())
        state.SkipWithError(fetcher.Outcome(0).error.c_str());
    state.counters["allocations_per_scrape"] = double(sAllocations) / double(state.iterations());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    state.SetItemsProcessed(state.range(0) * int64_t(state.iterations()));
}
BENCHMARK(BM_WholeScrape)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_PrometheusScrape(benchmark::State& state)
{
    const char* program = "/usr/bin/prometheus";
    if (access(program, X_OK) != 0) {
        state.SkipWithError("prometheus is not installed");
        return;
    }
    Exporter exporter(int(state.range(0)));
    TemporaryDirectory directory("zentrel-bench-prometheus");
    const std::string config = directory.Path() + "/prometheus.yml";
    std::ofstream(config) << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                          << "scrape_configs:\n  - job_name: bench\n    static_configs:\n"
                          << "      - targets: ['127.0.0.1:" << exporter.server.Port() << "']\n";
    ChildProcess prometheus;
    const std::string listen = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    if (!prometheus.Start(program,
                          {"--config.file=" + config, "--storage.tsdb.path=" + directory.Path(),
                           "--web.listen-address=" + listen, "--log.level=error"},
                          {}, directory.Path() + "/log")) {
        state.SkipWithError("prometheus did not start");
        return;
    }
    auto awaitRequest = [&](long count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (exporter.requests < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return exporter.requests >= count;
    };
    // Past the first scrapes, which create the series.
    long next = 3;
    if (!awaitRequest(next)) {
        state.SkipWithError("prometheus did not scrape");
        return;
    }
    for (auto _ : state) {
        const double before = CpuSeconds(prometheus.Pid());
        awaitRequest(++next);
        state.SetIterationTime(CpuSeconds(prometheus.Pid()) - before);
    }
    state.counters["rss_MiB"] = double(ResidentKilobytes(prometheus.Pid())) / 1024.0;
    prometheus.Stop();
}
BENCHMARK(BM_PrometheusScrape)
    ->Arg(20000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
