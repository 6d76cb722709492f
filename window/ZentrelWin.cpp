#include "ZentrelWin.h"

#include "MessageCodes.h"
#include "StatView.h"
#include "ZentrelApp.h"

#include <Application.h>
#include <Box.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Screen.h>

#include <cmath>

BPoint ZentrelWin::WinPos(0, 0);

namespace {

const float kMinPulseRate = 50000;
const float kMaxPulseRate = 1000000;

} // namespace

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
}

// A window that ends tells the application, which drops it from its
// registry on its own thread.
ZentrelWin::~ZentrelWin()
{
    if (auto* app = dynamic_cast<ZentrelApp*>(be_app))
        app->WindowEnded(this);
}

void ZentrelWin::PlaceInColumn()
{
    const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
    const float screenWidth = screen.right - screen.left;
    const float screenHeight = screen.bottom - screen.top;
    if (WinPos.x == 0) {
        WinPos.x = screenWidth * 8 / 10 - Frame().Width();
        WinPos.y = screenHeight / 10;
    }
    MoveTo(WinPos);
    WinPos.y = (Frame().Height() + 10) + WinPos.y;
}

void ZentrelWin::MessageReceived(BMessage* message)
{
    Lock();
    if (message->what == STAT_MSG) {
        ApplyPulseRate(message);
        ApplyPosition(message);
        stat_view->StatMessageReceived(message);
    } else {
        BWindow::MessageReceived(message);
    }
    Unlock();
}

// A pulse rate is clamped to 50000..1000000 µs and truncated to whole
// microseconds; one that is not a number is ignored. Its value leaves the
// message either way, so that it makes no probe.
void ZentrelWin::ApplyPulseRate(BMessage* message)
{
    float rate;
    if (message->FindFloat("pulse_rate", &rate) != B_OK)
        return;
    if (!std::isnan(rate)) {
        if (rate < kMinPulseRate)
            rate = kMinPulseRate;
        if (rate > kMaxPulseRate)
            rate = kMaxPulseRate;
        if (double(PulseRate()) != double(rate))
            SetPulseRate(bigtime_t(rate));
    }
    message->RemoveData("pulse_rate", 0);
}

void ZentrelWin::ApplyPosition(BMessage* message)
{
    BPoint where;
    if (message->FindPoint("window_position", &where) == B_OK && Frame().LeftTop() != where)
        MoveTo(where);
}
