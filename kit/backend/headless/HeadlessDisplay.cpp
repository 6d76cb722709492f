/*
 * Keeps a screen of windows in memory and plays both window system and user for it. Drawing
 * borrows a window's pixels with LockPixels and returns them with UnlockPixels; reads go through
 * AwaitPixels, which waits for that return. Input calls pick a window by stacking order and call
 * its sink directly. fMutex guards the windows and the pointer state, and fChanged wakes waiters
 * when a loan ends, a count rises or a window goes. The private lookups expect the caller to hold
 * fMutex, which is not recursive, so code under it must not call the public methods that lock.
 */
#include "kit/backend/headless/HeadlessDisplay.h"

#include "kit/private/image/AtomicFile.h"
#include "kit/private/image/PngWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace kit {

namespace {

// Opaque white, the content of a new window and of any area that growing one uncovers.
constexpr uint32 kWhiteWord = 0xffffffff;

// The write end of the dump thread's pipe; the signal handler only writes a
// byte to it, which is async-signal-safe.
std::atomic<int> sDumpPipe{-1};

void DumpSignal(int)
{
    // The value is -1 until StartDumpThread has a pipe and again once the destructor begins; the
    // signal is then ignored.
    int fd = sDumpPipe.load();
    if (fd >= 0) {
        char byte = 'd';
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    }
}

// Copies `count` pixels, made opaque, two at a time: the kit writes the
// alpha of its colours, the screen has none, and one word at a time the
// compiler leaves it unvectorised.
void CopyOpaque(uint32* to, const uint32* from, int32 count)
{
    // Sets the alpha byte of both words, so it does not matter which pixel lies in the low half.
    constexpr uint64 kOpaquePair = 0xff000000ff000000ull;
    int32 x = 0;
    for (; x + 2 <= count; x += 2) {
        uint64 pair;
        // Going through memcpy avoids reading the 32-bit pixels through a 64-bit pointer, which
        // would break alignment and aliasing rules.
        std::memcpy(&pair, from + x, sizeof pair);
        pair |= kOpaquePair;
        std::memcpy(to + x, &pair, sizeof pair);
    }
    // An odd count leaves one pixel: with 5, the pairs cover 0 to 3 and this copies pixel 4.
    if (x < count)
        to[x] = from[x] | 0xff000000u;
}

int32 Layer(const WindowStyle& style)
{
    // Tested first, so a pop-up that is also marked floating still lands in the top layer.
    if (style.popupMenu)
        return 2;
    return style.floating ? 1 : 0;
}

// The dump separates fields with tabs and windows with newlines, so neither may appear raw in a
// title. Escaping the backslash too keeps a real tab distinct from a title that spells out a
// backslash and a t.
std::string EscapeTitle(const std::string& title)
{
    std::string escaped;
    for (char c : title) {
        if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// Accepts sizes from 1 to 16384 each way and leaves the outputs alone on failure, so the caller's
// defaults survive. The extra %c catches trailing text: "800x600" converts two items and passes,
// "800x600px" converts three and is refused.
bool ParseScreenSize(const char* text, int32* width, int32* height)
{
    int w = 0;
    int h = 0;
    char extra = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 ||
        h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace

struct HeadlessDisplay::Window {
    NativeWindowId id = 0;
    std::string title;
    PixelRect frame;
    WindowStyle style;
    EventSink* sink = nullptr;
    bool visible = false;
    // Higher is nearer the top within a layer. Keys come from a rising counter, so no two windows
    // share one.
    uint64 stackKey = 0;
    std::vector<uint32> pixels;
    bool lent = false;         // to the kit's window, between LockPixels and UnlockPixels
    // Mutable because the const read methods count themselves in and out.
    mutable int32 readers = 0; // reads waiting for the pixels to come back
    uint64 presents = 0;
    uint64 pulses = 0;
    int32 smallIcon = 0;
    int32 largeIcon = 0;

    // The right and bottom edges are outside: left 10 and width 5 cover x from 10 to 14.
    bool Contains(int32 x, int32 y) const
    {
        return x >= frame.left && x < frame.left + frame.width && y >= frame.top &&
               y < frame.top + frame.height;
    }
};

HeadlessDisplay::HeadlessDisplay(int32 width, int32 height) : fWidth(width), fHeight(height)
{
    const char* prefix = std::getenv("KIT_HEADLESS_DUMP");
    // An empty value counts as unset.
    if (prefix != nullptr && *prefix != '\0')
        StartDumpThread(prefix);
}

HeadlessDisplay::~HeadlessDisplay()
{
    // Only joinable if StartDumpThread succeeded. The order matters: the handler loses the
    // descriptor before it is closed, closing the write end makes the read in DumpLoop return 0
    // and end the thread, and the read end is closed once the thread no longer uses it.
    if (fDumpThread.joinable()) {
        sDumpPipe.store(-1);
        close(fWakePipe[1]);
        fDumpThread.join();
        close(fWakePipe[0]);
    }
}

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::FromEnvironment()
{
    int32 width = 1024;
    int32 height = 768;
    const char* size = std::getenv("KIT_SCREEN");
    if (size != nullptr && !ParseScreenSize(size, &width, &height))
        std::fprintf(stderr, "kit: KIT_SCREEN=%s is not WxH; using 1024x768\n", size);
    return std::make_unique<HeadlessDisplay>(width, height);
}

HeadlessDisplay* HeadlessDisplay::Active()
{
    return dynamic_cast<HeadlessDisplay*>(&Display::Get());
}

// The caller holds fMutex, and the result is good only until that is released, as DestroyWindow
// may then free the window.
HeadlessDisplay::Window* HeadlessDisplay::Find(NativeWindowId id)
{
    auto found = fWindows.find(id);
    return found != fWindows.end() ? found->second.get() : nullptr;
}

const HeadlessDisplay::Window* HeadlessDisplay::Find(NativeWindowId id) const
{
    auto found = fWindows.find(id);
    return found != fWindows.end() ? found->second.get() : nullptr;
}

// Display.

PixelRect HeadlessDisplay::ScreenFrame()
{
    return {0, 0, Scale().ToDevice(fWidth), Scale().ToDevice(fHeight)};
}

// The window starts hidden, white and at least one pixel each way. Ids start at 1 and are not
// reused, so 0 can mean "no window" and an old id kept in the pointer state finds nothing.
NativeWindowId HeadlessDisplay::CreateWindow(const std::string& title, const PixelRect& frame,
                                             const WindowStyle& style, EventSink* sink)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto window = std::make_unique<Window>();
    window->id = fNextId++;
    window->title = title;
    window->frame = frame;
    window->frame.width = std::max<int32>(frame.width, 1);
    window->frame.height = std::max<int32>(frame.height, 1);
    window->style = style;
    window->sink = sink;
    window->stackKey = fNextStackKey++;
    window->pixels.assign(size_t(window->frame.width) * size_t(window->frame.height), kWhiteWord);
    NativeWindowId id = window->id;
    fWindows.emplace(id, std::move(window));
    return id;
}

void HeadlessDisplay::DestroyWindow(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fWindows.erase(id);
    // Whoever waits in LockPixels or AwaitPixels for this window must wake to see that it is gone.
    fChanged.notify_all();
}

void HeadlessDisplay::SetTitle(NativeWindowId id, const std::string& title)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Window* window = Find(id))
        window->title = title;
}

void HeadlessDisplay::MoveWindow(NativeWindowId id, int32 left, int32 top)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Window* window = Find(id)) {
        window->frame.left = left;
        window->frame.top = top;
    }
}

void HeadlessDisplay::ResizeWindow(NativeWindowId id, int32 width, int32 height)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Window* window = Find(id);
    if (window == nullptr)
        return;
    // Same minimum as in CreateWindow, so the pixel vector is never empty.
    width = std::max<int32>(width, 1);
    height = std::max<int32>(height, 1);
    // Keeps the top left part that fits both sizes. Going from 100 x 50 to 80 x 60 keeps 80 x 50
    // pixels and leaves the ten new rows at the bottom white.
    std::vector<uint32> pixels(size_t(width) * size_t(height), kWhiteWord);
    int32 keepWidth = std::min(width, window->frame.width);
    int32 keepHeight = std::min(height, window->frame.height);
    for (int32 y = 0; y < keepHeight; y++) {
        // Copied row by row because the old and new rows differ in length.
        const uint32* from = window->pixels.data() + size_t(y) * size_t(window->frame.width);
        std::copy(from, from + keepWidth, pixels.data() + size_t(y) * size_t(width));
    }
    window->pixels = std::move(pixels);
    window->frame.width = width;
    window->frame.height = height;
}

void HeadlessDisplay::ShowWindow(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Window* window = Find(id)) {
        window->visible = true;
        // A fresh key puts the window on top of its layer, even if it was already visible.
        window->stackKey = fNextStackKey++;
    }
}

void HeadlessDisplay::RaiseWindow(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Window* window = Find(id);
    // A hidden window is left alone; ShowWindow will give it a new key anyway.
    if (window != nullptr && window->visible)
        window->stackKey = fNextStackKey++;
}

void HeadlessDisplay::HideWindow(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // The stacking key stays, so a hidden window keeps its place in the list from Windows.
    if (Window* window = Find(id))
        window->visible = false;
}

void HeadlessDisplay::SetIcons(NativeWindowId id, const IconImage& small, const IconImage& large)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Window* window = Find(id)) {
        // Only the widths are kept, for IconSizes to report.
        window->smallIcon = small.width;
        window->largeIcon = large.width;
    }
}

// Lends out the window's own storage, not a copy. The mutex is released on return; from then on
// the lent flag is what holds readers back until UnlockPixels.
PixelBuffer HeadlessDisplay::LockPixels(NativeWindowId id)
{
    std::unique_lock<std::mutex> lock(fMutex);
    Window* window = nullptr;
    // A read that waited for the pixels has them first.
    fChanged.wait(lock, [&] {
        window = Find(id);
        // Pixels already lent are handed out again at once: the waiting readers need that very
        // loan to end, so queueing behind them would block both sides.
        return window == nullptr || window->lent || window->readers == 0;
    });
    if (window == nullptr)
        return PixelBuffer();
    window->lent = true;
    return {window->pixels.data(), window->frame.width, window->frame.height, window->frame.width};
}

void HeadlessDisplay::UnlockPixels(NativeWindowId id, const PixelRect& drawn)
{
    std::lock_guard<std::mutex> lock(fMutex);
    Window* window = Find(id);
    if (window == nullptr)
        return;
    window->lent = false;
    // An empty rectangle ends the loan without counting as a present.
    if (drawn.width > 0 && drawn.height > 0)
        window->presents++;
    // Wakes reads waiting for the pixels as well as WaitForPresent.
    fChanged.notify_all();
}

const HeadlessDisplay::Window* HeadlessDisplay::AwaitPixels(std::unique_lock<std::mutex>& lock,
                                                            NativeWindowId id) const
{
    const Window* window = Find(id);
    if (window == nullptr || !window->lent)
        return window;
    // Announces the read, so the next LockPixels waits its turn and a window that redraws without
    // pause cannot starve its readers.
    window->readers++;
    fChanged.wait(lock, [&] {
        // Looked up again on every wake, because the mutex was free during the wait and the window
        // may have been destroyed.
        window = Find(id);
        return window == nullptr || !window->lent;
    });
    // With two readers the first leaves the count at 1 and the second brings it to 0 and notifies.
    // The reader still holds the mutex here, so drawing cannot resume before it copies the pixels
    // or waits again. A destroyed window took its count with it.
    if (window != nullptr && --window->readers == 0)
        fChanged.notify_all(); // a LockPixels waiting behind the read goes on once it is done
    return window;
}

// Test API.

std::vector<const HeadlessDisplay::Window*> HeadlessDisplay::Stacked() const
{
    std::vector<const Window*> stacked;
    for (const auto& entry : fWindows)
        stacked.push_back(entry.second.get());
    // The layer decides before the key: a floating window with key 3 lies above a normal one with
    // key 9.
    std::sort(stacked.begin(), stacked.end(), [](const Window* a, const Window* b) {
        int32 layerA = Layer(a->style);
        int32 layerB = Layer(b->style);
        return layerA != layerB ? layerA < layerB : a->stackKey < b->stackKey;
    });
    return stacked;
}

Picture HeadlessDisplay::Screen() const
{
    const int32 width = Scale().ToDevice(fWidth);
    const int32 height = Scale().ToDevice(fHeight);
    std::unique_lock<std::mutex> lock(fMutex);
    Picture screen{width, height,
                   std::vector<uint32>(size_t(width) * size_t(height), kDesktopColor)};
    // Ids rather than pointers, since AwaitPixels may release the mutex and let any of these
    // windows be destroyed meanwhile.
    std::vector<NativeWindowId> stacked;
    for (const Window* window : Stacked())
        stacked.push_back(window->id);
    // Bottom to top, each window once its drawing under way is done.
    for (NativeWindowId id : stacked) {
        const Window* window = AwaitPixels(lock, id);
        if (window == nullptr || !window->visible)
            continue;
        // Clips the window to the screen. With left -20 and width 100, columns 0 to 79 are drawn,
        // starting from the window's own column 20.
        const PixelRect& frame = window->frame;
        const int32 left = std::max<int32>(frame.left, 0);
        const int32 right = std::min(frame.left + frame.width, width);
        const int32 bottom = std::min(frame.top + frame.height, height);
        // The test of left against right skips a window wholly beside the screen, whose pixel
        // count would be negative.
        for (int32 y = std::max<int32>(frame.top, 0); y < bottom && left < right; y++) {
            const uint32* from =
                window->pixels.data() + size_t(y - frame.top) * size_t(frame.width);
            CopyOpaque(screen.pixels.data() + size_t(y) * size_t(width) + left,
                       from + (left - frame.left), right - left);
        }
    }
    return screen;
}

// Unlike Screen, this reads hidden windows too and does not clip to the screen.
Picture HeadlessDisplay::WindowPixels(NativeWindowId id) const
{
    std::unique_lock<std::mutex> lock(fMutex);
    const Window* window = AwaitPixels(lock, id);
    if (window == nullptr)
        return Picture();
    Picture picture{window->frame.width, window->frame.height,
                    std::vector<uint32>(window->pixels.size())};
    CopyOpaque(picture.pixels.data(), window->pixels.data(), int32(window->pixels.size()));
    return picture;
}

std::vector<WindowInfo> HeadlessDisplay::Windows() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<WindowInfo> windows;
    for (const Window* window : Stacked()) {
        // The size is taken before the entry is added, so the bottom window gets order 0. Hidden
        // windows take up positions as well.
        windows.push_back({window->id, window->title, window->frame, window->style, window->visible,
                           int32(windows.size())});
    }
    return windows;
}

std::optional<WindowInfo> HeadlessDisplay::FindWindow(const std::string& title) const
{
    std::vector<WindowInfo> windows = Windows();
    // Walks from the top down, so of several windows with one title the highest wins, hidden or
    // not.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (window->title == title)
            return *window;
    }
    return std::nullopt;
}

std::pair<int32, int32> HeadlessDisplay::IconSizes(NativeWindowId id) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* window = Find(id);
    if (window == nullptr)
        return {0, 0};
    return {window->smallIcon, window->largeIcon};
}

// The caller holds fMutex. Hidden windows are passed over, so a click goes through to what is
// visible below.
const HeadlessDisplay::Window* HeadlessDisplay::WindowAt(int32 x, int32 y) const
{
    std::vector<const Window*> stacked = Stacked();
    for (auto window = stacked.rbegin(); window != stacked.rend(); ++window) {
        if ((*window)->visible && (*window)->Contains(x, y))
            return *window;
    }
    return nullptr;
}

bool HeadlessDisplay::Click(int32 x, int32 y, int32 clicks, uint32 modifiers)
{
    // Sinks only post messages, so calling them under the mutex is safe, and
    // it keeps DestroyWindow's promise that a sink is not called afterwards.
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* target = WindowAt(x, y);
    if (target == nullptr || !target->style.popupMenu) {
        bool closedMenu = false;
        for (const Window* window : Stacked()) {
            if (window->visible && window->style.popupMenu) {
                // The sink is only told; the display does not hide the pop-up itself.
                window->sink->OutsideClick();
                closedMenu = true;
            }
        }
        // The click is used up here, and counts as delivered even over the bare desktop.
        if (closedMenu)
            return true;
    }
    if (target == nullptr)
        return false;
    MouseInput input{MouseEventKind::Down, x, y, kPrimaryButton, modifiers, clicks};
    SendMouse(target, input);
    input.kind = MouseEventKind::Up;
    // By the time of the release no button is held any more.
    input.buttons = 0;
    SendMouse(target, input);
    return true;
}

bool HeadlessDisplay::DoubleClick(int32 x, int32 y, uint32 modifiers)
{
    // Each click takes the mutex anew, so windows may change in between. If the first reaches
    // nothing, the second is not sent.
    return Click(x, y, 1, modifiers) && Click(x, y, 2, modifiers);
}

bool HeadlessDisplay::Wheel(int32 x, int32 y, float dx, float dy, uint32 modifiers)
{
    // Open pop-ups are not told about a wheel turn outside them, unlike in Click.
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* target = WindowAt(x, y);
    if (target == nullptr)
        return false;
    MouseInput input{MouseEventKind::Wheel, x, y, 0, modifiers};
    input.wheelX = dx;
    input.wheelY = dy;
    SendMouse(target, input);
    return true;
}

// A mouse event at a screen point, told in the window's own coordinates.
void HeadlessDisplay::SendMouse(const Window* target, MouseInput input)
{
    // The input is a copy, so Click can send its own again with screen coordinates intact. A point
    // at x 130 over a window at left 100 arrives as 30.
    input.x -= target->frame.left;
    input.y -= target->frame.top;
    target->sink->MouseEvent(input);
}

bool HeadlessDisplay::MoveMouse(int32 x, int32 y, uint32 buttons)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fPointerX = x;
    fPointerY = y;
    const Window* under = WindowAt(x, y);
    const NativeWindowId underId = under != nullptr ? under->id : 0;
    if (fPointerWindow != underId && buttons == 0) {
        // The window left behind may have been destroyed since, in which case there is no one to
        // tell.
        if (const Window* left = Find(fPointerWindow))
            left->sink->MouseEvent(MouseInput{MouseEventKind::Exited});
    }
    // Becomes 0 over the bare desktop.
    fPointerWindow = underId;
    // While a button is held, the window that took the press follows the
    // pointer, as X grabs it.
    const Window* target =
        buttons != 0 && Find(fPressWindow) != nullptr ? Find(fPressWindow) : under;
    if (target == nullptr)
        return false;
    SendMouse(target, MouseInput{MouseEventKind::Moved, x, y, buttons});
    return true;
}

// Unlike Click, this records the pointer and the pressed window, so that later moves with a button
// held and the Release go to that window. It does not tell open pop-ups about an outside click.
bool HeadlessDisplay::Press(int32 x, int32 y, uint32 buttons, int32 clicks, uint32 modifiers)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fPointerX = x;
    fPointerY = y;
    const Window* target = WindowAt(x, y);
    if (target == nullptr)
        return false;
    fPressWindow = target->id;
    SendMouse(target, MouseInput{MouseEventKind::Down, x, y, buttons, modifiers, clicks});
    return true;
}

// Goes to the window that took the press even if the point is now outside it, so the coordinates
// it receives can be negative or beyond its size. Only if that window is gone, or there was no
// press, does the window under the point get it.
bool HeadlessDisplay::Release(int32 x, int32 y)
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* target = Find(fPressWindow);
    fPressWindow = 0;
    if (target == nullptr)
        target = WindowAt(x, y);
    if (target == nullptr)
        return false;
    SendMouse(target, MouseInput{MouseEventKind::Up, x, y});
    return true;
}

// Reports the point of the last MoveMouse or Press, or 0, 0 before either.
bool HeadlessDisplay::PointerPosition(int32* x, int32* y)
{
    std::lock_guard<std::mutex> lock(fMutex);
    *x = fPointerX;
    *y = fPointerY;
    return true;
}

bool HeadlessDisplay::RequestClose(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* window = Find(id);
    if (window == nullptr)
        return false;
    // Only a request: the window stays until DestroyWindow is called.
    window->sink->CloseRequested();
    return true;
}

uint64 HeadlessDisplay::PresentCount(NativeWindowId id) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* window = Find(id);
    return window != nullptr ? window->presents : 0;
}

uint64 HeadlessDisplay::PulseCount(NativeWindowId id) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    const Window* window = Find(id);
    return window != nullptr ? window->pulses : 0;
}

void HeadlessDisplay::NotePulse(NativeWindowId id)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (Window* window = Find(id)) {
        window->pulses++;
        fChanged.notify_all();
    }
}

// Read the count, start the action, then wait with that count as `after`: a present that came in
// between is not missed, because the condition is tested before sleeping. With `after` at 3, it
// returns once the count is 4 or more.
bool HeadlessDisplay::WaitFor(NativeWindowId id, uint64 after, bigtime_t timeout, bool pulses) const
{
    std::unique_lock<std::mutex> lock(fMutex);
    return fChanged.wait_for(lock, std::chrono::microseconds(timeout), [&] {
        const Window* window = Find(id);
        // An unknown or destroyed window never meets the condition, so the call lasts the whole
        // timeout and returns false.
        return window != nullptr && (pulses ? window->pulses : window->presents) > after;
    });
}

bool HeadlessDisplay::WaitForPresent(NativeWindowId id, uint64 after, bigtime_t timeout) const
{
    return WaitFor(id, after, timeout, false);
}

bool HeadlessDisplay::WaitForPulse(NativeWindowId id, uint64 after, bigtime_t timeout) const
{
    return WaitFor(id, after, timeout, true);
}

// Dumps.

bool HeadlessDisplay::WriteDump(const std::string& prefix) const
{
    // Must run without fMutex held, since Screen and Windows each take it.
    Picture screen = Screen();
    std::string list;
    for (const WindowInfo& window : Windows()) {
        list += EscapeTitle(window.title) + '\t' + std::to_string(window.frame.left) + ',' +
                std::to_string(window.frame.top) + ',' + std::to_string(window.frame.width) + ',' +
                std::to_string(window.frame.height) + '\t' +
                (window.visible ? "visible" : "hidden") + '\t' + std::to_string(window.order) +
                '\n';
    }
    bool pictureWritten = PngWriter::Write(prefix + ".png", screen.pixels.data(), screen.width,
                                           screen.height, screen.width);
    // The list is written first and the picture's result tested after, so a failed picture does
    // not keep the list from being written.
    return AtomicFile::Write(prefix + ".txt", list) && pictureWritten;
}

void HeadlessDisplay::StartDumpThread(const std::string& prefix)
{
    // Close-on-exec keeps the write end out of programs this process starts; a copy held there
    // would stop DumpLoop from seeing the pipe close. On failure no thread starts, and the display
    // works without dumps.
    if (pipe2(fWakePipe, O_CLOEXEC) != 0) {
        std::perror("kit: cannot set up KIT_HEADLESS_DUMP");
        return;
    }
    // Stored before the handler is installed, so the first signal already finds the pipe.
    sDumpPipe.store(fWakePipe[1]);
    struct sigaction action = {};
    action.sa_handler = DumpSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume. Without it the read in DumpLoop could fail when a
    // signal lands on that thread, and end the loop.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    // The thread stores its own copy of the prefix, so DumpLoop's reference outlives the caller's
    // string.
    fDumpThread = std::thread(&HeadlessDisplay::DumpLoop, this, prefix);
}

void HeadlessDisplay::DumpLoop(const std::string& prefix)
{
    char byte = 0;
    // Each byte makes one dump, so signals that arrive during a dump are served after it. A failed
    // dump is reported and the loop goes on; a closed pipe ends it.
    while (read(fWakePipe[0], &byte, 1) == 1) {
        if (!WriteDump(prefix))
            std::fprintf(stderr, "kit: cannot write the screen dump %s.png/.txt\n", prefix.c_str());
    }
}

} // namespace kit
