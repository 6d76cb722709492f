#include "TraceArea.h"

#include "ClockText.h"
#include "CsvTable.h"
#include "GraphView.h"
#include "HoverReadout.h"
#include "MessageCodes.h"
#include "Probe.h"
#include "SavedFile.h"
#include "SettingChange.h"
#include "StatView.h"
#include "TerminalText.h"
#include "TimeTrace.h"
#include "ViewerClock.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageRunner.h>
#include <PopUpMenu.h>
#include <View.h>
#include <WindowPicture.h>

#include <cstdio>

namespace {

const bigtime_t kRestTime = 300000;

enum : uint32 {
    kRestedMessage = 'zrst', // from the timer: the pointer has rested
    kSaveCsv = 'zcsv',
    kSavePng = 'zpng',
    kClose = 'zcls',
    kPause = 'zpau', // pause, or resume
    kBackToLive = 'zliv',
    kScaleOwn = 'zsc0', // the window's Scale choices, in GraphView::Scale's order
    kScaleWindow = 'zsc1',
    kScaleFromZero = 'zsc2',
};

} // namespace

TraceArea::TraceArea(StatView* owner, GraphView* probes, BRect area)
    : stat_view(owner), graph_view(probes), trace_frame(area), drag(owner->Window())
{
}

TraceArea::~TraceArea()
{
    timer.reset();
    if (HoverReadout* readout = LockedReadout())
        readout->Quit();
}

// The readout, locked, while it lives: when the application ends, it may
// have been quit before its owner.
HoverReadout* TraceArea::LockedReadout()
{
    if (readout_window == nullptr || !readout_messenger.LockTarget())
        return nullptr;
    return readout_window;
}

void TraceArea::MouseDown(BPoint where, uint32 buttons, int32 clicks)
{
    HideReadout();
    clicking = false;
    if (!trace_frame.Contains(where))
        return;
    if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
        OpenMenu(where);
    } else if ((buttons & B_PRIMARY_MOUSE_BUTTON) != 0) {
        drag.Begin(stat_view->ConvertToScreen(where));
        if (clicks >= 2)
            stat_view->BackToLive(); // whatever its first click did
        else
            clicking = !stat_view->CaptionBand().Contains(where);
    }
}

void TraceArea::MouseMoved(BPoint where, uint32 transit)
{
    if (drag.IsActive()) {
        // A window that is dragged leaves its column; the window is locked
        // on its own thread here, so it hears this at once.
        if (drag.Track() && stat_view->Window() != nullptr) {
            BMessage leave(COLUMN_LEAVE);
            stat_view->Window()->MessageReceived(&leave);
        }
        return;
    }
    pointer = where;
    inside = transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW && trace_frame.Contains(where);
    if (!inside) {
        HideReadout();
        if (timer != nullptr)
            timer->SetCount(0);
        return;
    }
    if (showing)
        ShowReadout();
    else
        RestartTimer();
}

void TraceArea::MouseUp(BPoint)
{
    const bool clicked = clicking && drag.IsActive() && !drag.HasMoved();
    const bool moved = drag.IsActive() && drag.HasMoved();
    clicking = false;
    drag.End();
    if (clicked)
        stat_view->ClickTrace();
    if (moved && stat_view->Window() != nullptr)
        SettingChange::Moved(stat_view->Window(), stat_view->Window()->Frame().LeftTop());
}

void TraceArea::Wheel(BMessage* message)
{
    BPoint where;
    float dx = 0, dy = 0;
    int32 modifiers = 0;
    if (message->FindPoint("where", &where) != B_OK || !trace_frame.Contains(where))
        return;
    message->FindFloat("be:wheel_delta_x", &dx);
    message->FindFloat("be:wheel_delta_y", &dy);
    message->FindInt32("modifiers", &modifiers);
    HideReadout();
    stat_view->WheelTrace(dx, dy, (modifiers & B_SHIFT_KEY) != 0, where.x);
}

void TraceArea::Refresh()
{
    if (showing)
        ShowReadout();
}

void TraceArea::RestartTimer()
{
    if (timer == nullptr) {
        BMessage rested(kRestedMessage);
        timer = std::make_unique<BMessageRunner>(BMessenger(stat_view), &rested, kRestTime, 1);
    } else {
        timer->SetCount(1);
    }
}

// The readout: the window's id with the time under the pointer and its age,
// then every probe whose trace is shown, with what its trace shows in the
// pointer's column: the sample, or in a time view the min..max.
void TraceArea::ShowReadout()
{
    int64 time = -1;
    std::vector<ReadoutView::Line> lines =
        stat_view->View().TimeView() ? TimeLines(&time) : LiveLines(&time);
    std::string title = stat_view->Window()->Title();
    if (time >= 0) {
        title += " \u00b7 " + ClockText::OfDay(time) + " \u00b7 " +
                 ClockText::Duration(ViewerClock::Now() - time) + " ago";
    }
    if (readout_window == nullptr) {
        readout_window = new HoverReadout();
        readout_messenger = BMessenger(readout_window);
    }
    HoverReadout* readout = LockedReadout();
    if (readout == nullptr)
        return;
    readout->ShowAt(stat_view->ConvertToScreen(pointer), title, std::move(lines));
    readout->Unlock();
    showing = true;
}

// A probe's readout line: its name, what its trace shows, and how long it
// has been quiet.
ReadoutView::Line TraceArea::ProbeLine(const Probe& probe, const char* shown)
{
    std::string text = std::string(probe.Name()) + ": " + shown;
    if (probe.Quiet()) {
        text += " \u00b7 quiet for " +
                ClockText::Duration(ViewerClock::Now() - probe.Samples().LastArrival());
    }
    return {probe.Color(), std::move(text)};
}

// Each shown probe's sample in the pointer's column; `time`: the newest of
// those samples' times.
std::vector<ReadoutView::Line> TraceArea::LiveLines(int64* time)
{
    const int32 points = int32(trace_frame.Width()) - 1;
    const int32 point = int32(pointer.x - trace_frame.left) - 1;
    std::vector<ReadoutView::Line> lines;
    for (int32 c = 0; c < graph_view->CountChildren(); c++) {
        const Probe* probe = graph_view->ProbeAt(c);
        float value;
        if (probe == nullptr || !probe->ShownValue(point, points, &value))
            continue;
        char text[64];
        snprintf(text, sizeof text, "%.5g", double(value));
        lines.push_back(ProbeLine(*probe, text));
        *time = std::max(*time, probe->Samples().Times().At(probe->ShownIndex(point, points)));
    }
    return lines;
}

// Each shown probe's min..max in the pointer's column; `time`: the column's.
std::vector<ReadoutView::Line> TraceArea::TimeLines(int64* time)
{
    const TimeTrace columns = stat_view->Columns();
    const int32 column = columns.ColumnAt(pointer.x - trace_frame.left);
    *time = int64(columns.ColumnTime(column));
    std::vector<ReadoutView::Line> lines;
    for (int32 c = 0; c < graph_view->CountChildren(); c++) {
        const Probe* probe = graph_view->ProbeAt(c);
        float low, high;
        if (probe == nullptr || !columns.ColumnRange(*probe, column, &low, &high))
            continue;
        char text[96];
        if (low == high)
            snprintf(text, sizeof text, "%.5g", double(low));
        else
            snprintf(text, sizeof text, "%.5g..%.5g", double(low), double(high));
        lines.push_back(ProbeLine(*probe, text));
    }
    return lines;
}

void TraceArea::HideReadout()
{
    HoverReadout* readout = showing ? LockedReadout() : nullptr;
    showing = false;
    if (readout == nullptr)
        return;
    readout->Hide();
    readout->Unlock();
}

// The menu goes its own way: its choice comes back to the owner as a message
// (see MessageReceived), so that the window is never held up while it is open.
void TraceArea::OpenMenu(BPoint where)
{
    BPopUpMenu menu("trace", false, false);
    menu.AddItem(new BMenuItem("Save data as CSV", new BMessage(kSaveCsv)));
    menu.AddItem(new BMenuItem("Save picture as PNG", new BMessage(kSavePng)));
    menu.AddSeparatorItem();
    menu.AddItem(new BMenuItem("Close window", new BMessage(kClose)));
    menu.AddSeparatorItem();
    menu.AddItem(
        new BMenuItem(stat_view->View().Paused() ? "Resume" : "Pause", new BMessage(kPause)));
    menu.AddItem(new BMenuItem("Back to live", new BMessage(kBackToLive)));
    menu.AddSeparatorItem();
    // The choices of scale, under a heading that cannot be chosen.
    auto* heading = new BMenuItem("Scale", nullptr);
    heading->SetEnabled(false);
    menu.AddItem(heading);
    const char* const labels[] = {"Each trace its own", "One scale for the window",
                                  "One scale from zero"};
    for (int32 i = 0; i < 3; i++) {
        auto* item = new BMenuItem(labels[i], new BMessage(kScaleOwn + uint32(i)));
        item->SetMarked(int32(graph_view->TraceScale()) == i);
        menu.AddItem(item);
    }
    menu.SetTargetForItems(stat_view);
    menu.Go(stat_view->ConvertToScreen(where), true, false, true);
}

bool TraceArea::MessageReceived(BMessage* message)
{
    BWindow* window = stat_view->Window();
    switch (message->what) {
    case kRestedMessage:
        if (inside && !drag.IsActive())
            ShowReadout();
        return true;
    case kSaveCsv:
        Save("csv", CsvTable::FromProbes(graph_view), "data");
        return true;
    case kSavePng:
        Save("png", BWindowPicture(window).Png(), "picture");
        return true;
    case kClose:
        window->PostMessage(B_QUIT_REQUESTED);
        return true;
    case kPause:
        stat_view->ClickTrace();
        return true;
    case kBackToLive:
        stat_view->BackToLive();
        return true;
    case B_MOUSE_WHEEL_CHANGED:
        Wheel(message);
        return true;
    case kScaleOwn:
    case kScaleWindow:
    case kScaleFromZero:
        graph_view->SetScale(GraphView::Scale(message->what - kScaleOwn));
        SettingChange::Scaled(window, int32(message->what - kScaleOwn));
        return true;
    default:
        return false;
    }
}

void TraceArea::Save(const char* extension, const std::string& content, const char* what)
{
    std::string error;
    const std::string path =
        content.empty() ? std::string()
                        : SavedFile::Save(stat_view->Window()->Title(), extension, content, &error);
    if (path.empty()) {
        fprintf(stderr, "zentrel: the %s of \"%s\" was not saved: %s\n", what,
                TerminalText(stat_view->Window()->Title()).c_str(),
                content.empty() ? "nothing to write" : error.c_str());
        return;
    }
    printf("%s\n", path.c_str());
    fflush(stdout);
}
