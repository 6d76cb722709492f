// The viewer's own costs: one redraw cycle of a statistics window for
// several probe counts, series lengths and display modes; appending samples;
// the memory a stored sample takes.
#include "GraphView.h"
#include "MessageCodes.h"
#include "Probe.h"
#include "StatView.h"
#include "TimeTrace.h"
#include "ZentrelWin.h"

#include <Bitmap.h>
#include <Message.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A hidden statistics window whose probes hold `samples` rising samples
// each, so that every mode draws a line of the same shape at every length.
class Scene {
public:
    Scene(int32 probes, int32 samples, uint32 mode)
    {
        ZentrelWin::WinPos = BPoint(0, 0);
        window = new ZentrelWin(BRect(100, 100, 400, 300), "bench");
        window->Lock();
        BMessage names(STAT_MSG);
        for (int32 p = 0; p < probes; p++)
            names.AddFloat(("probe" + std::to_string(p)).c_str(), 0);
        window->MessageReceived(&names);
        stat = dynamic_cast<StatView*>(window->FindView("theView"));
        BView* graph = window->FindView("graph_view");
        BMessage command(mode);
        for (int32 p = 0; p < probes; p++) {
            auto* probe = dynamic_cast<Probe*>(graph->ChildAt(p));
            for (int32 i = 1; i < samples; i++)
                probe->AddValue(float(i));
            probe->MessageReceived(&command);
        }
    }
    ~Scene() { window->Quit(); }

    StatView* stat;

private:
    ZentrelWin* window;
};

const std::pair<uint32, const char*> kModes[] = {
    {MODE_SCROLL, "scroll"}, {MODE_ALL, "all"}, {MODE_AVERAGE, "average"}, {MODE_OFF, "off"}};

void RedrawCycle(benchmark::State& state)
{
    const auto [mode, modeName] = kModes[state.range(2)];
    state.SetLabel(modeName);
    Scene scene(int32(state.range(0)), int32(state.range(1)), mode);
    scene.stat->Pulse(); // the first cycle also sums the history once
    // Pulses with nothing new do nothing: an update over the trace area
    // before each makes it run the whole cycle.
    const BRect traceArea(1, 1, 2, 2);
    for (auto _ : state) {
        scene.stat->Draw(traceArea);
        scene.stat->Pulse();
    }
    state.counters["probes"] = double(state.range(0));
    state.counters["samples"] = double(state.range(1));
}
BENCHMARK(RedrawCycle)
    ->ArgNames({"probes", "samples", "mode"})
    ->ArgsProduct({{1, 8, 32}, {1000, 1000000, 10000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Append(benchmark::State& state)
{
    const int32 samples = int32(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Probe::ProbeFrame = BRect(0, 0, 291, 20);
        const size_t before = HeapInUse();
        auto* probe = new Probe("append", 16);
        state.ResumeTiming();
        for (int32 i = 0; i < samples; i++)
            probe->AddValue(float(i));
        state.PauseTiming();
        // What the series holds once an average trace has been drawn too.
        {
            BBitmap graph(BRect(0, 0, 292, 93.5), B_CMAP8, true, true);
            auto* view = new BView(graph.Bounds(), "graph", 0, B_WILL_DRAW);
            graph.AddChild(view);
            BMessage average(MODE_AVERAGE);
            probe->MessageReceived(&average);
            graph.Lock();
            probe->DodrawOsci(view);
            graph.Unlock();
            bytes = double(HeapInUse() - before);
        }
        delete probe;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["bytes_per_sample"] = bytes / samples;
}
BENCHMARK(Append)->Arg(10000000)->Unit(benchmark::kMillisecond);

// Runs every pulse hook of a view tree, parents first, as the window's pulse does.
void PulseTree(BView* view)
{
    if ((view->Flags() & B_PULSE_NEEDED) != 0)
        view->Pulse();
    for (int32 c = 0; c < view->CountChildren(); c++)
        PulseTree(view->ChildAt(c));
}

// One whole pulse of a shown 3-probe window on the headless display: the
// probes' and the statistics view's pulses, the update pass they ask for and
// the present, with a new sample in every probe (fed) or none (at rest).
void WindowPulse(benchmark::State& state)
{
    const bool fed = state.range(0) != 0;
    state.SetLabel(fed ? "fed" : "at rest");
    setenv("KIT_DISPLAY", "headless", 1);
    ZentrelWin::WinPos = BPoint(0, 0);
    auto* window = new ZentrelWin(BRect(100, 100, 400, 300), "pulse");
    window->Lock();
    window->SetPulseRate(0); // the benchmark pulses, not the window's thread
    BMessage first(STAT_MSG);
    for (const char* name : {"user", "system", "idle"})
        first.AddFloat(name, 0);
    window->MessageReceived(&first);
    window->Show();
    BView* graph = window->FindView("graph_view");
    std::vector<Probe*> probes;
    for (int32 p = 0; p < graph->CountChildren(); p++)
        probes.push_back(dynamic_cast<Probe*>(graph->ChildAt(p)));
    window->Unlock();

    int32 i = 0;
    for (auto _ : state) {
        window->Lock();
        for (Probe* probe : probes) {
            if (fed)
                probe->AddValue(float(i % 50));
        }
        for (int32 c = 0; c < window->CountChildren(); c++)
            PulseTree(window->ChildAt(c));
        window->UpdateIfNeeded();
        window->Unlock();
        i++;
    }
    window->Lock();
    window->Quit();
}
BENCHMARK(WindowPulse)->ArgName("fed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One pulse of a 3-probe window in a time view zoomed to a quarter of a
// history of 1e7 samples a probe (100 Hz for 28 hours), drawn afresh.
void WindowPulseZoomed(benchmark::State& state)
{
    ZentrelWin::WinPos = BPoint(0, 0);
    auto* window = new ZentrelWin(BRect(100, 100, 400, 300), "zoomed");
    window->Lock();
    BMessage first(STAT_MSG);
    for (const char* name : {"user", "system", "idle"})
        first.AddFloat(name, 0);
    first.AddDouble("sample_time", 1766617200.0);
    window->MessageReceived(&first);
    BView* graph = window->FindView("graph_view");
    const int32 samples = int32(state.range(0));
    std::vector<float> run(10000);
    for (int32 p = 0; p < graph->CountChildren(); p++) {
        auto* probe = dynamic_cast<Probe*>(graph->ChildAt(p));
        for (int32 done = 1; done < samples; done += int32(run.size())) {
            for (size_t j = 0; j < run.size(); j++)
                run[j] = float((done + j) % 977) * float(p + 1);
            const int32 n = std::min(int32(run.size()), samples - done);
            probe->AddRun(run.data(), n, 1766617200000 + int64(done + n) * 10);
        }
    }
    auto* stat = dynamic_cast<StatView*>(window->FindView("theView"));
    stat->WheelTrace(0, 0, true, 150);   // a fixed view...
    stat->WheelTrace(0, 40, false, 150); // ...of the whole history...
    stat->WheelTrace(0, -2, false, 150); // ...zoomed in twice, around its middle
    for (auto _ : state)
        stat->WheelTrace(0, 0, true, 150); // a pan of nothing draws it all again
    state.counters["samples_per_probe"] = double(samples);
    state.counters["span_s"] =
        (stat->Columns().ColumnTime(stat->Columns().Columns()) - stat->Columns().ColumnTime(0)) /
        1000;
    window->Quit();
}
BENCHMARK(WindowPulseZoomed)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
