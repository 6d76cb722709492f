// The headless Display: an in-memory screen (1024 x 768, or KIT_SCREEN=WxH)
// that composes the shown windows in stacking order, normal windows below
// floating ones and pop-up menus on top; a window shown again rises to the
// top of its layer. The desktop behind the windows is a flat blue-grey. Its
// size is in the kit's units: at scale N it holds N times the pixels each
// way, and windows, pictures and the test API's points are in those pixels.
// It draws at scale 1 unless KIT_SCALE says otherwise.
//
// Besides the Display operations it offers a test API: read the screen or a
// window, list and find windows, click, double-click, turn the wheel, and
// count presents and pulses. A read waits while a window's pixels are lent
// (see Display::LockPixels), so it sees each window as its last finished
// drawing left it; a thread that holds lent pixels must not read them
// there.
//
// With KIT_HEADLESS_DUMP=<prefix> set, SIGUSR1 makes the display write the
// screen to <prefix>.png and the window list to <prefix>.txt, each through a
// temporary file and a rename. The list has one line per window, bottom to
// top: the title (tabs, newlines and backslashes escaped as \t, \n, \\), then
// tab-separated "left,top,width,height", "visible" or "hidden", and the
// stacking position (0 at the bottom).
#ifndef KIT_BACKEND_HEADLESS_DISPLAY_H
#define KIT_BACKEND_HEADLESS_DISPLAY_H

#include "kit/backend/Display.h"
#include "kit/backend/headless/FixedTextEngine.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kit {

// A picture of 0xAARRGGBB words, rows top to bottom.
struct Picture {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;

    uint32 At(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct WindowInfo {
    NativeWindowId id = 0;
    std::string title;
    PixelRect frame;
    WindowStyle style;
    bool visible = false;
    int32 order = 0; // stacking position among all windows, 0 at the bottom
};

class HeadlessDisplay : public Display {
public:
    static constexpr uint32 kDesktopColor = 0xff405a70;

    HeadlessDisplay(int32 width, int32 height);
    ~HeadlessDisplay() override;

    // The screen size from KIT_SCREEN (WxH), else 1024 x 768.
    static std::unique_ptr<HeadlessDisplay> FromEnvironment();
    // The display in use when it is headless, else null.
    static HeadlessDisplay* Active();

    // Display.
    PixelRect ScreenFrame() override;
    bool PointerPosition(int32* x, int32* y) override;
    NativeWindowId CreateWindow(const std::string& title, const PixelRect& frame,
                                const WindowStyle& style, EventSink* sink) override;
    void DestroyWindow(NativeWindowId id) override;
    void SetTitle(NativeWindowId id, const std::string& title) override;
    void MoveWindow(NativeWindowId id, int32 left, int32 top) override;
    void ResizeWindow(NativeWindowId id, int32 width, int32 height) override;
    void ShowWindow(NativeWindowId id) override;
    void HideWindow(NativeWindowId id) override;
    void RaiseWindow(NativeWindowId id) override;
    void SetIcons(NativeWindowId id, const IconImage& small, const IconImage& large) override;
    PixelBuffer LockPixels(NativeWindowId id) override;
    void UnlockPixels(NativeWindowId id, const PixelRect& drawn) override;
    TextEngine& Text() override { return fText; }
    void NotePulse(NativeWindowId id) override;

    // Test API; every call is thread-safe.
    Picture Screen() const;
    // The window's own pixels as last drawn; empty for an unknown id.
    Picture WindowPixels(NativeWindowId id) const;
    // Every window, bottom to top.
    std::vector<WindowInfo> Windows() const;
    // The topmost window with that title.
    std::optional<WindowInfo> FindWindow(const std::string& title) const;
    // The icon sizes last given to a window (0 x 0 when none).
    std::pair<int32, int32> IconSizes(NativeWindowId id) const;

    // Presses and releases the primary button at a screen point: routed to
    // the topmost visible window under it, in its own coordinates. While a
    // pop-up menu is open, a click outside every pop-up only closes them.
    // False when the click reached no window. `clicks` is the press's count
    // (2: the second press of a double click); `modifiers` the keys held.
    bool Click(int32 x, int32 y, int32 clicks = 1, uint32 modifiers = 0);
    // Two clicks, the second counted as the double click's.
    bool DoubleClick(int32 x, int32 y, uint32 modifiers = 0);
    // Turns the wheel over the topmost window at a screen point by
    // (dx, dy) notches; false when no window is there.
    bool Wheel(int32 x, int32 y, float dx, float dy, uint32 modifiers = 0);
    // Moves the pointer to a screen point over the topmost window there
    // (with the buttons held), telling the window it left that it did.
    bool MoveMouse(int32 x, int32 y, uint32 buttons = 0);
    // Presses or releases buttons at a screen point; false when no window is there.
    bool Press(int32 x, int32 y, uint32 buttons, int32 clicks = 1, uint32 modifiers = 0);
    bool Release(int32 x, int32 y);
    // Asks a window to close, as a window manager's close control does.
    bool RequestClose(NativeWindowId id);

    // How many times pixels were shown in the window (an UnlockPixels with
    // something drawn, or a Present), or it pulsed.
    uint64 PresentCount(NativeWindowId id) const;
    uint64 PulseCount(NativeWindowId id) const;
    // Waits until the count exceeds `after`; false on timeout (microseconds).
    bool WaitForPresent(NativeWindowId id, uint64 after, bigtime_t timeout) const;
    bool WaitForPulse(NativeWindowId id, uint64 after, bigtime_t timeout) const;

    // Writes <prefix>.png and <prefix>.txt (see the top of this file).
    bool WriteDump(const std::string& prefix) const;

private:
    struct Window;

    Window* Find(NativeWindowId id);
    const Window* Find(NativeWindowId id) const;
    std::vector<const Window*> Stacked() const;
    const Window* WindowAt(int32 x, int32 y) const;
    // The window once its pixels are not lent, waiting with `lock` (on
    // fMutex) if need be; null when it is gone.
    const Window* AwaitPixels(std::unique_lock<std::mutex>& lock, NativeWindowId id) const;
    static void SendMouse(const Window* target, MouseInput input);
    bool WaitFor(NativeWindowId id, uint64 after, bigtime_t timeout, bool pulses) const;
    void StartDumpThread(const std::string& prefix);
    void DumpLoop(const std::string& prefix);

    FixedTextEngine fText;
    const int32 fWidth;
    const int32 fHeight;
    mutable std::mutex fMutex;
    mutable std::condition_variable fChanged;
    std::map<NativeWindowId, std::unique_ptr<Window>> fWindows;
    NativeWindowId fNextId = 1;
    uint64 fNextStackKey = 1;
    std::thread fDumpThread;
    int fWakePipe[2] = {-1, -1};
    int32 fPointerX = 0;
    int32 fPointerY = 0;
    NativeWindowId fPointerWindow = 0; // the window under the pointer
    NativeWindowId fPressWindow = 0;   // the window that took the last press
};

} // namespace kit

#endif
