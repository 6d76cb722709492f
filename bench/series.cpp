// What a probe's series costs: the bytes its samples' times take, stored
// compressed, for one-sample runs arriving at 100 Hz with a jitter and for
// 1000-sample runs.
#include "Series.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const int32 kSamples = 1000000;

// Runs of `runLength` samples, one every `period` ms, each arriving up to
// `jitter` ms early or late, on the millisecond clock the viewer keeps. The
// period is 30 ppm long, as a sender's clock may be, so that the arrivals
// drift across the millisecond's edges.
void TimeBytes(benchmark::State& state, int32 runLength, double period, double jitter)
{
    std::vector<float> run(size_t(runLength), 1.0f);
    double bytes = 0;
    for (auto _ : state) {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> late(-jitter, jitter);
        Series series(16);
        const double drifting = period * (1 + 30e-6);
        for (int32 i = 0; i < kSamples / runLength; i++) {
            const double arrival = 1.7e12 + drifting * i + late(random);
            series.AddRun(run.data(), runLength, int64(std::floor(arrival)));
        }
        bytes = double(series.Times().Bytes());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["time_bytes_per_sample"] = bytes / kSamples;
}

BENCHMARK_CAPTURE(TimeBytes, steady_100Hz, 1, 10.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeBytes, jitter_300us, 1, 10.0, 0.3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeBytes, jitter_1ms, 1, 10.0, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeBytes, runs_of_1000_every_10s, 1000, 10000.0, 1.0)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
