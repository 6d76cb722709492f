// What the probe row's labels cost now that they fit their width and the
// value label follows every sample: label texts measured in the kit's font,
// and a row's Draw after a new sample.
#include "probe/LabelText.h"
#include "probe/Probe.h"

#include <StringView.h>

#include <benchmark/benchmark.h>

namespace {

// The range label of a row (66 pixels) showing minimum|maximum: a range
// that fits as it is, one that must be shortened, one that never fits.
void Range(benchmark::State& state, double minimum, double maximum)
{
    BStringView view(BRect(0, 0, 65, 14), "RangeView", "", B_FOLLOW_NONE, B_WILL_DRAW);
    const LabelText label(66, [&view](const char* text) { return view.StringWidth(text); });
    for (auto _ : state)
        benchmark::DoNotOptimize(label.Range(minimum, maximum));
}
BENCHMARK_CAPTURE(Range, ThatFits, 5, 7);
BENCHMARK_CAPTURE(Range, Shortened, 1678.93, 2060.44);
BENCHMARK_CAPTURE(Range, ThatNeverFits, 3.4e38, -3.4e38);

// One row's Draw after one new sample: the value label is set again.
void RowDrawAfterASample(benchmark::State& state)
{
    Probe::ProbeFrame = BRect(0, 0, 291, 20);
    Probe probe("p", 16);
    float sample = 0;
    for (auto _ : state) {
        state.PauseTiming();
        probe.AddValue(sample = sample + 1.25f);
        state.ResumeTiming();
        probe.Draw(BRect());
    }
}
BENCHMARK(RowDrawAfterASample);

// A Draw with nothing new: no label changes.
void RowDrawAtRest(benchmark::State& state)
{
    Probe::ProbeFrame = BRect(0, 0, 291, 20);
    Probe probe("p", 16);
    probe.AddValue(1);
    probe.Draw(BRect());
    for (auto _ : state)
        probe.Draw(BRect());
}
BENCHMARK(RowDrawAtRest);

} // namespace

BENCHMARK_MAIN();
