// Parsing the text exposition format: an exporter-like text of 20 000
// series (families with HELP and TYPE, two or three labels each), in MB/s
// and series/s. Goal: 200 MB/s for the parser. The second benchmark adds
// what each scrape does with the samples: roles, selection (decisions
// cached), names and rates.
#include "ExporterText.h"
#include "ExpositionParser.h"
#include "ScrapeReader.h"
#include "WindowBook.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tools;
using namespace tools::scrape;

namespace {

constexpr int kSeries = 20000;

class CountingSink : public ExpositionSink {
public:
    size_t samples = 0;
    double sum = 0;
    void OnType(std::string_view, MetricType) override {}
    void OnSample(const Sample& sample) override
    {
        samples++;
        sum += sample.value;
    }
    void OnMalformed(size_t, std::string_view, std::string_view) override {}
};

void BM_Parse(benchmark::State& state)
{
    const std::string text = ExporterText(kSeries);
    ExpositionParser parser;
    CountingSink sink;
    for (auto _ : state) {
        parser.Parse(text, sink);
        benchmark::DoNotOptimize(sink.sum);
    }
    if (sink.samples != size_t(kSeries) * state.iterations())
        state.SkipWithError("not every series parsed");
    state.SetBytesProcessed(int64_t(text.size()) * state.iterations());
    state.SetItemsProcessed(int64_t(kSeries) * state.iterations());
    state.counters["bytes_per_text"] = double(text.size());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// One family of 50 series selected by --match (arg 0), or every series
// (arg 1), into windows by instance.
void BM_Scrape(benchmark::State& state)
{
    const std::string text = ExporterText(kSeries);
    const bool everything = state.range(0) == 1;
    SeriesSelector selector(everything ? std::vector<std::string>{}
                                       : std::vector<std::string>{"node_subsystem7_bytes"},
                            {});
    ScrapeReader reader(selector, "instance");
    WindowBook book(kSeries, kSeries);
    std::vector<const Reading*> repeated;
    std::vector<std::string> notices;
    const std::string window = "host:9100";
    double now = 0;
    for (auto _ : state) {
        const ScrapeResult result = reader.Read(text, window);
        benchmark::DoNotOptimize(book.Apply(result.readings, now += 1, &repeated, &notices));
    }
    state.SetBytesProcessed(int64_t(text.size()) * state.iterations());
    state.SetItemsProcessed(int64_t(kSeries) * state.iterations());
}
BENCHMARK(BM_Scrape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
