// StatView: the content view of a statistics window. Its upper part is the
// trace area, an offscreen bitmap into which every probe strokes its trace
// and which is copied to the screen on every pulse; its lower part is the
// probe set. The window's title stands at the top left of the trace area
// (Caption). The pointer over the trace area moves the window, shows the
// hover readout and opens the context menu (TraceArea).
#ifndef ZENTREL_STAT_VIEW_H
#define ZENTREL_STAT_VIEW_H

#include "Caption.h"
#include "ViewState.h"

#include <Rect.h>
#include <View.h>

#include <memory>
#include <string>

class BBitmap;
class BMessage;
class BMessageRunner;
class GraphView;
class TimeTrace;
class TraceArea;

class StatView : public BView {
public:
    StatView(BRect frame, const char* name);
    ~StatView() override;

    void Draw(BRect updateRect) override;
    void Pulse() override;
    void FrameResized(float width, float height) override;
    void SetViewColor(rgb_color color) override;
    void MessageReceived(BMessage* message) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;

    void StatMessageReceived(BMessage* message);
    // The tallest the window may be (its rows scroll past it).
    void SetHeightLimit(float limit);
    // The pointer is at `where` in the window (none: it left the window):
    // the row under it stands out.
    void PointerAt(const BPoint* where);
    // The window's height with every row shown.
    float FullHeight() const;

    // The gestures over the trace area: a click pauses or goes live again,
    // the wheel zooms (x at the pointer, in this view's coordinates) or,
    // shifted or sideways, pans.
    void ClickTrace();
    void BackToLive();
    void WheelTrace(float dx, float dy, bool shift, float x);
    const ViewState& View() const { return view_state; }
    // The columns of the time view shown now.
    TimeTrace Columns() const;
    // Marks the probes whose sources went silent quiet, and wakes the
    // window again when the next one would be (ViewerClock's time).
    void CheckQuiet();
    bool AllQuiet() const { return all_quiet; }
    GraphView* Probes() const { return graph_view; }
    // Where the caption lies, in this view's coordinates.
    BRect CaptionBand() const { return caption.Band(); }

private:
    friend class StatViewInspector; // tests read the bitmap

    TraceArea& Area();
    void Changed(ViewState::Kind was);
    bool UpdateCaption();
    void ClearBitmap();
    ViewState::History History() const;
    void DrawScale(BRect area);

    GraphView* graph_view;
    BRect bitmap_frame;
    BBitmap* bitmap;
    BView* bitmap_view;
    std::unique_ptr<TraceArea> trace_area; // from the first pointer event
    Caption caption;                       // the window's title
    // The trace area on the screen no longer shows the bitmap (nothing was
    // copied yet, or an update pass painted over it).
    bool copy_pending = true;

    ViewState view_state;
    bool view_changed = false; // the bitmap is to be drawn afresh
    int64 paused_total = 0;    // the samples there were at the pause
    int64 drawn_total = 0;     // the samples there were at the last time view
    std::string title;
    std::unique_ptr<BMessageRunner> quiet_timer;
    int64 quiet_due = 0; // when the quiet timer goes off; 0: it is not set
    bool all_quiet = false;
};

#endif
