#include "ZentrelWin.h"

#include "ColumnLayout.h"
#include "GraphView.h"
#include "MessageCodes.h"
#include "Probe.h"
#include "SettingChange.h"
#include "StatView.h"
#include "WindowWatcher.h"

#include <AppDefs.h>
#include <Application.h>
#include <Box.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Screen.h>

#include <algorithm>
#include <cmath>

BPoint ZentrelWin::WinPos(0, 0);

ZentrelWin::ZentrelWin(BRect frame, const char* title)
    : BWindow(frame, title, B_MODAL_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_AVOID_FOCUS, B_CURRENT_WORKSPACE)
{
    PlaceInColumn();

    BRect r = Frame();
    r.right += 1;
    r.bottom += 1;
    r.OffsetTo(0, 0);
    box = new BBox(r, "theBox", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
                   B_FANCY_BORDER);

    r.InsetBy(3, 3);
    r.OffsetTo(3, 3);
    stat_view = new StatView(r, "theView");
    stat_view->SetViewColor(box->ViewColor());

    box->AddChild(stat_view);
    AddChild(box);
    LimitHeight();
    // Its views' pulses change nothing unless a sample, a mode or an update
    // came first: such pulses need not wake the window at all.
    SetSkipIdlePulses(true);
}

// A window that ends tells the application, which drops it from its
// registry on its own thread.
ZentrelWin::~ZentrelWin()
{
    Column().Leave(this);
    if (auto* watcher = dynamic_cast<WindowWatcher*>(be_app))
        watcher->WindowEnded(this);
}

ColumnLayout& ZentrelWin::Column()
{
    // Moves are posted, never waited for: the column's mutex is held, and
    // the window may be busy on its own thread.
    static ColumnLayout column([](const void* key, BPoint where, bool raise) {
        BMessage move(COLUMN_MOVE);
        move.AddPoint("where", where);
        move.AddBool("raise", raise);
        static_cast<ZentrelWin*>(const_cast<void*>(key))->PostMessage(&move);
    });
    return column;
}

void ZentrelWin::PlaceInColumn()
{
    if (WinPos == BPoint(0, 0))
        Column().Restart(BScreen(B_MAIN_SCREEN_ID).Frame(), Frame().Width(), Frame().Height());
    MoveTo(Column().Place(this, Frame().Height()));
    WinPos = Column().NextPlace();
}

void ZentrelWin::FrameMoved(BPoint)
{
    LimitHeight();
}

// The column places the window by the height its rows want; it shows as
// much of it as its height limit lets it.
void ZentrelWin::FrameResized(float, float height)
{
    Column().Resize(this, stat_view != nullptr ? stat_view->FullHeight() : height);
}

void ZentrelWin::LimitHeight()
{
    if (stat_view != nullptr)
        stat_view->SetHeightLimit(Column().HeightLimit(this, Frame().top));
}

void ZentrelWin::LeaveColumn()
{
    Column().Leave(this);
}

void ZentrelWin::Restore(const RememberedWindow& remembered)
{
    if (remembered.placed) {
        // The screen may have shrunk since: the window's width and its
        // caption strip stay on it.
        const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
        const float x =
            std::max(screen.left, std::min(remembered.x, screen.right - Frame().Width()));
        const float y = std::max(
            screen.top, std::min(remembered.y, screen.bottom - ColumnLayout::kCaptionStrip));
        LeaveColumn();
        MoveTo(x, y);
    }
    stat_view->Probes()->Restore(remembered);
}

void ZentrelWin::MessageReceived(BMessage* message)
{
    Lock();
    if (message->what == STAT_MSG) {
        ApplyPulseRate(message);
        ApplyPosition(message);
        stat_view->StatMessageReceived(message);
    } else if (message->what == COLUMN_LEAVE) {
        LeaveColumn();
    } else if (message->what == COLUMN_MOVE) {
        BPoint where;
        bool raise = false;
        if (Column().Holds(this) && message->FindPoint("where", &where) == B_OK) {
            MoveTo(where);
            if (message->FindBool("raise", &raise) == B_OK && raise) {
                Activate();
                // Windows placed after it may have mapped before this move
                // came: they go back on top of it.
                RestackAbove();
            }
        }
    } else {
        BWindow::MessageReceived(message);
    }
    Unlock();
}

void ZentrelWin::DispatchMessage(BMessage* message, BHandler* target)
{
    if (target == this)
        FollowPointer(message);
    // A mode chosen from a probe's menu is remembered.
    Probe* probe = IsModeCode(message->what) ? dynamic_cast<Probe*>(target) : nullptr;
    BWindow::DispatchMessage(message, target);
    if (probe != nullptr)
        SettingChange::ModeChosen(this, probe->Name(), probe->Mode());
}

// Mouse messages to the window itself, "where" in window coordinates.
void ZentrelWin::FollowPointer(const BMessage* message)
{
    BPoint where;
    int32 transit = 0;
    const bool exited = message->what == B_MOUSE_MOVED &&
                        message->FindInt32("be:transit", &transit) == B_OK &&
                        transit == B_EXITED_VIEW;
    if (message->what == B_MOUSE_MOVED && stat_view != nullptr) {
        const bool known = !exited && message->FindPoint("where", &where) == B_OK;
        stat_view->PointerAt(known ? &where : nullptr);
    }
    if (message->what == B_MOUSE_DOWN && message->FindPoint("where", &where) == B_OK &&
        where.y < ColumnLayout::kCaptionStrip) {
        Activate();
        raised = true;
    } else if (raised && exited) {
        raised = false;
        RestackAbove();
    }
}

// The windows placed after this one go back on top of it. The application
// does it: it may lock windows, a window may not.
void ZentrelWin::RestackAbove()
{
    BMessage restack(RESTACK_ABOVE);
    restack.AddPointer("window", this);
    if (be_app != nullptr)
        be_app->PostMessage(&restack);
}

// A pulse rate is clamped to the protocol's range and truncated to whole
// microseconds; one that is not a number is ignored. Its value leaves the
// message either way, so that it makes no probe.
void ZentrelWin::ApplyPulseRate(BMessage* message)
{
    float rate;
    if (message->FindFloat(stat_protocol::kPulseRateField, &rate) != B_OK)
        return;
    if (!std::isnan(rate)) {
        rate = std::clamp(rate, stat_protocol::kMinPulseRate, stat_protocol::kMaxPulseRate);
        if (double(PulseRate()) != double(rate))
            SetPulseRate(bigtime_t(rate));
    }
    message->RemoveData(stat_protocol::kPulseRateField, 0);
}

// A window given a position stays where its client puts it.
void ZentrelWin::ApplyPosition(BMessage* message)
{
    BPoint where;
    if (message->FindPoint(stat_protocol::kWindowPositionField, &where) != B_OK)
        return;
    LeaveColumn();
    if (Frame().LeftTop() != where)
        MoveTo(where);
}
