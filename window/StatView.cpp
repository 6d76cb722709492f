/*
 * Draws traces into an offscreen bitmap and copies it to the screen from Pulse, which first works
 * out whether anything would differ. Draw and the gestures do not paint by themselves: they set
 * copy_pending or view_changed, and the next Pulse, which a gesture calls directly, acts on these
 * flags and clears them. Pointer events and otherwise unclaimed messages go through a TraceArea
 * made on first use, which calls back into the gesture methods. Apart from the pulses, a one-shot
 * timer rechecks which probes have gone quiet, and its result reaches the screen through the
 * caption.
 */
#include "StatView.h"

#include "ClockText.h"
#include "GraphView.h"
#include "LabelText.h"
#include "Probe.h"
#include "TimeTrace.h"
#include "TraceArea.h"
#include "ViewerClock.h"

#include <Bitmap.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Window.h>

#include <cmath>

namespace {

const uint32 kQuietCheck = 'zqui';

} // namespace

StatView::StatView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED)
{
    BRect r = frame;
    r.OffsetTo(0, 0);
    r.InsetBy(2.0, 2.0);

    // The upper half becomes the bitmap, the lower half the rows. A frame 200 wide and 104 high is
    // inset to (2, 2, 198, 102), so middle is 50 and bitmap_frame ends as (0, 0, 197, 48).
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
    // ProbeFrame is shared by the whole class, so each new StatView overwrites it: as wide as the
    // rows' view and 20 high.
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
    // The bitmap owns bitmap_view and deletes it too; graph_view is a child of this view and goes
    // with it.
    delete bitmap;
}

// The trace area sits where Pulse copies the bitmap to.
TraceArea& StatView::Area()
{
    // Made late because TraceArea takes the owner's window in its constructor, and there is none
    // before this view is attached.
    if (trace_area == nullptr) {
        trace_area =
            std::make_unique<TraceArea>(this, graph_view, bitmap_frame.OffsetByCopy(1.0f, 1.0f));
    }
    return *trace_area;
}

void StatView::MessageReceived(BMessage* message)
{
    if (message->what == kQuietCheck) {
        // The timer fires once and is now spent. Clearing quiet_due keeps CheckQuiet from taking
        // an equal due time for a timer still running.
        quiet_due = 0;
        CheckQuiet();
        return;
    }
    if (!Area().MessageReceived(message))
        BView::MessageReceived(message);
}

void StatView::MouseDown(BPoint where)
{
    // Without a current message no button counts as pressed, so TraceArea opens no menu and starts
    // no drag.
    int32 buttons = 0;
    int32 clicks = 1;
    if (BMessage* current = Window()->CurrentMessage()) {
        current->FindInt32("buttons", &buttons);
        current->FindInt32("clicks", &clicks);
    }
    Area().MouseDown(where, uint32(buttons), clicks);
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
    title = Window()->Title();
    caption.SetText(title);
}

void StatView::DetachedFromWindow()
{
    // The area holds on to this window, so it must not outlive the attachment; a later pointer
    // event makes a new one.
    trace_area.reset();
}

void StatView::Draw(BRect updateRect)
{
    BView::Draw(updateRect);
    if (updateRect.Intersects(bitmap_frame.OffsetByCopy(1.0, 1.0)))
        copy_pending = true;
}

// A pulse after which the bitmap would be the same as on the screen does
// nothing; any other runs the cycle of what the window shows: live, the
// probes' traces; paused, the bitmap as it was; a time view, its columns.
void StatView::Pulse()
{
    // Called before the tests, not inside them, so that the caption is brought up to date even
    // when another reason to draw already holds.
    const bool captionChanged = UpdateCaption();
    const bool pending = copy_pending || view_changed || captionChanged;
    switch (view_state.Current()) {
    case ViewState::kLive:
        // Asked first: it also gives the probes a shared scale.
        if (!graph_view->AnyTraceStale() && !pending)
            return;
        if (view_changed)
            ClearBitmap();
        graph_view->UndrawProbes(bitmap, bitmap_view);
        graph_view->DrawProbes(bitmap, bitmap_view);
        break;
    case ViewState::kPaused:
        if (!pending)
            return;
        break;
    case ViewState::kFollowing:
    case ViewState::kFixed:
        // A following view is redrawn when samples have arrived; a fixed one ignores them and
        // waits for a gesture, an update or a new caption.
        if (!pending && (view_state.Paused() || graph_view->TotalSamples() == drawn_total))
            return;
        // A fixed view that only needs copying keeps its columns, as the bitmap still holds them.
        if (view_changed || !view_state.Paused()) {
            drawn_total = graph_view->TotalSamples();
            Columns().Draw(graph_view, bitmap);
        }
        break;
    }
    copy_pending = false;
    view_changed = false;
    DrawBitmap(bitmap, BPoint(1.0, 1.0));
    // Caption and scale go on the screen over the copied bitmap, never into it, so each copy wipes
    // the old text. The readout is refreshed last, to match the traces just drawn.
    caption.Draw(this, bitmap_frame.OffsetByCopy(1.0f, 1.0f));
    DrawScale(bitmap_frame.OffsetByCopy(1.0f, 1.0f));
    if (trace_area != nullptr)
        trace_area->Refresh();
}

// On a shared scale, its top and bottom values small at the trace area's
// left edge: the top one below the caption.
void StatView::DrawScale(BRect area)
{
    double low = 0;
    double high = 0;
    if (!graph_view->SharedRange(&low, &high))
        return;
    BFont normal;
    GetFont(&normal);
    BFont small(normal);
    small.SetSize(normal.Size() * 0.8f);
    SetFont(&small);
    font_height height;
    GetFontHeight(&height);
    // LabelText measures with this view's current font, so the small font has to be set first. A
    // label gets a quarter of the area's width.
    const LabelText fit(area.Width() / 4, [this](const char* text) { return StringWidth(text); });
    SetHighColor(64, 64, 64);
    const float left = area.left + 3;
    DrawString(fit.Value(high).c_str(),
               BPoint(left, caption.Band().bottom + 2 + std::ceil(height.ascent)));
    DrawString(fit.Value(low).c_str(), BPoint(left, area.bottom - 2 - std::ceil(height.descent)));
    // The next call derives its small size from the view's font, so without this the text would
    // shrink at each copy: 12, 9.6, 7.68.
    SetFont(&normal);
}

void StatView::FrameResized(float, float) {}

void StatView::ClearBitmap()
{
    bitmap->Lock();
    bitmap_view->FillRect(bitmap_view->Bounds(), B_SOLID_LOW);
    bitmap->Unlock();
}

ViewState::History StatView::History() const
{
    // The bitmap's width less one is also TimeTrace's column count, so the history is asked for as
    // many points as there are columns: 196 for a width of 197.
    return graph_view->History(int32(bitmap_frame.Width()) - 1);
}

TimeTrace StatView::Columns() const
{
    const ViewState::History history = History();
    return TimeTrace(bitmap_view, view_state.Begin(history), view_state.End(history));
}

void StatView::ClickTrace()
{
    const ViewState::Kind was = view_state.Current();
    view_state.Click(History());
    Changed(was);
}

void StatView::BackToLive()
{
    const ViewState::Kind was = view_state.Current();
    view_state.BackToLive();
    Changed(was);
}

void StatView::WheelTrace(float dx, float dy, bool shift, float x)
{
    const ViewState::Kind was = view_state.Current();
    const ViewState::History history = History();
    // Sideways movement wins over vertical. For the zoom, x becomes a fraction of the span: column
    // 0 lies at x = 2 in this view, so with a width of 197, x = 2 gives 0 and x = 197 gives 1. The
    // max avoids a division by zero.
    if (dx != 0 || shift)
        view_state.Pan(dx != 0 ? dx : dy, history);
    else if (dy != 0)
        view_state.Zoom(dy, (x - 2) / std::max(bitmap_frame.Width() - 2, 1.0f), history);
    Changed(was);
}

// After a gesture: the rows freeze or thaw with a pause, and the traces
// are drawn afresh at once.
void StatView::Changed(ViewState::Kind was)
{
    const bool paused = view_state.Paused();
    // Only a real switch between running and paused counts. Going from kPaused to kFixed keeps
    // paused_total, so the caption goes on counting from the first pause.
    if (paused != (was == ViewState::kPaused || was == ViewState::kFixed)) {
        graph_view->SetFrozen(paused);
        if (paused)
            paused_total = graph_view->TotalSamples();
    }
    view_changed = true;
    Pulse();
}

// The caption says what the window shows besides its live traces.
bool StatView::UpdateCaption()
{
    std::string text = title;
    // The count is of samples since the pause: 1000 then and 1040 now gives +40. The caption
    // therefore changes as samples arrive, and Pulse copies the bitmap again even though the
    // traces stand still.
    if (view_state.Paused()) {
        text +=
            " \u00b7 paused \u00b7 +" + std::to_string(graph_view->TotalSamples() - paused_total);
    } else if (view_state.Current() == ViewState::kFollowing) {
        const ViewState::History history = History();
        text += " \u00b7 last " +
                ClockText::Duration(int64(view_state.End(history) - view_state.Begin(history)));
    }
    if (all_quiet)
        text += " \u00b7 quiet";
    if (text == caption.Text())
        return false;
    caption.SetText(text);
    return true;
}

void StatView::CheckQuiet()
{
    const int64 now = ViewerClock::Now();
    const int64 next = graph_view->UpdateQuiet(now, &all_quiet);
    // The due time has not moved, so the running timer is left alone.
    if (next == quiet_due)
        return;
    quiet_timer.reset();
    quiet_due = next;
    if (next == 0)
        return;
    BMessage check(kQuietCheck);
    // The difference is in milliseconds and the runner takes microseconds: 250 becomes 250000. The
    // count of 1 makes it fire once; CheckQuiet sets the next one.
    quiet_timer =
        std::make_unique<BMessageRunner>(BMessenger(this), &check, bigtime_t(next - now) * 1000, 1);
}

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
    // `where` is relative to the window, so the window's corner is added to reach screen
    // coordinates: (10, 80) in a window at (100, 50) is (110, 130).
    const BPoint inRows = graph_view->ConvertFromScreen(*where + Window()->Frame().LeftTop());
    graph_view->HighlightRowAt(&inRows);
}

float StatView::FullHeight() const
{
    return graph_view->FullHeight();
}

// Only 'stat' messages come here: the window's MessageReceived routes them.
void StatView::StatMessageReceived(BMessage* message)
{
    graph_view->StatMessageReceived(message, this);
    // While a timer is set its own check will do, so a stream of messages does not cause a check
    // for each one.
    if (quiet_due == 0)
        CheckQuiet();
}
