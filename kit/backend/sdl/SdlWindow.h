// One native window of the SDL display: the SDL window, its X11 extras, and
// its pixels, which the kit draws into (the window's own surface when it
// has the kit's layout). LockPixels and UnlockPixels may be called on any
// thread; everything else runs on the display thread.
#ifndef KIT_BACKEND_SDL_SDL_WINDOW_H
#define KIT_BACKEND_SDL_SDL_WINDOW_H

#include "kit/backend/Display.h"
#include "kit/backend/sdl/X11Window.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Surface;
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

    // The window's pixels, lent until UnlockPixels (see
    // Display::LockPixels): waits while the display thread wants a turn.
    PixelBuffer LockPixels();
    // Ends the loan; `drawn` reaches the screen at the next Flush. Returns
    // true when the display thread must be told.
    bool UnlockPixels(const PixelRect& drawn);
    // The whole window is drawn again at the next Flush (after an expose).
    void Invalidate();
    // Takes the window's surface again at the next Flush, after SDL let
    // it go (a new size): the pixels shown so far are kept.
    void RenewSurface();
    // Puts waiting pixels on the screen; while they are lent, only notes
    // that it wants them, and UnlockPixels asks for the Flush again.
    void Flush();

private:
    void ApplyStyle();
    // Adds an area (window pixels) to what the next Flush puts on the screen.
    void AddDirty(const PixelRect& area);
    PixelRect TakeDirty();
    // The rest under the lock. The window's surface as SDL has it now,
    // given the pixels shown so far (`kept`, keptWidth x keptHeight).
    void TakeSurface(const std::vector<uint32>& kept, int32 keptWidth, int32 keptHeight);
    // Row y of what Present writes into.
    uint32* Row(int32 y) const;
    // The pixels shown so far, fWidth x fHeight.
    std::vector<uint32> CopyOfPixels() const;
    // A width x height picture as the window's pixels, blank beyond it.
    void PutPixels(const std::vector<uint32>& pixels, int32 width, int32 height);

    SDL_Window* fWindow;
    WindowStyle fStyle;
    EventSink* fSink;
    X11Window fX11;
    bool fShown = false;

    // Guards the pixels, their size, fDirty and the loan. The kit draws
    // straight into the window's surface when it has the kit's layout
    // (32-bit, 0xRRGGBB) and size: then no other copy is kept. Otherwise,
    // and while the window has no surface yet, it draws into fPixels, which
    // Flush blits.
    mutable std::mutex fLock;
    std::condition_variable fTurnTaken; // the display thread had the turn it wanted
    SDL_Surface* fSurface = nullptr;
    bool fDirect = false; // the kit draws into fSurface
    std::vector<uint32> fPixels;
    int32 fWidth;
    int32 fHeight;
    PixelRect fDirty; // what waits for the screen; empty when width is 0
    bool fLent = false;
    bool fTurnWanted = false;   // a Flush found the pixels lent
    bool fRenewPending = false; // SDL let the surface go
};

} // namespace kit

#endif
