// The one boundary between the kit and the world of pixels and input.
//
// A Display owns native windows and their pixels: one picture per window,
// which the kit's window draws into while the Display lends it (LockPixels)
// and the Display puts on the screen. The Display delivers mouse (buttons,
// moves, wheels) and close events to each window's EventSink. All calls
// are thread-safe; no Display code ever takes a looper's lock, and an
// EventSink is called on the Display's own thread (SDL) or on the caller's
// (headless).
//
// Pixels are 32-bit 0xAARRGGBB words (B_RGB32 as the kit stores it), rows top
// to bottom. Geometry is in the display's own whole pixels, which are the
// kit's units times Scale() (see PixelScale.h): the kit turns a float frame
// (l, t, r, b) into the kit pixels left = round(l), top = round(t),
// width = round(r) - round(l) + 1, height = round(b) - round(t) + 1, and
// those into display pixels (at scale 1 they are the same); the pointer's
// positions it turns back into kit pixels.
#ifndef KIT_BACKEND_DISPLAY_H
#define KIT_BACKEND_DISPLAY_H

#include "kit/backend/PixelScale.h"
#include "kit/backend/TextEngine.h"

#include <SupportDefs.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace kit {

struct PixelRect {
    int32 left = 0;
    int32 top = 0;
    int32 width = 0;
    int32 height = 0;
};

// How a native window behaves; set once, at creation.
struct WindowStyle {
    bool borderless = false; // no title bar or frame
    bool floating = false;   // above the windows of all applications
    bool avoidFocus = false; // never takes the keyboard focus
    bool resizable = true;   // the user may resize it
    bool popupMenu = false;  // a menu opened above everything, closed on an outside click
};

// Exited: the pointer has left the window (its coordinates mean nothing).
// Wheel: a wheel turned under the pointer.
enum class MouseEventKind { Down, Up, Moved, Exited, Wheel };

// Mouse buttons, as bits of a MouseEvent's `buttons` (the kit's B_*_MOUSE_BUTTON).
enum MouseButton : uint32 {
    kPrimaryButton = 0x01,
    kSecondaryButton = 0x02,
    kTertiaryButton = 0x04,
};

// Modifier keys, as bits of a MouseInput's `modifiers` (the kit's B_*_KEY):
// Shift, Alt (command), Control and the logo key (option).
enum ModifierKey : uint32 {
    kShiftKey = 0x01,
    kCommandKey = 0x02,
    kControlKey = 0x04,
    kOptionKey = 0x40,
};

// One mouse event. Coordinates are in the window's own pixels.
struct MouseInput {
    MouseEventKind kind = MouseEventKind::Moved;
    int32 x = 0;
    int32 y = 0;
    uint32 buttons = 0;   // held after the event
    uint32 modifiers = 0; // held at a press, release or wheel turn; 0 in moves
    // Down: 1 for a press, 2 for the second press of a double click, and so on.
    int32 clicks = 1;
    // Wheel: notches turned (fractions from a smooth wheel or touchpad),
    // positive to the right and toward the user, as a page scrolls down.
    float wheelX = 0;
    float wheelY = 0;
};

// Receives a native window's input.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void MouseEvent(const MouseInput& input) = 0;
    // The window manager (or a test) asks the window to close.
    virtual void CloseRequested() = 0;
    // A press outside every window of the application while this one is a
    // pop-up menu; the menu closes itself.
    virtual void OutsideClick() {}
};

typedef int32 NativeWindowId; // 0 is no window

// A window's pixels where the Display keeps them: width x height words,
// rows `stride` words apart; null for an unknown window.
struct PixelBuffer {
    uint32* pixels = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 stride = 0;
};

// A 32-bit picture for window icons.
struct IconImage {
    int32 width = 0;
    int32 height = 0;
    const uint32* pixels = nullptr; // width * height words, 0xAARRGGBB
};

class Display {
public:
    virtual ~Display() = default;

    // The display in use, created on first call: KIT_DISPLAY=sdl|headless,
    // else SDL when a display is reachable and headless otherwise (with a
    // one-line note on standard error). Its scale is KIT_SCALE (1, 1.5, 2
    // or 3) when that is set, else what the display asks for.
    static Display& Get();

    // Display pixels per unit of the kit.
    PixelScale Scale() const { return fScale.load(); }
    // Draws at another scale from now on; for tests, while no window is open.
    void SetScale(PixelScale scale) { fScale.store(scale); }

    virtual PixelRect ScreenFrame() = 0;
    // Where the pointer is, in screen pixels; false when that is not known.
    virtual bool PointerPosition(int32* x, int32* y)
    {
        (void)x;
        (void)y;
        return false;
    }

    virtual NativeWindowId CreateWindow(const std::string& title, const PixelRect& frame,
                                        const WindowStyle& style, EventSink* sink) = 0;
    // After DestroyWindow returns, the sink is never called again.
    virtual void DestroyWindow(NativeWindowId id) = 0;
    virtual void SetTitle(NativeWindowId id, const std::string& title) = 0;
    virtual void MoveWindow(NativeWindowId id, int32 left, int32 top) = 0;
    // The window's pixels keep what fits, white beyond; lent pixels stay
    // lent and move (LockPixels tells their new place).
    virtual void ResizeWindow(NativeWindowId id, int32 width, int32 height) = 0;
    virtual void ShowWindow(NativeWindowId id) = 0;
    virtual void HideWindow(NativeWindowId id) = 0;
    // Puts a shown window above the others of its layer (normal, floating,
    // menus) without giving it the keyboard focus.
    virtual void RaiseWindow(NativeWindowId id) = 0;
    virtual void SetIcons(NativeWindowId id, const IconImage& small, const IconImage& large) = 0;

    // Lends the window's pixels to draw into until UnlockPixels. Meanwhile
    // the Display puts none of them on the screen and reads none, so that a
    // drawing pass is seen whole or not at all: a flush, an expose or a read
    // of a test API waits for UnlockPixels (the Display's own thread never
    // waits: it comes back), and a LockPixels after such a turn was asked
    // for waits until it is done. Locking pixels already lent only tells
    // where they are now. A window's pixels are locked and unlocked, and the
    // window destroyed, by one owner at a time (the kit's window does all
    // three under its looper's lock).
    virtual PixelBuffer LockPixels(NativeWindowId id) = 0;
    // Ends the loan; `drawn` (window pixels; may be empty) is put on the
    // screen.
    virtual void UnlockPixels(NativeWindowId id, const PixelRect& drawn) = 0;
    // Copies `area` (window pixels) of a width x height picture whose rows
    // are `stride` words apart into the window's pixels, and shows it.
    void Present(NativeWindowId id, const uint32* pixels, int32 width, int32 height, int32 stride,
                 const PixelRect& area);

    // Measures and renders the kit's text for this display.
    virtual TextEngine& Text() = 0;

    // Told after each pulse of a window; for displays that keep count.
    virtual void NotePulse(NativeWindowId) {}

protected:
    // The scale the desktop asks for, used when KIT_SCALE does not say.
    virtual PixelScale DesktopScale() { return PixelScale(); }

private:
    std::atomic<PixelScale> fScale{PixelScale()};
};

inline void Display::Present(NativeWindowId id, const uint32* pixels, int32 width, int32 height,
                             int32 stride, const PixelRect& area)
{
    if (pixels == nullptr || stride < width)
        return;
    const PixelBuffer buffer = LockPixels(id);
    if (buffer.pixels == nullptr)
        return;
    const int64 left = std::max<int64>(area.left, 0);
    const int64 top = std::max<int64>(area.top, 0);
    const int64 right = std::min<int64>({int64(area.left) + area.width, width, buffer.width});
    const int64 bottom = std::min<int64>({int64(area.top) + area.height, height, buffer.height});
    PixelRect copied;
    if (left < right && top < bottom) {
        for (int64 y = top; y < bottom; y++)
            std::copy_n(pixels + y * stride + left, right - left,
                        buffer.pixels + y * buffer.stride + left);
        copied = {int32(left), int32(top), int32(right - left), int32(bottom - top)};
    }
    UnlockPixels(id, copied);
}

} // namespace kit

#endif
