/*
 * Runs a window as a looper that joins a native display window, a canvas and a tree of views under
 * one top view. Frame changes and invalidations draw nothing themselves: they gather in fInvalid
 * and in the canvas's changed area, then wake the loop. _NextWakeUp says how long the loop may
 * sleep; _Woken runs a due pulse, draws the invalid area through the top view and presents the
 * changed pixels. Mouse messages go through the mouse router to the views instead. The native
 * window exists only from the first Show until Quit or destruction.
 */
#include <Window.h>

#include <AppDefs.h>
#include <Message.h>
#include <Screen.h>
#include <View.h>

#include "kit/backend/Display.h"
#include "kit/private/interface/Canvas.h"
#include "kit/private/interface/MouseRouter.h"
#include "kit/private/interface/Palette.h"
#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/UiColors.h"
#include "kit/private/interface/WindowCodes.h"
#include "kit/private/interface/WindowSink.h"
#include "kit/private/looper/ThreadId.h"
#include "kit/private/resources/AppResourceAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The frame's place and size in the display's pixels: its kit pixels at the
// display's scale.
kit::PixelRect ToPixelRect(BRect frame)
{
    const kit::PixelBox box = kit::ToPixelBox(frame);
    const kit::PixelScale scale = kit::Display::Get().Scale();
    // The minimum of one applies before scaling, so even an empty frame gives a native window and
    // a surface one kit pixel wide and high.
    return {scale.ToDevice(box.left), scale.ToDevice(box.top),
            scale.ToDevice(std::max<int32>(box.Width(), 1)),
            scale.ToDevice(std::max<int32>(box.Height(), 1))};
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title), fFrame(frame), fTitle(title != nullptr ? title : ""), fLook(look),
      fFeel(feel), fFlags(flags), fWorkspaces(workspace),
      fTopView(new BView(frame.OffsetToCopy(0, 0), "top view", B_FOLLOW_ALL_SIDES, 0)),
      fCanvas(std::make_unique<kit::Canvas>(kit::Surface())),
      fSink(std::make_unique<kit::WindowSink>(this)),
      fMouseRouter(std::make_unique<kit::MouseRouter>())
{
    _ResizeBacking();
    fTopView->SetViewColor(kit::ui::kWhite);
    fTopView->fTopLevel = true;
    // Attaching views requires the window's lock, even here where the loop has not started.
    Lock();
    fTopView->_Attach(this, fCanvas.get());
    Unlock();
}

BWindow::~BWindow()
{
    // The native window goes first because the display holds a plain pointer to fSink. The views
    // go next, while the canvas they point to still exists: the members are destroyed only after
    // this body.
    _DestroyNative();
    fTopView->_Detach();
    delete fTopView;
}

void BWindow::Quit()
{
    // Takes the native window away at once, whichever thread calls. The destructor's own
    // _DestroyNative then finds fNativeId at 0 and does nothing.
    if (Lock()) {
        _DestroyNative();
        Unlock();
    }
    BLooper::Quit();
}

bool BWindow::QuitRequested()
{
    return BLooper::QuitRequested();
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    if (target == this) {
        switch (message->what) {
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
        case B_MOUSE_WHEEL_CHANGED:
            _DispatchMouse(message);
            return;
        case kit::kMsgWakeUp:
            // The message has done its work by ending the loop's wait. Clearing the flag lets the
            // next _WakeUp post again.
            fWakePending = false;
            return;
        default:
            break;
        }
    }
    // Handling the message may give pulses something to do again. Wake-ups return earlier, so they
    // do not end an idle pause by themselves; _Woken does that when an area is invalid.
    _ResumePulses();
    BLooper::DispatchMessage(message, target);
}

// Visibility.

void BWindow::Show()
{
    if (!Lock())
        return;
    // Shows and hides are counted, and only the steps 1 to 0 here and 0 to 1 in Hide reach the
    // display. From level 0, a second Show gives -1, so one Hide returns to 0 and leaves the
    // window visible; another hides it.
    if (--fShowLevel == 0) {
        // The first pixels follow from the window's own thread.
        if (fNativeId == 0)
            _CreateNative();
        kit::Display::Get().ShowWindow(fNativeId);
        _WakeUp(); // what changed while hidden is presented now
    }
    // The loop starts with the first Show. The _WakeUp above posts nothing that time, but the area
    // invalidated by _CreateNative is waiting when the loop starts.
    if (!fRunning) {
        fRunning = true;
        Run();
    }
    Unlock();
}

void BWindow::Hide()
{
    if (!Lock())
        return;
    if (++fShowLevel == 1 && fNativeId != 0)
        kit::Display::Get().HideWindow(fNativeId);
    Unlock();
}

void BWindow::Activate(bool active)
{
    if (!active || !Lock())
        return;
    if (fNativeId != 0 && fShowLevel <= 0)
        kit::Display::Get().RaiseWindow(fNativeId);
    Unlock();
}

bool BWindow::IsHidden() const
{
    return fShowLevel > 0;
}

void BWindow::_CreateNative()
{
    kit::WindowStyle style;
    // Looks without a title tab get no window-manager decoration at all; a
    // frame they need is drawn by the window's own views.
    style.borderless = fLook == B_NO_BORDER_WINDOW_LOOK || fLook == B_BORDERED_WINDOW_LOOK ||
                       fLook == B_MODAL_WINDOW_LOOK || fFeel == kit::kMenuWindowFeel;
    style.floating = fFeel == B_FLOATING_ALL_WINDOW_FEEL || fFeel == B_FLOATING_APP_WINDOW_FEEL ||
                     fFeel == B_FLOATING_SUBSET_WINDOW_FEEL || fFeel == kit::kMenuWindowFeel;
    style.avoidFocus = (fFlags & B_AVOID_FOCUS) != 0;
    style.resizable = (fFlags & B_NOT_RESIZABLE) == 0;
    style.popupMenu = fFeel == kit::kMenuWindowFeel;
    kit::Display& display = kit::Display::Get();
    fNativeId = display.CreateWindow(fTitle, ToPixelRect(fFrame), style, fSink.get());
    fCanvas->SetWindow(fNativeId);
    // Read once, when the native window is made; _OnScreen compares later frames with this same
    // rectangle.
    fScreen = BScreen(this).Frame();
    _GiveIcons();
    // What was drawn before had nowhere to go.
    fCanvas->AddChanged(fCanvas->GetSurface().Box());
    _Invalidate(Bounds());
}

// The application's B_CMAP8 icons, expanded through the palette; index 255
// is transparent.
void BWindow::_GiveIcons()
{
    const uint8* mini = kit::AppResourceAccess::Icon(B_MINI_ICON);
    const uint8* large = kit::AppResourceAccess::Icon(B_LARGE_ICON);
    // The icons are given as a pair or not at all.
    if (mini == nullptr || large == nullptr)
        return;
    auto expand = [](const uint8* indices, int32 size) {
        std::vector<uint32> words(size_t(size) * size_t(size));
        for (size_t i = 0; i < words.size(); i++) {
            words[i] =
                indices[i] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : kit::Palette::Kit().Word(indices[i]);
        }
        return words;
    };
    std::vector<uint32> miniWords = expand(mini, B_MINI_ICON);
    std::vector<uint32> largeWords = expand(large, B_LARGE_ICON);
    // The word arrays are local, so their pointers are good only during this call.
    kit::Display::Get().SetIcons(fNativeId, {B_MINI_ICON, B_MINI_ICON, miniWords.data()},
                                 {B_LARGE_ICON, B_LARGE_ICON, largeWords.data()});
}

void BWindow::_DestroyNative()
{
    if (fNativeId == 0)
        return;
    // The canvas must let go of the native window before it is destroyed.
    fCanvas->SetWindow(0);
    kit::Display::Get().DestroyWindow(fNativeId);
    fNativeId = 0;
}

// Geometry.

BRect BWindow::Frame() const
{
    return fFrame;
}

BRect BWindow::Bounds() const
{
    return fFrame.OffsetToCopy(0, 0);
}

// A place that is not a number is ignored; one beyond what a frame can hold
// is brought back within reach, so that a later move still works.
void BWindow::MoveTo(BPoint where)
{
    // Infinite places are dropped here too, whereas ResizeTo cuts a positive infinity down to the
    // limit.
    if (!std::isfinite(where.x) || !std::isfinite(where.y))
        return;
    _SetFrame(fFrame.OffsetToCopy(kit::ClampCoord(where.x), kit::ClampCoord(where.y)));
}

void BWindow::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

// A window grows no larger than a window system can show.
void BWindow::ResizeTo(float width, float height)
{
    if (std::isnan(width) || std::isnan(height))
        return;
    BRect frame = fFrame;
    // The right and bottom edges are inclusive: with left 10, a width of 99 gives right 109, which
    // covers 100 pixels.
    frame.right = frame.left + std::min(width, kit::kCoordLimit);
    frame.bottom = frame.top + std::min(height, kit::kCoordLimit);
    _SetFrame(frame);
}

void BWindow::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BWindow::_SetFrame(BRect frame)
{
    BRect old = fFrame;
    if (frame == old || !Lock())
        return;
    kit::PixelRect oldPixels = ToPixelRect(old);
    fFrame = frame;
    kit::PixelRect pixels = ToPixelRect(frame);
    // Native calls depend on pixels, hooks on the float frame. Moving left from 10.0 to 10.3 stays
    // on pixel 10, so the display is not told, yet FrameMoved is called. Rounding can also change
    // the size in a pure move: edges 0 and 10.4 cover 11 pixels, but 0.1 and 10.5 cover 12. fFrame
    // is set before this because _ResizeBacking reads it.
    if (pixels.width != oldPixels.width || pixels.height != oldPixels.height) {
        _ResizeBacking();
        if (fNativeId != 0)
            kit::Display::Get().ResizeWindow(fNativeId, pixels.width, pixels.height);
    }
    if (fNativeId != 0 && (pixels.left != oldPixels.left || pixels.top != oldPixels.top))
        kit::Display::Get().MoveWindow(fNativeId, pixels.left, pixels.top);
    // The views are laid out before the window's own hooks run, so those hooks see the new layout.
    fTopView->_SetFrame(Bounds());
    if (frame.LeftTop() != old.LeftTop())
        FrameMoved(frame.LeftTop());
    if (frame.Width() != old.Width() || frame.Height() != old.Height())
        FrameResized(frame.Width(), frame.Height());
    _WakeUp();
    Unlock();
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}

// The display keeps what fits of the pixels drawn so far until the update
// pass has drawn them all again.
void BWindow::_ResizeBacking()
{
    kit::PixelRect pixels = ToPixelRect(fFrame);
    fCanvas->SetSurface(kit::Surface{nullptr, pixels.width, pixels.height, 0, B_RGB32,
                                     kit::Display::Get().Scale()});
    fCanvas->AddChanged(fCanvas->GetSurface().Box());
    _Invalidate(Bounds());
}

// Title and flags.

const char* BWindow::Title() const
{
    return fTitle.c_str();
}

void BWindow::SetTitle(const char* title)
{
    fTitle = title != nullptr ? title : "";
    SetName(fTitle.c_str());
    if (fNativeId != 0)
        kit::Display::Get().SetTitle(fNativeId, fTitle);
}

window_look BWindow::Look() const
{
    return fLook;
}

window_feel BWindow::Feel() const
{
    return fFeel;
}

uint32 BWindow::Flags() const
{
    return fFlags;
}

uint32 BWindow::Workspaces() const
{
    return fWorkspaces;
}

// Pulses.

void BWindow::SetPulseRate(bigtime_t rate)
{
    if (!Lock())
        return;
    rate = std::max<bigtime_t>(rate, 0);
    // The same rate again keeps the pulse that is due, so that a client
    // repeating it with every message cannot hold the pulses off.
    if (rate != fPulseRate) {
        fPulseRate = rate;
        // Zero means no pulse is scheduled; _NextWakeUp then sets the first one a full period
        // ahead. A rate of 0 stops the pulses.
        fNextPulse = 0;
        fPulsesParked = false;
        _WakeUp();
    }
    Unlock();
}

bigtime_t BWindow::PulseRate() const
{
    return fPulseRate;
}

void BWindow::SetSkipIdlePulses(bool skip)
{
    if (!Lock())
        return;
    fSkipIdlePulses = skip;
    // Resuming in both cases matters when skipping is turned off, since a parked pulse would
    // otherwise stay parked.
    _ResumePulses();
    Unlock();
}

// Ends a pause after an idle pulse; the next pulse keeps to the old cadence.
void BWindow::_ResumePulses()
{
    if (!fPulsesParked)
        return;
    fPulsesParked = false;
    const bigtime_t now = system_time();
    // Steps over the periods missed during the pause. With a pulse due at 1000, a rate of 500 and
    // now 2300, it adds (1300 / 500 + 1) * 500 = 1500, giving 2500. A due time still ahead is
    // kept.
    if (fNextPulse != 0 && fNextPulse <= now && fPulseRate > 0)
        fNextPulse += ((now - fNextPulse) / fPulseRate + 1) * fPulseRate;
    _WakeUp();
}

std::string BWindow::_ThreadName() const
{
    return "win:" + fTitle;
}

void BWindow::_LockedFromOtherThread()
{
    // Changes made directly under the lock bring no message through DispatchMessage, so the pause
    // has to end here.
    _ResumePulses();
}

// Views.

void BWindow::AddChild(BView* child, BView* before)
{
    if (!Lock())
        return;
    fTopView->AddChild(child, before);
    Unlock();
}

bool BWindow::RemoveChild(BView* child)
{
    if (!Lock())
        return false;
    bool removed = fTopView->RemoveChild(child);
    Unlock();
    return removed;
}

int32 BWindow::CountChildren() const
{
    return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    // The search starts at the children, so the internal top view itself is never returned.
    for (int32 i = 0; i < fTopView->CountChildren(); i++) {
        if (BView* found = fTopView->ChildAt(i)->FindView(name))
            return found;
    }
    return nullptr;
}

// The loop's work besides messages.

void BWindow::_Invalidate(BRect rect)
{
    if (!rect.IsValid())
        return;
    // One rectangle holds all pending areas, so distant ones grow together: (0, 0, 9, 9) and (90,
    // 90, 99, 99) redraw everything from 0 to 99.
    fInvalid = fInvalid | rect;
    _WakeUp();
}

void BWindow::_WakeUp()
{
    // The exchange comes last so that the flag is set only when a message is really about to be
    // posted; while it is set, further calls post nothing.
    if (!fRunning || Thread() == kit::CurrentThreadId() || fWakePending.exchange(true))
        return;
    // A failed post must clear the flag, or no later call would try again.
    if (PostMessage(kit::kMsgWakeUp) != B_OK)
        fWakePending = false;
}

bigtime_t BWindow::_NextWakeUp()
{
    // Results are absolute system_time() values, so 0 means at once. Pending drawing comes before
    // any pulse.
    if (fInvalid.IsValid())
        return 0;
    if (fPulseRate <= 0 || fPulsesParked || !fTopView->_NeedsPulse())
        return B_INFINITE_TIMEOUT;
    if (fNextPulse == 0)
        fNextPulse = system_time() + fPulseRate;
    return fNextPulse;
}

void BWindow::_Woken()
{
    fCanvas->BeginPass();
    // The loop also wakes for other reasons, so the due time is checked again. The pulse runs
    // before the update so that what it invalidates is drawn and presented in the same pass.
    if (fPulseRate > 0 && fNextPulse != 0 && !fPulsesParked && system_time() >= fNextPulse)
        _RunPulse();
    if (fInvalid.IsValid())
        _ResumePulses();
    _RunUpdate();
    _Present();
}

void BWindow::_RunPulse()
{
    bigtime_t now = system_time();
    // A slightly late pulse keeps the cadence, a very late one restarts it. Due at 1000 with rate
    // 500, running at 1200 gives 1500; running at 1700 gives 2200, and the missed pulse is
    // dropped.
    fNextPulse += fPulseRate;
    if (fNextPulse <= now)
        fNextPulse = now + fPulseRate;
    const uint64 changes = fCanvas->Changes();
    fTopView->_PulseTree();
    // A pulse counts as idle only if it left nothing to update and the canvas's change count did
    // not move, which also catches views that drew directly.
    fPulsesParked = fSkipIdlePulses && !fInvalid.IsValid() && fCanvas->Changes() == changes;
    kit::Display::Get().NotePulse(fNativeId);
}

void BWindow::UpdateIfNeeded()
{
    fCanvas->BeginPass();
    _RunUpdate();
    _Present();
}

void BWindow::_RunUpdate()
{
    if (!fInvalid.IsValid())
        return;
    kit::PixelBox area = kit::ToPixelBox(fInvalid) & fCanvas->GetSurface().KitBox();
    // Cleared before drawing, so that an area invalidated from within a Draw hook stays for the
    // next pass.
    fInvalid = BRect();
    fCanvas->SetUpdateClip(area);
    fUpdatePass++;
    fUpdating = BRect(float(area.left), float(area.top), float(area.right), float(area.bottom));
    fTopView->_Update(area);
    fUpdating = BRect();
    fCanvas->SetUpdateClip(std::nullopt);
}

// Ends the pass. A hidden window, or one wholly off the screen, keeps its
// changes for the present after it is shown or moved back.
void BWindow::_Present()
{
    const bool shown = fNativeId != 0 && !IsHidden() && _OnScreen();
    // EndPass closes every BeginPass, shown or not. TakeChanged is called only when the pixels can
    // be presented; otherwise the changes go on gathering in the canvas.
    fCanvas->EndPass(shown ? fCanvas->TakeChanged() : kit::PixelBox());
}

bool BWindow::_OnScreen() const
{
    // Without a valid screen frame, the window counts as on screen.
    return !fScreen.IsValid() || fFrame.Intersects(fScreen);
}

// Mouse events, "where" in window coordinates, go to the views with "where"
// turned into the receiving view's coordinates.
void BWindow::_DispatchMouse(BMessage* message)
{
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK)
        return;
    // The conversion is passed as a function so that it fits whichever view the router picks: a
    // place of (50, 40) becomes (20, 30) for a view whose origin is at (30, 10).
    fMouseRouter->Route(this, message, fTopView->_ViewAt(where),
                        [where](BView* view) { return where - view->_OriginInCanvas(); });
}
