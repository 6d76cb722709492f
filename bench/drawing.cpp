// The drawing that every window pulse does: traces stroked into an 8-bit
// bitmap, the bitmap copied into a 32-bit picture, and labels drawn.
#include <Bitmap.h>
#include <Polygon.h>
#include <View.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Gives one point per pixel column, with x from 1 to `points`. The sine is shifted to 0..1 and
// scaled by height - 2, so y stays between 1 and height - 1: a height of 93 gives 1 to 92, inside
// the 93.5 high bitmap.
BPolygon Trace(int32 points, float height)
{
    std::vector<BPoint> buffer;
    for (int32 i = 0; i < points; i++)
        buffer.emplace_back(float(i + 1), 1 + (height - 2) * (0.5f + 0.5f * std::sin(i / 9.0f)));
    return BPolygon(buffer.data(), points);
}

void TraceIntoCmap8(benchmark::State& state)
{
    BBitmap bitmap(BRect(0, 0, 292, 93.5f), B_CMAP8, true);
    auto* view = new BView(bitmap.Bounds(), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    bitmap.AddChild(view);
    BPolygon trace = Trace(291, 93);
    // Taken once around the loop, so that locking is not part of the time per iteration.
    bitmap.Lock();
    for (auto _ : state) {
        // Each iteration strokes the same trace twice, in opaque white and then in a colour with
        // alpha 127. The false leaves the polygon open, with no line from the last point back to
        // the first.
        view->SetHighColor(255, 255, 255);
        view->StrokePolygon(&trace, false);
        view->SetHighColor(2, 130, 128, 127);
        view->StrokePolygon(&trace, false);
    }
    bitmap.Unlock();
}
BENCHMARK(TraceIntoCmap8);

void CopyCmap8IntoRgb32(benchmark::State& state)
{
    BBitmap source(BRect(0, 0, 292, 93.5f), B_CMAP8);
    BBitmap target(BRect(0, 0, 300, 200), B_RGB32, true);
    auto* view = new BView(target.Bounds(), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    target.AddChild(view);
    for (auto _ : state)
        view->DrawBitmap(&source, BPoint(1, 1));
}
BENCHMARK(CopyCmap8IntoRgb32);

void DrawLabel(benchmark::State& state)
{
    BBitmap target(BRect(0, 0, 80, 14), B_RGB32, true);
    auto* view = new BView(target.Bounds(), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    target.AddChild(view);
    for (auto _ : state)
        view->DrawString("0.1|0.98", BPoint(0, 11));
}
BENCHMARK(DrawLabel);

} // namespace

BENCHMARK_MAIN();
