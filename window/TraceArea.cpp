#include "TraceArea.h"

#include "ClockText.h"
#include "CsvTable.h"
#include "GraphView.h"
#include "HoverReadout.h"
#include "MessageCodes.h"
#include "Probe.h"
#include "SavedFile.h"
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
    : fOwner(owner), fProbes(probes), fArea(area), fDrag(owner->Window())
{
}

TraceArea::~TraceArea()
{
    fTimer.reset();
    if (HoverReadout* readout = LockedReadout())
        readout->Quit();
}

// The readout, locked, while it lives: when the application ends, it may
// have been quit before its owner.
HoverReadout* TraceArea::LockedReadout()
{
    if (fReadout == nullptr || !fReadoutMessenger.LockTarget())
        return nullptr;
    return fReadout;
}

void TraceArea::MouseDown(BPoint where, uint32 buttons, int32 clicks)
{
    HideReadout();
    fClicking = false;
    if (!fArea.Contains(where))
        return;
    if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
        OpenMenu(where);
    } else if ((buttons & B_PRIMARY_MOUSE_BUTTON) != 0) {
        fDrag.Begin(fOwner->ConvertToScreen(where));
        if (clicks >= 2)
            fOwner->BackToLive(); // whatever its first click did
        else
            fClicking = !fOwner->CaptionBand().Contains(where);
    }
}

void TraceArea::MouseMoved(BPoint where, uint32 transit)
{
    if (fDrag.IsActive()) {
        // A window that is dragged leaves its column; the window is locked
        // on its own thread here, so it hears this at once.
        if (fDrag.Track() && fOwner->Window() != nullptr) {
            BMessage leave(COLUMN_LEAVE);
            fOwner->Window()->MessageReceived(&leave);
        }
        return;
    }
    fPointer = where;
    fInside = transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW && fArea.Contains(where);
    if (!fInside) {
        HideReadout();
        if (fTimer != nullptr)
            fTimer->SetCount(0);
        return;
    }
    if (fShowing)
        ShowReadout();
    else
        RestartTimer();
}

void TraceArea::MouseUp(BPoint)
{
    const bool clicked = fClicking && fDrag.IsActive() && !fDrag.HasMoved();
    fClicking = false;
    fDrag.End();
    if (clicked)
        fOwner->ClickTrace();
}

void TraceArea::Wheel(BMessage* message)
{
    BPoint where;
    float dx = 0, dy = 0;
    int32 modifiers = 0;
    if (message->FindPoint("where", &where) != B_OK || !fArea.Contains(where))
        return;
    message->FindFloat("be:wheel_delta_x", &dx);
    message->FindFloat("be:wheel_delta_y", &dy);
    message->FindInt32("modifiers", &modifiers);
    HideReadout();
    fOwner->WheelTrace(dx, dy, (modifiers & B_SHIFT_KEY) != 0, where.x);
}

void TraceArea::Refresh()
{
    if (fShowing)
        ShowReadout();
}

void TraceArea::RestartTimer()
{
    if (fTimer == nullptr) {
        BMessage rested(kRestedMessage);
        fTimer = std::make_unique<BMessageRunner>(BMessenger(fOwner), &rested, kRestTime, 1);
    } else {
        fTimer->SetCount(1);
    }
}

// The readout: the window's id with the time under the pointer and its age,
// then every probe whose trace is shown, with what its trace shows in the
// pointer's column: the sample, or in a time view the min..max.
void TraceArea::ShowReadout()
{
    int64 time = -1;
    std::vector<ReadoutView::Line> lines =
        fOwner->View().TimeView() ? TimeLines(&time) : LiveLines(&time);
    std::string title = fOwner->Window()->Title();
    if (time >= 0) {
        title += " \u00b7 " + ClockText::OfDay(time) + " \u00b7 " +
                 ClockText::Duration(ViewerClock::Now() - time) + " ago";
    }
    if (fReadout == nullptr) {
        fReadout = new HoverReadout();
        fReadoutMessenger = BMessenger(fReadout);
    }
    HoverReadout* readout = LockedReadout();
    if (readout == nullptr)
        return;
    readout->ShowAt(fOwner->ConvertToScreen(fPointer), title, std::move(lines));
    readout->Unlock();
    fShowing = true;
}

std::string TraceArea::QuietText(const Probe& probe)
{
    if (!probe.Quiet())
        return "";
    return " \u00b7 quiet for " +
           ClockText::Duration(ViewerClock::Now() - probe.Samples().LastArrival());
}

// Each shown probe's sample in the pointer's column; `time`: the newest of
// those samples' times.
std::vector<ReadoutView::Line> TraceArea::LiveLines(int64* time)
{
    const int32 points = int32(fArea.Width()) - 1;
    const int32 point = int32(fPointer.x - fArea.left) - 1;
    std::vector<ReadoutView::Line> lines;
    for (int32 c = 0; c < fProbes->CountChildren(); c++) {
        const Probe* probe = fProbes->ProbeAt(c);
        float value;
        if (probe == nullptr || !probe->ShownValue(point, points, &value))
            continue;
        char text[64];
        snprintf(text, sizeof text, "%.5g", double(value));
        lines.push_back(
            {probe->Color(), std::string(probe->Name()) + ": " + text + QuietText(*probe)});
        *time = std::max(*time, probe->Samples().Times().At(probe->ShownIndex(point, points)));
    }
    return lines;
}

// Each shown probe's min..max in the pointer's column; `time`: the column's.
std::vector<ReadoutView::Line> TraceArea::TimeLines(int64* time)
{
    const TimeTrace columns = fOwner->Columns();
    const int32 column = columns.ColumnAt(fPointer.x - fArea.left);
    *time = int64(columns.ColumnTime(column));
    std::vector<ReadoutView::Line> lines;
    for (int32 c = 0; c < fProbes->CountChildren(); c++) {
        const Probe* probe = fProbes->ProbeAt(c);
        float low, high;
        if (probe == nullptr || !columns.ColumnRange(*probe, column, &low, &high))
            continue;
        char text[96];
        if (low == high)
            snprintf(text, sizeof text, "%.5g", double(low));
        else
            snprintf(text, sizeof text, "%.5g..%.5g", double(low), double(high));
        lines.push_back(
            {probe->Color(), std::string(probe->Name()) + ": " + text + QuietText(*probe)});
    }
    return lines;
}

void TraceArea::HideReadout()
{
    HoverReadout* readout = fShowing ? LockedReadout() : nullptr;
    fShowing = false;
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
    menu.AddItem(new BMenuItem(fOwner->View().Paused() ? "Resume" : "Pause", new BMessage(kPause)));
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
        item->SetMarked(int32(fProbes->TraceScale()) == i);
        menu.AddItem(item);
    }
    menu.SetTargetForItems(fOwner);
    menu.Go(fOwner->ConvertToScreen(where), true, false, true);
}

bool TraceArea::MessageReceived(BMessage* message)
{
    BWindow* window = fOwner->Window();
    switch (message->what) {
    case kRestedMessage:
        if (fInside && !fDrag.IsActive())
            ShowReadout();
        return true;
    case kSaveCsv:
        Save("csv", CsvTable::FromProbes(fProbes), "data");
        return true;
    case kSavePng:
        Save("png", BWindowPicture(window).Png(), "picture");
        return true;
    case kClose:
        window->PostMessage(B_QUIT_REQUESTED);
        return true;
    case kPause:
        fOwner->ClickTrace();
        return true;
    case kBackToLive:
        fOwner->BackToLive();
        return true;
    case B_MOUSE_WHEEL_CHANGED:
        Wheel(message);
        return true;
    case kScaleOwn:
    case kScaleWindow:
    case kScaleFromZero:
        fProbes->SetScale(GraphView::Scale(message->what - kScaleOwn));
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
                        : SavedFile::Save(fOwner->Window()->Title(), extension, content, &error);
    if (path.empty()) {
        fprintf(stderr, "zentrel: the %s of \"%s\" was not saved: %s\n", what,
                TerminalText(fOwner->Window()->Title()).c_str(),
                content.empty() ? "nothing to write" : error.c_str());
        return;
    }
    printf("%s\n", path.c_str());
    fflush(stdout);
}
