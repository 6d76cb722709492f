// Read access to the viewer's private state, for tests only.
#ifndef ZENTREL_TEST_PRIVATE_STATE_H
#define ZENTREL_TEST_PRIVATE_STATE_H

#include "Probe.h"
#include "StatView.h"
#include "ZentrelApp.h"
#include "ZentrelWin.h"

#include <Bitmap.h>
#include <Polygon.h>

#include <vector>

// Holds a reference, not a copy: the probe must outlive the inspector, and each call reads its
// state at that moment.
class ProbeInspector {
public:
    explicit ProbeInspector(const Probe& probe) : p(probe) {}
    int32 Count() const { return p.series.Count(); }
    int32 Capacity() const { return p.series.Capacity(); }
    float Min() const { return p.series.Min(); }
    float Max() const { return p.series.Max(); }
    bool RangeChanged() const { return p.series.RangeChanged(); }
    uint32 Mode() const { return p.mode; }
    float Value(int32 i) const { return p.series.Sample(i); }
    int64 Time(int32 i) const { return p.series.Times().At(i); } // ms since the epoch
    const BPolygon* Trace() const { return p.trace; }
    // Copies the points, so the result stays valid when the trace changes later. A missing trace
    // and one without points both give an empty vector.
    std::vector<BPoint> TracePoints() const
    {
        if (p.trace == nullptr || p.trace->CountPoints() == 0)
            return {};
        return std::vector<BPoint>(p.trace->Points(), p.trace->Points() + p.trace->CountPoints());
    }

private:
    const Probe& p;
};

// The bitmap and its view are handed out as the view's own pointers, not const although the view
// is: a test that draws through them changes what it inspects.
class StatViewInspector {
public:
    explicit StatViewInspector(const StatView& view) : v(view) {}
    BBitmap* Bitmap() const { return v.bitmap; }
    BView* BitmapView() const { return v.bitmap_view; }
    BRect BitmapFrame() const { return v.bitmap_frame; }
    const Caption& TheCaption() const { return v.caption; }

private:
    const StatView& v;
};

// The application changes its windows on its own thread, so keep it locked while using this and
// the windows it returns, as AppFixture::Eventually does. Indexes run from 0 to CountWindows() -
// 1.
class ZentrelAppInspector {
public:
    explicit ZentrelAppInspector(const ZentrelApp& app) : a(app) {}
    int32 CountWindows() const { return a.windows.CountItems(); }
    ZentrelWin* WindowAt(int32 i) const { return a.windows.ItemAt(i); }

private:
    const ZentrelApp& a;
};

#endif
