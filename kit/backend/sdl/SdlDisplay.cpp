#include "kit/backend/sdl/SdlDisplay.h"

#include "kit/backend/sdl/SdlWindow.h"
#include "kit/backend/sdl/X11PointerWatch.h"
#include "kit/backend/sdl/X11Resources.h"
#include "kit/private/thread/ThreadName.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kit {

namespace {

// SDL's video state is global: one SDL display per process.
std::atomic<bool> sOpen{false};

// How long the display thread sleeps when nothing happens; commands and
// presented pixels wake it at once.
constexpr int kIdleWaitMs = 500;
// While a menu is open, presses elsewhere on the screen are looked for this often.
constexpr int kMenuWatchMs = 20;

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool X11Reachable()
{
    return IsSet("DISPLAY");
}

bool DisplayReachable()
{
    return X11Reachable() || IsSet("WAYLAND_DISPLAY");
}

uint32 KitButton(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return kPrimaryButton;
    case SDL_BUTTON_RIGHT:
        return kSecondaryButton;
    case SDL_BUTTON_MIDDLE:
        return kTertiaryButton;
    default:
        return 0;
    }
}

uint32 KitButtons(Uint32 sdlState)
{
    uint32 buttons = 0;
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        if ((sdlState & SDL_BUTTON(button)) != 0)
            buttons |= KitButton(button);
    }
    return buttons;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) // GCC
#define KIT_LEAK_SANITIZER 1
#elif defined(__has_feature) // clang
#if __has_feature(address_sanitizer)
#define KIT_LEAK_SANITIZER 1
#endif
#endif

#if defined(KIT_LEAK_SANITIZER)
// SDL and its D-Bus connection keep a few allocations for the life of the
// process; under LeakSanitizer they are theirs to keep, not the kit's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libdbus-1\n";
}
#endif

std::unique_ptr<Display> OpenSdlDisplay()
{
    if (!DisplayReachable() || sOpen.exchange(true))
        return nullptr;
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Start())
        return nullptr; // the destructor lets the next caller try again
    return display;
}

SdlDisplay::SdlDisplay() = default;

SdlDisplay::~SdlDisplay()
{
    if (fThread.joinable()) {
        // Woken before the stop is queued: once the thread has seen the stop
        // it tears SDL down, and no wake-up may reach SDL then.
        Wake();
        {
            std::lock_guard<std::mutex> lock(fCommandLock);
            fCommands.push_back([this] { fStopping = true; });
        }
        fCommandsWaiting.notify_one();
        fThread.join();
    }
    sOpen = false;
}

bool SdlDisplay::Start()
{
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    fThread = std::thread(&SdlDisplay::Run, this, &started);
    if (result.get())
        return true;
    fThread.join();
    return false;
}

// ---- display thread ----

bool SdlDisplay::InitSdl()
{
    // The application handles its own signals and decides when to quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Windows that never take the focus still want their first click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Plain X11 images: small windows need no GPU context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only the desktop that the environment names; SDL_VIDEODRIVER still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, X11Reachable() ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "kit: cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    fWakeEvent = SDL_RegisterEvents(1);
    return fWakeEvent != static_cast<uint32>(-1);
}

void SdlDisplay::Run(std::promise<bool>* started)
{
    fThreadId = std::this_thread::get_id();
    NameThisThread(ProgramThreadName("display"));
    const bool ready = InitSdl();
    started->set_value(ready);
    if (!ready) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    while (!fStopping) {
        WaitForWork();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            Dispatch(event);
        FollowHeldPointer();
        WatchOutsidePresses();
        fWakePending = false;
        RunCommands();
        FlushWindows();
    }
    {
        std::lock_guard<std::mutex> lock(fWindowsLock);
        fWindows.clear();
    }
    fPointerWatch.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void SdlDisplay::WaitForWork()
{
    bool anyShown = false;
    for (auto& entry : fWindows)
        anyShown = anyShown || entry.second->IsShown();
    if (anyShown) {
        // SDL sleeps in the X connection until input or a pushed event.
        const bool watching = AnyMenuShown() || fButtons != 0;
        SDL_WaitEventTimeout(nullptr, watching ? kMenuWatchMs : kIdleWaitMs);
        return;
    }
    // With no window shown SDL would poll every millisecond instead.
    std::unique_lock<std::mutex> lock(fCommandLock);
    fCommandsWaiting.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs),
                              [this] { return !fCommands.empty(); });
}

void SdlDisplay::RunCommands()
{
    std::deque<Command> commands;
    {
        std::lock_guard<std::mutex> lock(fCommandLock);
        commands.swap(fCommands);
    }
    for (Command& command : commands)
        command();
}

void SdlDisplay::FlushWindows()
{
    for (auto& entry : fWindows)
        entry.second->Flush();
}

void SdlDisplay::Dispatch(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (SdlWindow* window = FindBySdlId(event.motion.windowID)) {
            NoteHeldPointer(window, event.motion.x, event.motion.y);
            window->Sink()->MouseEvent(MouseInput{MouseEventKind::Moved, event.motion.x,
                                                  event.motion.y, KitButtons(event.motion.state)});
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        DispatchButton(event);
        break;
    case SDL_MOUSEWHEEL:
        DispatchWheel(event);
        break;
    case SDL_WINDOWEVENT:
        DispatchWindowEvent(event);
        break;
    default:
        break;
    }
}

void SdlDisplay::DispatchButton(const SDL_Event& event)
{
    const SDL_MouseButtonEvent& button = event.button;
    const uint32 bit = KitButton(button.button);
    if (bit == 0)
        return;
    SdlWindow* window = FindBySdlId(button.windowID);
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // The mask after the event: a release reports the buttons still held.
    fButtons = down ? (fButtons | bit) : (fButtons & ~bit);
    if (down)
        CloseMenusOnOutsidePress(window, button.x, button.y);
    // An outside press may have closed (or destroyed) the window it hit.
    window = FindBySdlId(button.windowID);
    if (down && window != nullptr) {
        fHeldWindow = IdOf(window);
        GlobalPointer(&fHeldX, &fHeldY);
    }
    if (window != nullptr && window->IsShown() &&
        (!window->IsPopupMenu() || !down || window->Contains(button.x, button.y))) {
        window->Sink()->MouseEvent(MouseInput{down ? MouseEventKind::Down : MouseEventKind::Up,
                                              button.x, button.y, fButtons, window->HeldModifiers(),
                                              button.clicks});
    }
}

void SdlDisplay::DispatchWheel(const SDL_Event& event)
{
    const SDL_MouseWheelEvent& wheel = event.wheel;
    SdlWindow* window = FindBySdlId(wheel.windowID);
    if (window == nullptr || !window->IsShown())
        return;
    // SDL counts up and right as positive; the kit counts down and right.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    MouseInput input{MouseEventKind::Wheel, wheel.mouseX, wheel.mouseY, fButtons,
                     window->HeldModifiers()};
    input.wheelX = flip * wheel.preciseX;
    input.wheelY = -flip * wheel.preciseY;
    window->Sink()->MouseEvent(input);
}

bool SdlDisplay::AnyMenuShown() const
{
    for (auto& entry : fWindows) {
        if (entry.second->IsPopupMenu() && entry.second->IsShown())
            return true;
    }
    return false;
}

void SdlDisplay::CloseMenusOnOutsidePress(SdlWindow* target, int32 x, int32 y)
{
    if (target == nullptr || !target->IsPopupMenu() || !target->Contains(x, y))
        CloseMenus();
}

void SdlDisplay::CloseMenus()
{
    std::vector<NativeWindowId> menus;
    for (auto& entry : fWindows) {
        if (entry.second->IsPopupMenu() && entry.second->IsShown())
            menus.push_back(entry.first);
    }
    // A sink may close or destroy windows, so each is looked up again.
    for (NativeWindowId id : menus) {
        if (SdlWindow* menu = Find(id))
            menu->Sink()->OutsideClick();
    }
}

void SdlDisplay::WatchOutsidePresses()
{
    // Presses on the application's windows arrive through SDL; the watch
    // reports the others, which SDL never sees.
    if (fPointerWatch == nullptr) {
        if (!AnyMenuShown() || !X11Reachable())
            return;
        fPointerWatch = std::make_unique<X11PointerWatch>();
    }
    for (const X11PointerWatch::Press& press : fPointerWatch->TakePresses()) {
        bool onOwnWindow = false;
        for (auto& entry : fWindows)
            onOwnWindow = onOwnWindow || entry.second->CoversScreenPoint(press.x, press.y);
        if (!onOwnWindow && AnyMenuShown())
            CloseMenus();
    }
}

void SdlDisplay::DispatchWindowEvent(const SDL_Event& event)
{
    SdlWindow* window = FindBySdlId(event.window.windowID);
    if (window == nullptr)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        window->Sink()->CloseRequested();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        window->Sink()->MouseEvent(MouseInput{MouseEventKind::Exited, 0, 0, fButtons});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        window->Invalidate();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->RenewSurface(); // SDL lets the old surface go at its next look
        break;
    default:
        break;
    }
}

SdlWindow* SdlDisplay::FindBySdlId(uint32 sdlId) const
{
    for (auto& entry : fWindows) {
        if (entry.second->SdlId() == sdlId)
            return entry.second.get();
    }
    return nullptr;
}

NativeWindowId SdlDisplay::IdOf(const SdlWindow* window) const
{
    for (auto& entry : fWindows) {
        if (entry.second.get() == window)
            return entry.first;
    }
    return 0;
}

SdlWindow* SdlDisplay::Find(NativeWindowId id) const
{
    auto found = fWindows.find(id);
    return found != fWindows.end() ? found->second.get() : nullptr;
}

// ---- any thread ----

void SdlDisplay::Wake()
{
    if (fWakePending.exchange(true))
        return;
    SDL_Event event = {};
    event.type = fWakeEvent;
    SDL_PushEvent(&event);
}

void SdlDisplay::Call(Command command)
{
    if (std::this_thread::get_id() == fThreadId) {
        command();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard<std::mutex> lock(fCommandLock);
        fCommands.push_back([&command, &done] {
            command();
            done.set_value();
        });
    }
    fCommandsWaiting.notify_one();
    Wake();
    finished.wait();
}

void SdlDisplay::WithWindow(NativeWindowId id, std::function<void(SdlWindow&)> action)
{
    Call([this, id, &action] {
        if (SdlWindow* window = Find(id))
            action(*window);
    });
}

TextEngine& SdlDisplay::Text()
{
    std::call_once(fTextOnce, [this] { fText = std::make_unique<SdlTextEngine>(); });
    return *fText;
}

PixelRect SdlDisplay::ScreenFrame()
{
    PixelRect frame;
    Call([&frame] {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0)
            frame = {bounds.x, bounds.y, bounds.w, bounds.h};
    });
    return frame;
}

PixelScale SdlDisplay::DesktopScale()
{
    std::optional<std::string> dpi;
    if (X11Reachable())
        Call([&dpi] { dpi = X11Resources::Value("Xft.dpi", "Xft.Dpi"); });
    return PixelScale::FromDesktop(std::getenv("GDK_SCALE"), dpi ? dpi->c_str() : nullptr);
}

bool SdlDisplay::PointerPosition(int32* x, int32* y)
{
    bool known = false;
    Call([&] { known = GlobalPointer(x, y); });
    return known;
}

// On X, asked of the server itself: SDL's own answer may lag behind moves it
// did not see.
bool SdlDisplay::GlobalPointer(int32* x, int32* y)
{
    if (fPointerWatch == nullptr && X11Reachable())
        fPointerWatch = std::make_unique<X11PointerWatch>();
    if (fPointerWatch != nullptr && fPointerWatch->Where(x, y))
        return true;
    int globalX = 0;
    int globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    *x = globalX;
    *y = globalY;
    return true;
}

// A move that SDL reported to the held window needs no second report.
void SdlDisplay::NoteHeldPointer(const SdlWindow* window, int32 x, int32 y)
{
    if (fButtons == 0 || Find(fHeldWindow) != window)
        return;
    int32 left = 0;
    int32 top = 0;
    window->Position(&left, &top);
    fHeldX = left + x;
    fHeldY = top + y;
}

// While a button is held, the window that took the press hears of every
// move of the pointer. SDL tells only of moves relative to the window, and
// says nothing when a window moves along with the pointer (as a dragged
// window does), so the pointer is also followed on the screen.
void SdlDisplay::FollowHeldPointer()
{
    SdlWindow* held = fButtons != 0 ? Find(fHeldWindow) : nullptr;
    int32 x = 0;
    int32 y = 0;
    if (held == nullptr || !GlobalPointer(&x, &y) || (x == fHeldX && y == fHeldY))
        return;
    fHeldX = x;
    fHeldY = y;
    int32 left = 0;
    int32 top = 0;
    held->Position(&left, &top);
    held->Sink()->MouseEvent(MouseInput{MouseEventKind::Moved, x - left, y - top, fButtons});
}

NativeWindowId SdlDisplay::CreateWindow(const std::string& title, const PixelRect& frame,
                                        const WindowStyle& style, EventSink* sink)
{
    NativeWindowId id = 0;
    Call([&] {
        std::unique_ptr<SdlWindow> window = SdlWindow::Create(title, frame, style, sink);
        if (window == nullptr)
            return;
        std::lock_guard<std::mutex> lock(fWindowsLock);
        id = ++fLastId;
        fWindows.emplace(id, std::move(window));
    });
    return id;
}

void SdlDisplay::DestroyWindow(NativeWindowId id)
{
    Call([this, id] {
        std::unique_ptr<SdlWindow> doomed;
        {
            std::lock_guard<std::mutex> lock(fWindowsLock);
            auto found = fWindows.find(id);
            if (found == fWindows.end())
                return;
            doomed = std::move(found->second);
            fWindows.erase(found);
        }
    });
}

void SdlDisplay::SetTitle(NativeWindowId id, const std::string& title)
{
    WithWindow(id, [&title](SdlWindow& window) { window.SetTitle(title); });
}

void SdlDisplay::MoveWindow(NativeWindowId id, int32 left, int32 top)
{
    WithWindow(id, [=](SdlWindow& window) { window.Move(left, top); });
}

void SdlDisplay::ResizeWindow(NativeWindowId id, int32 width, int32 height)
{
    WithWindow(id, [=](SdlWindow& window) { window.Resize(width, height); });
}

void SdlDisplay::ShowWindow(NativeWindowId id)
{
    WithWindow(id, [](SdlWindow& window) { window.Show(); });
}

void SdlDisplay::RaiseWindow(NativeWindowId id)
{
    WithWindow(id, [](SdlWindow& window) { window.Raise(); });
}

void SdlDisplay::HideWindow(NativeWindowId id)
{
    WithWindow(id, [](SdlWindow& window) { window.Hide(); });
}

void SdlDisplay::SetIcons(NativeWindowId id, const IconImage& small, const IconImage& large)
{
    WithWindow(id, [&](SdlWindow& window) { window.SetIcons(small, large); });
}

SdlWindow* SdlDisplay::Lookup(NativeWindowId id) const
{
    std::lock_guard<std::mutex> lock(fWindowsLock);
    return Find(id);
}

// Without fWindowsLock while waiting: the display thread takes it to create
// and destroy windows, and a LockPixels may wait for the display thread.
PixelBuffer SdlDisplay::LockPixels(NativeWindowId id)
{
    SdlWindow* window = Lookup(id);
    return window != nullptr ? window->LockPixels() : PixelBuffer();
}

void SdlDisplay::UnlockPixels(NativeWindowId id, const PixelRect& drawn)
{
    SdlWindow* window = Lookup(id);
    if (window != nullptr && window->UnlockPixels(drawn))
        Wake();
}

} // namespace kit
