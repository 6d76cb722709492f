// GraphView: the probe set of one statistics window. Its children are the
// window's Probe rows, one per name of a float field seen in the window's
// 'stat' messages, in the order the probes were created. The window grows
// to hold the rows up to a height limit; past it the rows scroll with the
// wheel, and "+N more" stands where rows are hidden, above or below. At most
// MaxProbes rows are probes: past them one last row counts the names
// refused, whose values are dropped.
#ifndef ZENTREL_GRAPH_VIEW_H
#define ZENTREL_GRAPH_VIEW_H

#include "RememberedWindow.h"
#include "ViewState.h"

#include <View.h>

#include <string>
#include <unordered_map>
#include <vector>

class BBitmap;
class BMessage;
class BStringView;
class Probe;
class RefusedNames;
class SampleTimes;

class GraphView : public BView {
public:
    GraphView(BRect frame, const char* name);
    ~GraphView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Turns every float field of a 'stat' message into samples of the probe
    // of that name, creating the probe (and growing the window) if needed.
    void StatMessageReceived(BMessage* message, BView* view);

    // The two passes of the redraw cycle over the offscreen bitmap: erase
    // every probe's previous trace (taking the bitmap's lock), then draw the
    // new traces and the frame (releasing the lock).
    void UndrawProbes(BBitmap* bitmap, BView* view);
    void DrawProbes(BBitmap* bitmap, BView* view);
    // Whether some probe's trace no longer shows its series or its mode.
    bool AnyTraceStale();

    // The black frame around the bitmap view's bounds.
    static void StrokeFrame(BView* view);
    int64 TotalSamples();
    // Freezes or thaws every row's value and range.
    void SetFrozen(bool frozen);
    // What the probes not off hold, for a trace `points` columns wide.
    ViewState::History History(int32 points);
    // Marks the probes whose sources have gone silent quiet, at `now` (ms);
    // when the next would, or 0 when every probe is quiet. `allQuiet`: every
    // probe with samples is.
    int64 UpdateQuiet(int64 now, bool* allQuiet);

    // The probe that is child `index`, or null (the rows come first, then
    // the two "+N more" labels).
    Probe* ProbeAt(int32 index);

    // The tallest the window may be; it shrinks or grows to it at once.
    void SetHeightLimit(float limit);
    // The window's height with every row shown; for a window without rows
    // the height it has.
    float FullHeight() const;
    // The row under a point of the probe set (none: the pointer left the
    // rows): its trace is drawn on top and bold, the others dimmed.
    void HighlightRowAt(const BPoint* where);
    Probe* Highlighted() const { return highlighted; }
    // How the traces are scaled: each to its own range, all to the range of
    // the window's samples, or to that range widened to take in zero.
    enum class Scale { Own, Window, FromZero };
    void SetScale(Scale scale);
    Scale TraceScale() const { return scale; }
    // The values at the bottom and the top of a shared scale; false when
    // each trace has its own or there is no sample.
    bool SharedRange(double* low, double* high) const;
    // Takes back what is remembered of the window (before its first probe):
    // its Scale choice, and the modes its probes take as they are made.
    void Restore(const RememberedWindow& remembered);
    // The first row shown; 0 when nothing is scrolled.
    int32 FirstShownRow() const { return first_row; }

    static constexpr int32 kDefaultMaxProbes = 512;
    // Set before the first window opens, by the command line.
    static int32 MaxProbes;

private:
    Probe* ProbeNamed(const char* name);
    Probe* AddProbe(const char* name);
    void AddValues(Probe* probe, BMessage* message, const char* field, const SampleTimes& times);
    // Counts the name in the last row; true when that row is new.
    bool Refuse(const char* name);
    BRect NextRowFrame() const;
    void FitRows(const BView* last);
    void SizeWindow();
    // Puts the rows shown in their places and the others out of sight.
    void PlaceRows();
    void ScrollRows(float rows);
    BStringView* MoreLabel(BStringView** label, int32 hidden);

    // The height the probe set was built with; the window is sized from it
    // however far the probe set has grown to hold its rows.
    const float built_height;
    float height_limit;
    int32 row_count = 0; // the probes, and the row of refused names once there
    int32 probe_count = 0;
    std::vector<BView*> row_views; // by row
    // The rows PlaceRows put in sight last, and how many rows there were.
    int32 placed_first = 0;
    int32 placed_shown = 0;
    int32 placed_rows = 0;
    RefusedNames* refused = nullptr;
    int32 first_row = 0;
    Probe* highlighted = nullptr;
    Scale scale = Scale::Own;
    BStringView* more_above = nullptr; // "+N more", made when first needed
    BStringView* more_below = nullptr;
    // The last probe of each name, so that a message with many fields does
    // not scan every row for each of them.
    std::unordered_map<std::string, Probe*> probes_by_name;
    // The modes remembered for probes by name, taken when they are made.
    std::unordered_map<std::string, uint32> remembered_modes;
    // One field's values while they are appended.
    std::vector<float> run;
};

#endif
