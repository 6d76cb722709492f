#include "GraphView.h"

#include "MessageCodes.h"
#include "Probe.h"
#include "RefusedNames.h"
#include "SampleTimes.h"
#include "ViewerClock.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <StringView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>

namespace {

// Guards the class-wide next-row frame while a probe set sets it, builds a
// probe from it and reads it back, should probes ever be built on two
// threads at once.
std::mutex probe_frame_lock;

const float kRowHeight = 20;
// The least silence after which a probe is quiet, in ms.
const int64 kQuietAfter = 5000;
const float kRowGap = 3;
const float kRowStep = kRowHeight + kRowGap;
// A "+N more" label's text, from the top of the slot it stands in.
const float kLabelTop = 3;
const float kLabelBottom = kRowHeight - kLabelTop;
// Where rows out of sight wait: above the probe set, where nothing shows.
const float kOutOfSight = -1e4f;

} // namespace

int32 GraphView::MaxProbes = GraphView::kDefaultMaxProbes;

GraphView::GraphView(BRect frame, const char*)
    : BView(frame, "graph_view", B_FOLLOW_NONE, B_WILL_DRAW), built_height(frame.Height()),
      height_limit(std::numeric_limits<float>::infinity())
{
}

GraphView::~GraphView() {}

void GraphView::MessageReceived(BMessage* message)
{
    float rows = 0;
    if (message->what == B_MOUSE_WHEEL_CHANGED &&
        message->FindFloat("be:wheel_delta_y", &rows) == B_OK) {
        ScrollRows(rows);
        return;
    }
    BView::MessageReceived(message);
}

void GraphView::AttachedToWindow() {}

// The probes a message adds are all built before the window and the probe
// set grow, once, to hold them.
void GraphView::StatMessageReceived(BMessage* message, BView*)
{
    const char* field = nullptr;
    type_code type;
    const BView* added = nullptr;
    const SampleTimes times(message, ViewerClock::Now());
    for (int32 i = 0; message->GetInfo(B_FLOAT_TYPE, i, &field, &type) == B_OK; i++) {
        Probe* probe = ProbeNamed(field);
        if (probe == nullptr && probe_count >= MaxProbes) {
            if (Refuse(field))
                added = refused;
            continue;
        }
        if (probe == nullptr) {
            probe = AddProbe(field);
            added = probe;
        }
        AddValues(probe, message, field, times);
    }
    if (added != nullptr) {
        FitRows(added);
        SizeWindow();
    }
}

bool GraphView::Refuse(const char* name)
{
    const bool first = refused == nullptr;
    if (first) {
        refused = new RefusedNames(NextRowFrame());
        AddChild(refused, more_above);
        row_views.push_back(refused);
        row_count++;
    }
    refused->Refuse(name);
    return first;
}

// Every value of the field, in order, as one run. Values that a message
// keeps unaligned are copied out first.
void GraphView::AddValues(Probe* probe, BMessage* message, const char* field,
                          const SampleTimes& times)
{
    const void* data = nullptr;
    int32 count = 0;
    if (message->FindArray(field, B_FLOAT_TYPE, &data, &count) != B_OK || count < 1)
        return;
    if (reinterpret_cast<uintptr_t>(data) % alignof(float) == 0) {
        times.AddRun(probe, static_cast<const float*>(data), count);
        return;
    }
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

Probe* GraphView::AddProbe(const char* name)
{
    std::lock_guard<std::mutex> guard(probe_frame_lock);
    Probe::ProbeFrame = NextRowFrame();
    Probe* probe = new Probe(name, 16);
    probe->SetViewColor(ViewColor());
    AddChild(probe, more_above); // the labels stay after the rows
    row_views.push_back(probe);
    row_count++;
    probe_count++;
    probes_by_name[name] = probe;
    if (auto remembered = remembered_modes.find(name); remembered != remembered_modes.end())
        probe->SetMode(remembered->second);
    return probe;
}

float GraphView::FullHeight() const
{
    if (row_count == 0 && Window() != nullptr)
        return Window()->Frame().Height();
    return built_height + float(row_count) * kRowStep + 10.0f;
}

void GraphView::SetHeightLimit(float limit)
{
    if (limit == height_limit)
        return;
    height_limit = limit;
    SizeWindow();
}

// The window holds every row, or as many as its height limit lets it; one
// without rows keeps the size it was built with.
void GraphView::SizeWindow()
{
    BWindow* window = Window();
    if (window != nullptr && row_count > 0)
        window->ResizeTo(window->Frame().Width(), std::min(FullHeight(), height_limit));
    PlaceRows();
}

// The rows from first_row on, in the slots the window's height leaves;
// a slot at the top or the bottom says how many rows are hidden there.
void GraphView::PlaceRows()
{
    const float height = Window() != nullptr ? Window()->Frame().Height() : FullHeight();
    const float extent = height - built_height - 10.0f; // the rows' room
    const int32 slots = std::max<int32>(1, int32(std::floor(extent / kRowStep + 1e-3f)));
    // The last rows fill the slots below the label above them.
    first_row = std::clamp<int32>(first_row, 0,
                                  std::max<int32>(0, row_count - std::max<int32>(1, slots - 1)));
    if (row_count <= slots)
        first_row = 0;
    const bool labelAbove = first_row > 0 && slots >= 2;
    int32 room = slots - (labelAbove ? 1 : 0);
    // A last slot has none to spare: the label goes under its row when the
    // window has the room for it there.
    const bool labelUnder = room == 1 && extent + 1e-3f >= kRowStep * float(slots) + kLabelBottom;
    const bool labelBelow = row_count - first_row > room && (room >= 2 || labelUnder);
    room -= labelBelow && !labelUnder ? 1 : 0;
    const int32 rows = std::min(room, row_count - first_row);

    const int32 firstSlot = labelAbove ? 1 : 0;
    if (labelAbove)
        MoreLabel(&more_above, first_row)->MoveTo(20, kLabelTop);
    else if (more_above != nullptr)
        more_above->MoveTo(0, kOutOfSight);
    // Only the rows that were in sight, those in sight now and the new ones
    // move: a message that adds a row costs the same beside any number.
    const auto place = [&](int32 row) {
        const bool inSight = row >= first_row && row < first_row + rows;
        row_views[size_t(row)]->MoveTo(0, inSight ? kRowStep * float(firstSlot + row - first_row)
                                                  : kOutOfSight);
    };
    for (int32 row = placed_first; row < placed_first + placed_shown; row++)
        place(row);
    for (int32 row = first_row; row < first_row + rows; row++)
        place(row);
    for (int32 row = placed_rows; row < row_count; row++)
        place(row);
    placed_first = first_row;
    placed_shown = rows;
    placed_rows = row_count;
    if (labelBelow)
        MoreLabel(&more_below, row_count - first_row - rows)
            ->MoveTo(20, kRowStep * float(firstSlot + rows) + kLabelTop);
    else if (more_below != nullptr)
        more_below->MoveTo(0, kOutOfSight);
}

// The label that says `hidden` rows are out of sight; both labels are made
// when the first is needed.
BStringView* GraphView::MoreLabel(BStringView** label, int32 hidden)
{
    if (more_above == nullptr) {
        for (auto [made, name] :
             {std::pair{&more_above, "MoreAbove"}, {&more_below, "MoreBelow"}}) {
            *made = new BStringView(BRect(20, kLabelTop, 200, kLabelBottom), name, "",
                                    B_FOLLOW_NONE, B_WILL_DRAW);
            (*made)->MoveTo(20, kOutOfSight);
            AddChild(*made);
        }
    }
    (*label)->SetText(("+" + std::to_string(hidden) + " more").c_str());
    return *label;
}

void GraphView::ScrollRows(float rows)
{
    if (rows == 0)
        return;
    const int32 by =
        rows > 0 ? std::max(1, int32(std::lround(rows))) : std::min(-1, int32(std::lround(rows)));
    const int32 was = first_row;
    first_row = std::max<int32>(0, first_row + by);
    PlaceRows();
    if (first_row != was)
        Invalidate();
}

// This probe set's next row, below all of its rows as they stand unscrolled,
// whatever other windows have done with the shared frame.
BRect GraphView::NextRowFrame() const
{
    return BRect(0, 0, Bounds().Width(), kRowHeight).OffsetByCopy(0, kRowStep * float(row_count));
}

// Grows the probe set downward so that the newest row lies inside it.
void GraphView::FitRows(const BView* last)
{
    const float bottom = last->Frame().bottom;
    if (bottom > Bounds().Height())
        ResizeTo(Bounds().Width(), bottom);
}

Probe* GraphView::ProbeAt(int32 index)
{
    return dynamic_cast<Probe*>(ChildAt(index));
}

void GraphView::UndrawProbes(BBitmap* bitmap, BView* view)
{
    bitmap->Lock();
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c))
            probe->UndrawOsci(view);
    }
}

void GraphView::SetScale(Scale chosen)
{
    scale = chosen;
}

void GraphView::Restore(const RememberedWindow& remembered)
{
    if (remembered.scale >= 0 && remembered.scale <= int32(Scale::FromZero))
        SetScale(Scale(remembered.scale));
    remembered_modes.insert(remembered.modes.begin(), remembered.modes.end());
}

bool GraphView::SharedRange(double* low, double* high) const
{
    if (scale == Scale::Own)
        return false;
    bool any = false;
    for (int32 c = 0; c < CountChildren(); c++) {
        const Probe* probe = dynamic_cast<const Probe*>(ChildAt(c));
        if (probe == nullptr || probe->CountSamples() == 0)
            continue;
        const double min = probe->Samples().Min();
        const double max = probe->Samples().Max();
        *low = any ? std::min(*low, min) : min;
        *high = any ? std::max(*high, max) : max;
        any = true;
    }
    if (any && scale == Scale::FromZero) {
        *low = std::min(*low, 0.0);
        *high = std::max(*high, 0.0);
    }
    return any && *low < *high;
}

bool GraphView::AnyTraceStale()
{
    double low = 0;
    double high = 0;
    if (!SharedRange(&low, &high))
        low = high = 0;
    bool stale = false;
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c)) {
            probe->SetSharedScale(low, high);
            stale = stale || probe->TraceStale();
        }
    }
    return stale;
}

void GraphView::DrawProbes(BBitmap* bitmap, BView* view)
{
    for (int32 c = 0; c < CountChildren(); c++) {
        Probe* probe = ProbeAt(c);
        if (probe != nullptr && probe != highlighted)
            probe->DodrawOsci(view);
    }
    if (highlighted != nullptr)
        highlighted->DodrawOsci(view); // on top of the others
    StrokeFrame(view);
    bitmap->Unlock();
}

void GraphView::StrokeFrame(BView* view)
{
    BRect frame = view->Frame();
    frame.OffsetTo(0, 0);
    view->SetHighColor(rgb_color{0, 0, 0, 255});
    view->StrokeRect(frame, B_SOLID_HIGH);
}

int64 GraphView::TotalSamples()
{
    int64 total = 0;
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c))
            total += probe->CountSamples();
    }
    return total;
}

void GraphView::SetFrozen(bool frozen)
{
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c))
            probe->SetFrozen(frozen);
    }
}

// The history of the shown probes: its ends, the span of one sample per
// column where samples lie densest, and what the live traces cover (a
// scrolling probe its last `points` samples, the others all).
ViewState::History GraphView::History(int32 points)
{
    ViewState::History history;
    bool any = false;
    double densest = 0;
    for (int32 c = 0; c < CountChildren(); c++) {
        Probe* probe = ProbeAt(c);
        if (probe == nullptr || probe->CountSamples() == 0 || probe->Mode() == MODE_OFF)
            continue;
        const TimeCodec& times = probe->Samples().Times();
        const double oldest = double(times.At(0));
        const double newest = double(times.Last());
        const int32 count = probe->CountSamples();
        const double shownFrom =
            probe->Mode() == MODE_SCROLL ? double(times.At(std::max(count - points, 0))) : oldest;
        const double spacing = (newest - oldest) / std::max(count - 1, 1);
        history.oldest = any ? std::min(history.oldest, oldest) : oldest;
        history.newest = any ? std::max(history.newest, newest) : newest;
        history.live = std::max(any ? history.live : 0.0, newest + 1 - shownFrom);
        densest = any ? std::min(densest, spacing) : spacing;
        any = true;
    }
    history.finest = std::max(1.0, densest) * std::max(points, 1);
    history.live = std::max(history.live, history.finest);
    return history;
}

// A probe is quiet once nothing came for max(5 x its usual interval, 5 s).
int64 GraphView::UpdateQuiet(int64 now, bool* allQuiet)
{
    int64 next = 0;
    bool any = false;
    for (int32 c = 0; c < CountChildren(); c++) {
        Probe* probe = ProbeAt(c);
        if (probe == nullptr || probe->CountSamples() == 0)
            continue;
        const Series& series = probe->Samples();
        const int64 quietAt =
            series.LastArrival() + std::max<int64>(5 * series.UsualInterval(), kQuietAfter);
        if (now >= quietAt) {
            if (!probe->Quiet())
                probe->SetQuiet(true);
        } else if (next == 0 || quietAt < next) {
            next = quietAt;
        }
        any = true;
    }
    *allQuiet = any && next == 0;
    return next;
}

void GraphView::HighlightRowAt(const BPoint* where)
{
    // Only the rows in sight can be under the pointer: a move costs the
    // same beside any number of rows.
    Probe* under = nullptr;
    for (int32 row = placed_first; where != nullptr && row < placed_first + placed_shown; row++) {
        Probe* probe = dynamic_cast<Probe*>(row_views[size_t(row)]);
        if (probe != nullptr && probe->Frame().Contains(*where))
            under = probe;
    }
    if (under == highlighted)
        return;
    highlighted = under;
    for (int32 c = 0; c < CountChildren(); c++) {
        if (Probe* probe = ProbeAt(c)) {
            probe->SetEmphasis(under == nullptr ? Probe::Emphasis::Plain
                               : probe == under ? Probe::Emphasis::Bold
                                                : Probe::Emphasis::Dimmed);
        }
    }
    // An update pass wakes the window's pulses, which draw the traces again.
    Invalidate(BRect(0, 0, 0, 0));
}
