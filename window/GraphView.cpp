#include "GraphView.h"

#include "MessageCodes.h"
#include "Probe.h"
#include "SampleTimes.h"
#include "ViewerClock.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <cstring>
#include <mutex>
#include <new>

namespace {

// Guards the class-wide next-row frame while a probe set sets it, builds a
// probe from it and reads it back, should probes ever be built on two
// threads at once.
std::mutex probe_frame_lock;

const float kRowHeight = 20;
const float kRowGap = 3;

} // namespace

GraphView::GraphView(BRect frame, const char*)
    : BView(frame, "graph_view", B_FOLLOW_NONE, B_WILL_DRAW), built_height(frame.Height())
{
}

GraphView::~GraphView() {}

void GraphView::MessageReceived(BMessage* message)
{
    BView::MessageReceived(message);
}

void GraphView::AttachedToWindow() {}

// The probes a message adds are all built before the window and the probe
// set grow, once, to hold them.
void GraphView::StatMessageReceived(BMessage* message, BView*)
{
    if (message->what != STAT_MSG)
        return;
    const char* field = nullptr;
    type_code type;
    Probe* added = nullptr;
    float nextRowTop = 0;
    const SampleTimes times(message, ViewerClock::Now());
    for (int32 i = 0; message->GetInfo(B_FLOAT_TYPE, i, &field, &type) == B_OK; i++) {
        Probe* probe = ProbeNamed(field);
        if (probe == nullptr)
            probe = added = AddProbe(field, &nextRowTop);
        AddValues(probe, message, field, times);
    }
    if (added != nullptr) {
        GrowWindow(nextRowTop);
        FitRows(added);
    }
}

// Every value of the field, in order, as one run. The values are copied
// out first: a flattened message keeps them unaligned.
void GraphView::AddValues(Probe* probe, BMessage* message, const char* field,
                          const SampleTimes& times)
{
    const void* data = nullptr;
    int32 count = 0;
    if (message->FindArray(field, B_FLOAT_TYPE, &data, &count) != B_OK || count < 1)
        return;
    try {
        run.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    std::memcpy(run.data(), data, size_t(count) * sizeof(float));
    times.AddRun(probe, run.data(), count);
}

// The last probe of that name in child order, or null.
Probe* GraphView::ProbeNamed(const char* name)
{
    auto found = probes_by_name.find(name);
    return found == probes_by_name.end() ? nullptr : found->second;
}

// Builds the probe; `nextRowTop` is where the row after it would go.
Probe* GraphView::AddProbe(const char* name, float* nextRowTop)
{
    std::lock_guard<std::mutex> guard(probe_frame_lock);
    Probe::ProbeFrame = NextRowFrame();
    Probe* probe = new Probe(name, 16);
    probe->SetViewColor(ViewColor());
    AddChild(probe);
    probes_by_name[name] = probe;
    *nextRowTop = Probe::ProbeFrame.top;
    return probe;
}

// Sizes the window from the height the probe set was built with and the
// place of the next row.
void GraphView::GrowWindow(float nextRowTop)
{
    BWindow* window = Window();
    if (window != nullptr)
        window->ResizeTo(window->Frame().Width(), built_height + nextRowTop + 10.0f);
}

// This probe set's next row: directly below its own last row, or its first
// row at the top, whatever other windows have done with the shared frame.
BRect GraphView::NextRowFrame()
{
    for (int32 c = CountChildren() - 1; c >= 0; c--) {
        if (Probe* last = ProbeAt(c))
            return last->Frame().OffsetByCopy(0, last->Frame().Height() + kRowGap);
    }
    return BRect(0, 0, Bounds().Width(), kRowHeight);
}

// Grows the probe set downward so that the newest row lies inside it.
void GraphView::FitRows(const Probe* last)
{
    const float bottom = last->Frame().bottom;
    if (bottom > Bounds().Height())
        ResizeTo(Bounds().Width(), bottom);
}

Probe* GraphView::ProbeAt(int32 index)
{
    return dynamic_cast<Probe*>(ChildAt(index));
}

bool GraphView::AnyTraceStale()
{
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c); probe != nullptr && probe->TraceStale())
            return true;
    }
    return false;
}

void GraphView::UndrawProbes(BBitmap* bitmap, BView* view)
{
    bitmap->Lock();
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c))
            probe->UndrawOsci(view);
    }
}

void GraphView::DrawProbes(BBitmap* bitmap, BView* view)
{
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c))
            probe->DodrawOsci(view);
    }
    BRect frame = view->Frame();
    frame.OffsetTo(0, 0);
    view->SetHighColor(rgb_color{0, 0, 0, 255});
    view->StrokeRect(frame, B_SOLID_HIGH);
    bitmap->Unlock();
}
