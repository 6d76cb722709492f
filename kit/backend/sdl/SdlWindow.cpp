/*
 * Keeps an SDL window and its pixels in step and carries what the kit draws to the screen. A
 * drawer borrows the pixels with LockPixels and returns them with UnlockPixels, which merges the
 * drawn area into one dirty rectangle; Flush then updates the screen from it. Drawing goes either
 * straight into SDL's surface or into a buffer that Flush blits, and TakeSurface decides which. A
 * loan outlasts the hold on fLock, so fLent and fTurnWanted let Flush put off its turn instead of
 * touching pixels in use.
 */
#include "kit/backend/sdl/SdlWindow.h"

#include "kit/backend/sdl/ModifierKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kit {

namespace {

// What a window shows before the kit presented anything.
constexpr uint32 kBlankPixel = 0xffffffff;

// A pop-up menu is borderless, on top and off the taskbar whatever the other fields say, and it
// loses the resizable flag.
Uint32 SdlFlags(const WindowStyle& style)
{
    // Hidden at first, so that ApplyStyle can set the X properties before the window is mapped.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style.borderless || style.popupMenu)
        flags |= SDL_WINDOW_BORDERLESS;
    if (style.floating || style.popupMenu)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // SDL takes one window type only; a menu is a menu even if it avoids focus.
    if (style.avoidFocus && !style.popupMenu)
        flags |= SDL_WINDOW_UTILITY;
    if (style.resizable && !style.popupMenu)
        flags |= SDL_WINDOW_RESIZABLE;
    if (style.popupMenu)
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    return flags;
}

// The surface borrows the icon's pixels rather than copying them, so they must outlive it. The
// pitch is in bytes: a 16-pixel row takes 64.
SDL_Surface* WrapIcon(const IconImage& icon)
{
    if (icon.pixels == nullptr || icon.width <= 0 || icon.height <= 0)
        return nullptr;
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32*>(icon.pixels), icon.width,
                                              icon.height, 32, icon.width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, const PixelRect& frame,
                                             const WindowStyle& style, EventSink* sink)
{
    // Raised to at least 1, so that the native window and the pixel buffer start with the same
    // size: 0 x 20 becomes 1 x 20.
    const int32 width = std::max<int32>(frame.width, 1);
    const int32 height = std::max<int32>(frame.height, 1);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), frame.left, frame.top, width, height, SdlFlags(style));
    if (window == nullptr) {
        std::fprintf(stderr, "kit: cannot create a window: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window, style, sink, width, height);
}

SdlWindow::SdlWindow(SDL_Window* window, const WindowStyle& style, EventSink* sink, int32 width,
                     int32 height)
    : fWindow(window), fStyle(style), fSink(sink), fX11(window),
      fPixels(static_cast<size_t>(width) * height, kBlankPixel), fWidth(width),
      fHeight(height), fDirty{0, 0, width, height}
{
    ApplyStyle();
}

SdlWindow::~SdlWindow()
{
    SDL_DestroyWindow(fWindow);
}

void SdlWindow::ApplyStyle()
{
    if (fStyle.avoidFocus || fStyle.popupMenu)
        fX11.AvoidFocus();
    if (fStyle.floating || fStyle.popupMenu)
        fX11.KeepAbove();
    if (fStyle.popupMenu)
        fX11.MakeOverrideRedirect();
    if (fStyle.borderless || fStyle.popupMenu)
        fX11.RemoveDecorations();
}

uint32 SdlWindow::SdlId() const
{
    return SDL_GetWindowID(fWindow);
}

// Takes fLock itself, so it must not be called with the lock held. The right and bottom edges are
// exclusive.
bool SdlWindow::Contains(int32 x, int32 y) const
{
    std::lock_guard<std::mutex> lock(fLock);
    return x >= 0 && y >= 0 && x < fWidth && y < fHeight;
}

bool SdlWindow::CoversScreenPoint(int32 x, int32 y) const
{
    if (!fShown)
        return false;
    int32 left = 0;
    int32 top = 0;
    Position(&left, &top);
    return Contains(x - left, y - top);
}

void SdlWindow::Position(int32* left, int32* top) const
{
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(fWindow, &x, &y);
    *left = x;
    *top = y;
}

void SdlWindow::SetTitle(const std::string& title)
{
    SDL_SetWindowTitle(fWindow, title.c_str());
}

void SdlWindow::Move(int32 left, int32 top)
{
    SDL_SetWindowPosition(fWindow, left, top);
}

void SdlWindow::Resize(int32 width, int32 height)
{
    width = std::max<int32>(width, 1);
    height = std::max<int32>(height, 1);
    const unsigned long above = fX11.SiblingAbove();
    SDL_SetWindowSize(fWindow, width, height);
    fX11.PlaceBelow(above); // a window that grows keeps its place among the others
    std::lock_guard<std::mutex> lock(fLock);
    // Copied while fWidth, fHeight and fDirect still describe the old pixels; with the new size,
    // Row would step through them wrongly.
    const std::vector<uint32> kept = CopyOfPixels();
    const int32 keptWidth = fWidth;
    const int32 keptHeight = fHeight;
    fWidth = width;
    fHeight = height;
    if (fSurface != nullptr) {
        TakeSurface(kept, keptWidth, keptHeight);
        return;
    }
    PutPixels(kept, keptWidth, keptHeight);
    AddDirty({0, 0, width, height});
}

void SdlWindow::RenewSurface()
{
    if (!fShown)
        return; // a hidden window takes its surface when it is shown
    std::lock_guard<std::mutex> lock(fLock);
    // Only a mark: Flush does the work, so that the surface is not replaced under a drawer who
    // holds the pixels.
    fRenewPending = true;
}

void SdlWindow::TakeSurface(const std::vector<uint32>& kept, int32 keptWidth, int32 keptHeight)
{
    fSurface = SDL_GetWindowSurface(fWindow);
    // Drawing directly needs the kit's pixel layout and a surface no smaller than the kit's size,
    // or full rows would run past its end. Without a surface, fPixels is used.
    fDirect = fSurface != nullptr && fSurface->format->format == SDL_PIXELFORMAT_RGB888 &&
              fSurface->w >= fWidth && fSurface->h >= fHeight;
    fRenewPending = false;
    PutPixels(kept, keptWidth, keptHeight);
    AddDirty({0, 0, fWidth, fHeight});
}

// Surface rows are pitch bytes apart, which may be more than fWidth * 4, hence the byte
// arithmetic; rows of fPixels have no gap.
uint32* SdlWindow::Row(int32 y) const
{
    if (!fDirect)
        return const_cast<uint32*>(&fPixels[static_cast<size_t>(y) * fWidth]);
    return reinterpret_cast<uint32*>(static_cast<uint8*>(fSurface->pixels) +
                                     ptrdiff_t(y) * fSurface->pitch);
}

std::vector<uint32> SdlWindow::CopyOfPixels() const
{
    std::vector<uint32> pixels(static_cast<size_t>(fWidth) * fHeight);
    for (int32 y = 0; y < fHeight; y++)
        std::copy_n(Row(y), fWidth, &pixels[static_cast<size_t>(y) * fWidth]);
    return pixels;
}

// The given pixels must be a copy, since fPixels is emptied or overwritten first. From 100 x 50 to
// 120 x 40, each row takes 100 old pixels and 20 blank ones, and the last 10 old rows are dropped.
void SdlWindow::PutPixels(const std::vector<uint32>& pixels, int32 width, int32 height)
{
    if (fDirect)
        std::vector<uint32>().swap(fPixels);
    else
        fPixels.assign(static_cast<size_t>(fWidth) * fHeight, kBlankPixel);
    const int32 keptWidth = std::min(width, fWidth);
    for (int32 y = 0; y < fHeight; y++) {
        uint32* row = Row(y);
        const int32 kept = y < height ? keptWidth : 0;
        std::copy_n(&pixels[static_cast<size_t>(y) * width], kept, row);
        std::fill(row + kept, row + fWidth, kBlankPixel);
    }
}

void SdlWindow::Show()
{
    if (fShown)
        return;
    // Without a window manager SDL hands a window the focus when it maps it.
    const X11Window::Focus focus = fX11.CurrentFocus();
    SDL_ShowWindow(fWindow);
    if (fStyle.avoidFocus || fStyle.popupMenu)
        fX11.RestoreFocus(focus);
    // Set before the next two calls, because neither of them renews the surface of a window that
    // is not shown.
    fShown = true;
    RenewSurface();
    Flush();
}

void SdlWindow::Hide()
{
    if (!fShown)
        return;
    SDL_HideWindow(fWindow);
    // Pixels and dirty area stay, and drawing can go on while hidden; the next Show asks for a
    // surface again and marks the whole window dirty.
    fShown = false;
}

void SdlWindow::Raise()
{
    if (!fShown)
        return;
    if (fX11.IsX11())
        fX11.Raise();
    else
        SDL_RaiseWindow(fWindow);
}

uint32 SdlWindow::HeldModifiers() const
{
    uint32 modifiers = 0;
    if (fX11.HeldModifiers(&modifiers))
        return modifiers;
    // SDL knows of keys only while one of the application's windows has the focus.
    return KitModifiers(SDL_GetModState(), {{KMOD_SHIFT, kShiftKey},
                                            {KMOD_CTRL, kControlKey},
                                            {KMOD_ALT, kCommandKey},
                                            {KMOD_GUI, kOptionKey}});
}

// Under X the window's own property carries both sizes; SDL's icon, which
// writes the same property, would keep a copy of its pixels in every window.
void SdlWindow::SetIcons(const IconImage& small, const IconImage& large)
{
    if (fX11.IsX11()) {
        fX11.SetIcons(small, large);
        return;
    }
    SDL_Surface* surface = WrapIcon(large.pixels != nullptr ? large : small);
    if (surface != nullptr) {
        SDL_SetWindowIcon(fWindow, surface);
        SDL_FreeSurface(surface);
    }
}

PixelBuffer SdlWindow::LockPixels()
{
    std::unique_lock<std::mutex> lock(fLock);
    // A drawer that locks again and again could keep the display thread out, so a new loan waits
    // while a turn is wanted.
    fTurnTaken.wait(lock, [this] { return fLent || !fTurnWanted; });
    fLent = true;
    // In pixels, not bytes: a pitch of 1280 gives a stride of 320.
    const int32 stride = fDirect ? fSurface->pitch / int32(sizeof(uint32)) : fWidth;
    return {Row(0), fWidth, fHeight, stride};
}

bool SdlWindow::UnlockPixels(const PixelRect& drawn)
{
    std::lock_guard<std::mutex> lock(fLock);
    fLent = false;
    const int32 left = std::max<int32>(drawn.left, 0);
    const int32 top = std::max<int32>(drawn.top, 0);
    const int32 right = std::min<int32>(drawn.left + drawn.width, fWidth);
    const int32 bottom = std::min<int32>(drawn.top + drawn.height, fHeight);
    // Only the first area after a clean state asks for a Flush, as later ones join a rectangle
    // that already waits. A postponed turn asks for one even when the clipped area is empty.
    // Clipping turns left -5, width 20 into left 0, width 15.
    const bool wasClean = fDirty.width == 0;
    if (left >= right || top >= bottom)
        return fTurnWanted;
    AddDirty({left, top, right - left, bottom - top});
    return wasClean || fTurnWanted;
}

void SdlWindow::Invalidate()
{
    std::lock_guard<std::mutex> lock(fLock);
    AddDirty({0, 0, fWidth, fHeight});
}

// Called with fLock held. Grows fDirty to the smallest rectangle around both areas: {0, 0, 10, 10}
// and {50, 20, 10, 10} become {0, 0, 60, 30}.
void SdlWindow::AddDirty(const PixelRect& area)
{
    if (fDirty.width == 0) {
        fDirty = area;
        return;
    }
    const int32 right = std::max(fDirty.left + fDirty.width, area.left + area.width);
    const int32 bottom = std::max(fDirty.top + fDirty.height, area.top + area.height);
    fDirty.left = std::min(fDirty.left, area.left);
    fDirty.top = std::min(fDirty.top, area.top);
    fDirty.width = right - fDirty.left;
    fDirty.height = bottom - fDirty.top;
}

PixelRect SdlWindow::TakeDirty()
{
    const PixelRect dirty = fDirty;
    fDirty = PixelRect();
    return dirty;
}

void SdlWindow::Flush()
{
    std::lock_guard<std::mutex> lock(fLock);
    // A shown window has work when its surface must be renewed, or when it has both a surface and
    // changed pixels. Areas drawn while hidden keep waiting in fDirty.
    const bool due = fShown && (fRenewPending || (fSurface != nullptr && fDirty.width > 0));
    if (fLent) {
        fTurnWanted = due;
        return;
    }
    if (fTurnWanted) {
        fTurnWanted = false;
        fTurnTaken.notify_all(); // a LockPixels goes on once this Flush is done
    }
    if (!due)
        return;
    if (fRenewPending)
        TakeSurface(CopyOfPixels(), fWidth, fHeight);
    if (fSurface == nullptr)
        return;
    const PixelRect dirty = TakeDirty();
    if (dirty.width <= 0 || dirty.height <= 0)
        return;
    SDL_Rect damaged = {dirty.left, dirty.top, dirty.width, dirty.height};
    if (!fDirect) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            fPixels.data(), fWidth, fHeight, 32, fWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (source == nullptr)
            return;
        // Window pixels are opaque: alpha is dropped, not blended.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        // The blit may write a clipped rectangle back into its last argument, so it gets a copy
        // and `damaged` stays whole for the update.
        SDL_Rect to = damaged;
        SDL_BlitSurface(source, &damaged, fSurface, &to);
        SDL_FreeSurface(source);
    }
    // Under the lock: the screen takes the surface's pixels while the kit
    // does not draw them.
    SDL_UpdateWindowSurfaceRects(fWindow, &damaged, 1);
}

} // namespace kit
