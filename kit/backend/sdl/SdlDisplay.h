// The SDL2 implementation of the Display: real windows on a desktop.
//
// One display thread owns SDL: it initialises the video subsystem, creates
// and changes every window, polls input and calls the windows' EventSinks.
// Other threads hand it commands and wait for them; the windows' pixels
// are lent and given back without it, and a window given back wakes it.
// Called on the display thread itself (from an EventSink), a command runs
// at once.
#ifndef KIT_BACKEND_SDL_DISPLAY_H
#define KIT_BACKEND_SDL_DISPLAY_H

#include "kit/backend/Display.h"
#include "kit/backend/sdl/SdlTextEngine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

union SDL_Event;

namespace kit {

class SdlWindow;
class X11PointerWatch;

// The SDL display, or null when no display can be reached (no DISPLAY or
// WAYLAND_DISPLAY, SDL cannot open the video subsystem, or another SDL
// display is open in this process).
std::unique_ptr<Display> OpenSdlDisplay();

class SdlDisplay : public Display {
public:
    SdlDisplay();
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Starts the display thread; false (and the thread gone) when SDL fails.
    bool Start();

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
    TextEngine& Text() override;

protected:
    // GDK_SCALE, else the X server's Xft.dpi.
    PixelScale DesktopScale() override;

private:
    typedef std::function<void()> Command;

    // Display thread.
    void Run(std::promise<bool>* started);
    bool InitSdl();
    void WaitForWork();
    void RunCommands();
    void FlushWindows();
    void Dispatch(const SDL_Event& event);
    void DispatchButton(const SDL_Event& event);
    void DispatchWheel(const SDL_Event& event);
    void DispatchWindowEvent(const SDL_Event& event);
    bool AnyMenuShown() const;
    void CloseMenusOnOutsidePress(SdlWindow* target, int32 x, int32 y);
    void CloseMenus();
    void WatchOutsidePresses();
    bool GlobalPointer(int32* x, int32* y);
    void FollowHeldPointer();
    void NoteHeldPointer(const SdlWindow* window, int32 x, int32 y);
    SdlWindow* FindBySdlId(uint32 sdlId) const;
    SdlWindow* Find(NativeWindowId id) const;
    NativeWindowId IdOf(const SdlWindow* window) const;

    // Any thread.
    // The window, looked up under fWindowsLock; its owner keeps it alive.
    SdlWindow* Lookup(NativeWindowId id) const;
    void Call(Command command);
    void WithWindow(NativeWindowId id, std::function<void(SdlWindow&)> action);
    void Wake();

    std::thread fThread;
    std::thread::id fThreadId;
    uint32 fWakeEvent = 0;
    std::atomic<bool> fWakePending{false};
    bool fStopping = false; // display thread only
    uint32 fButtons = 0;    // display thread only: the kit's mask of pressed buttons
    // Display thread only: the window that took the press while buttons are
    // held, and the pointer on the screen as last told to it.
    NativeWindowId fHeldWindow = 0;
    int32 fHeldX = 0;
    int32 fHeldY = 0;

    std::unique_ptr<X11PointerWatch> fPointerWatch; // display thread only, from the first menu

    std::mutex fCommandLock;
    std::deque<Command> fCommands;
    std::condition_variable fCommandsWaiting;

    // Written by the display thread only, under fWindowsLock; read by
    // Lookup under the lock and by the display thread without it.
    mutable std::mutex fWindowsLock;
    std::map<NativeWindowId, std::unique_ptr<SdlWindow>> fWindows;
    std::once_flag fTextOnce;
    std::unique_ptr<SdlTextEngine> fText; // made on first use: finding the font takes a while
    NativeWindowId fLastId = 0;
};

} // namespace kit

#endif
