// BWindow: a looper with a native window and a tree of views.
//
// A window is created hidden; its looper thread starts at the first Show().
// Show and Hide are counted: a window shown once and hidden twice needs two
// Shows to reappear. The frame is in screen coordinates; the native window
// covers the pixels of the frame by the kit's rounding rule (a frame w wide
// covers w + 1 pixels, see kit/backend/Display.h), each of them the
// display's scale wide and high on the screen.
//
// The window draws into its native window's 32-bit pixels, which the display keeps and lends it
// while it draws. On its thread, after each message and at each wake-up, it runs the pulse (Pulse()
// of every view with B_PULSE_NEEDED, at the pulse rate), then the update pass for the invalidated
// area, then hands the pixels back, the changed ones to be shown. Mouse events go to the view under
// the pointer. A close from the window manager arrives as B_QUIT_REQUESTED. A window works without
// a BApplication.
//
// AddChild, RemoveChild, MoveTo, ResizeTo and SetPulseRate lock the window
// themselves; other calls expect the caller to hold the lock once the
// window runs.
#ifndef KIT_WINDOW_H
#define KIT_WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <atomic>
#include <memory>
#include <string>

class BView;

namespace kit {
class Canvas;
class MouseRouter;
class WindowSink;
} // namespace kit

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    // Deletes every view of the window.
    virtual ~BWindow();

    void Quit() override;
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* target) override;

    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    // Raises a shown window above the others of its feel. The kit gives no
    // window the keyboard focus, so this is all it does, and Activate(false)
    // does nothing.
    virtual void Activate(bool active = true);

    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);

    BRect Frame() const;
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);

    const char* Title() const;
    void SetTitle(const char* title);
    window_look Look() const;
    window_feel Feel() const;
    uint32 Flags() const;
    uint32 Workspaces() const;

    // Microseconds between pulses; 0 stops them. Default 500000.
    void SetPulseRate(bigtime_t rate);
    bigtime_t PulseRate() const;
    // Kit extension, off by default. When on, a pulse that changed nothing
    // (no view invalidated or drew anything) is the last one until the
    // window's state may have changed: a message dispatched by the window,
    // an update pass, or the window locked by another thread. Pulses then go
    // on at the rate and phase they had. For windows whose Pulse hooks
    // depend on nothing but that state.
    void SetSkipIdlePulses(bool skip);

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;

    // Runs the pending update pass now (the window must be locked).
    void UpdateIfNeeded();

protected:
    bigtime_t _NextWakeUp() override;
    void _Woken() override;
    void _LockedFromOtherThread() override;
    std::string _ThreadName() const override;

private:
    friend class BView;
    friend class BWindowPicture;

    void _CreateNative();
    void _DestroyNative();
    void _GiveIcons();
    void _SetFrame(BRect frame);
    void _ResizeBacking();
    void _Invalidate(BRect rect);
    void _WakeUp();
    void _RunPulse();
    void _ResumePulses();
    void _RunUpdate();
    void _Present();
    bool _OnScreen() const;
    void _DispatchMouse(BMessage* message);

    BRect fFrame;
    std::string fTitle;
    window_look fLook;
    window_feel fFeel;
    uint32 fFlags;
    uint32 fWorkspaces;
    int32 fShowLevel = 1; // hidden while above 0
    bigtime_t fPulseRate = 500000;
    bigtime_t fNextPulse = 0;
    bool fSkipIdlePulses = false;
    bool fPulsesParked = false; // the last pulse changed nothing
    BView* fTopView;
    std::unique_ptr<kit::Canvas> fCanvas;
    BRect fInvalid; // window coordinates, pending update
    // The update pass under way: its number and area (invalid between passes).
    uint64 fUpdatePass = 0;
    BRect fUpdating;
    std::unique_ptr<kit::WindowSink> fSink;
    std::unique_ptr<kit::MouseRouter> fMouseRouter;
    int32 fNativeId = 0;
    BRect fScreen; // the screen, as the window was created
    bool fRunning = false;
    std::atomic<bool> fWakePending{false};
};

#endif
