// One native window of the SDL display: the SDL window, its X11 extras, and
// the pixels that the kit presented for it. Present may be called on any
// thread; everything else runs on the display thread.
#ifndef KIT_BACKEND_SDL_SDL_WINDOW_H
#define KIT_BACKEND_SDL_SDL_WINDOW_H

#include "kit/backend/Display.h"
#include "kit/backend/sdl/X11Window.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

namespace kit {

class SdlWindow {
public:
    // Null, with SDL's reason on standard error, when SDL refuses the window.
    static std::unique_ptr<SdlWindow> Create(const std::string& title, const PixelRect& frame,
                                             const WindowStyle& style, EventSink* sink);
    SdlWindow(SDL_Window* window, const WindowStyle& style, EventSink* sink, int32 width,
              int32 height);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    EventSink* Sink() const { return fSink; }
    bool IsPopupMenu() const { return fStyle.popupMenu; }
    bool IsShown() const { return fShown; }
    uint32 SdlId() const;
    // Whether the window pixel (x, y) lies inside the window.
    bool Contains(int32 x, int32 y) const;
    // Whether the screen pixel (x, y) lies inside the shown window.
    bool CoversScreenPoint(int32 x, int32 y) const;
    // The window's left-top corner on the screen.
    void Position(int32* left, int32* top) const;

    void SetTitle(const std::string& title);
    void Move(int32 left, int32 top);
    void Resize(int32 width, int32 height);
    void Show();
    void Hide();
    // Above the other windows of its layer, without taking the focus.
    void Raise();
    // The modifier keys held now, as the kit's bits.
    uint32 HeldModifiers() const;
    void SetIcons(const IconImage& small, const IconImage& large);

    // Copies `area` of the picture into the window's pixels. Returns true
    // when the window had nothing waiting before, so the display thread must
    // be told. Only the areas presented since the last Flush reach the
    // screen at the next.
    bool Present(const uint32* pixels, int32 width, int32 height, int32 stride,
                 const PixelRect& area);
    // The whole window is drawn again at the next Flush (after an expose).
    void Invalidate();
    // Puts waiting pixels on the screen.
    void Flush();

private:
    void ApplyStyle();
    // Adds an area (window pixels) to what the next Flush puts on the screen.
    void AddDirty(const PixelRect& area);
    PixelRect TakeDirty();

    SDL_Window* fWindow;
    WindowStyle fStyle;
    EventSink* fSink;
    X11Window fX11;
    bool fShown = false;

    mutable std::mutex fLock; // guards the pixels, their size and fDirty
    std::vector<uint32> fPixels;
    int32 fWidth;
    int32 fHeight;
    PixelRect fDirty; // what waits for the screen; empty when width is 0
};

} // namespace kit

#endif
