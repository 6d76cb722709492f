#include "StatView.h"

#include "GraphView.h"
#include "MessageCodes.h"
#include "Probe.h"
#include "TraceArea.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

StatView::StatView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED)
{
    BRect r = frame;
    r.OffsetTo(0, 0);
    r.InsetBy(2.0, 2.0);

    bitmap_frame = r;
    const float middle = (r.bottom - r.top) * 0.5f;
    r.top = middle;
    bitmap_frame.bottom = middle;
    bitmap_frame.right = bitmap_frame.right + 1.0f;
    bitmap_frame.OffsetTo(0, 0);

    r.OffsetBy(0, 5.0);
    graph_view = new GraphView(r, "theGraphView");
    AddChild(graph_view);

    r.OffsetTo(0, 0);
    r.bottom = r.top + 20.0f;
    Probe::ProbeFrame = r;

    bitmap = new BBitmap(bitmap_frame, B_CMAP8, true, true);
    bitmap_view = new BView(bitmap_frame, "bitmap_graph_view", B_FOLLOW_NONE, B_WILL_DRAW);
    bitmap->AddChild(bitmap_view);

    // Start from the erasing colour, so that an erased trace leaves no mark.
    bitmap->Lock();
    bitmap_view->FillRect(bitmap_view->Bounds(), B_SOLID_LOW);
    bitmap->Unlock();
}

StatView::~StatView()
{
    delete bitmap;
}

// The trace area sits where Pulse copies the bitmap to.
TraceArea& StatView::Area()
{
    if (trace_area == nullptr) {
        trace_area =
            std::make_unique<TraceArea>(this, graph_view, bitmap_frame.OffsetByCopy(1.0f, 1.0f));
    }
    return *trace_area;
}

void StatView::MessageReceived(BMessage* message)
{
    if (!Area().MessageReceived(message))
        BView::MessageReceived(message);
}

void StatView::MouseDown(BPoint where)
{
    int32 buttons = 0;
    if (BMessage* current = Window()->CurrentMessage())
        current->FindInt32("buttons", &buttons);
    Area().MouseDown(where, uint32(buttons));
}

void StatView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
    Area().MouseMoved(where, transit);
}

void StatView::MouseUp(BPoint where)
{
    Area().MouseUp(where);
}

void StatView::AttachedToWindow()
{
    caption.SetText(Window()->Title());
}

void StatView::DetachedFromWindow()
{
    trace_area.reset();
}

void StatView::Draw(BRect updateRect)
{
    BView::Draw(updateRect);
    if (updateRect.Intersects(bitmap_frame.OffsetByCopy(1.0, 1.0)))
        copy_pending = true;
}

// A pulse after which the bitmap would be the same as on the screen does
// nothing; any other runs the whole cycle.
void StatView::Pulse()
{
    if (!copy_pending && !graph_view->AnyTraceStale())
        return;
    copy_pending = false;
    graph_view->UndrawProbes(bitmap, bitmap_view);
    graph_view->DrawProbes(bitmap, bitmap_view);
    DrawBitmap(bitmap, BPoint(1.0, 1.0));
    caption.Draw(this, bitmap_frame.OffsetByCopy(1.0f, 1.0f));
    if (trace_area != nullptr)
        trace_area->Refresh();
}

void StatView::FrameResized(float, float) {}

void StatView::SetViewColor(rgb_color color)
{
    BView::SetViewColor(color);
    graph_view->SetViewColor(color);
}

void StatView::SetHeightLimit(float limit)
{
    graph_view->SetHeightLimit(limit);
}

void StatView::PointerAt(const BPoint* where)
{
    if (where == nullptr) {
        graph_view->HighlightRowAt(nullptr);
        return;
    }
    const BPoint inRows = graph_view->ConvertFromScreen(*where + Window()->Frame().LeftTop());
    graph_view->HighlightRowAt(&inRows);
}

float StatView::FullHeight() const
{
    return graph_view->FullHeight();
}

void StatView::StatMessageReceived(BMessage* message)
{
    if (message->what == STAT_MSG)
        graph_view->StatMessageReceived(message, this);
}
