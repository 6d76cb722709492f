// The X11 side of one SDL window, for what SDL does not offer itself: a
// window that never takes the keyboard focus, unmanaged pop-up menus,
// windows without decorations even without a window manager, and icons in
// two sizes. When the window is not
// on X11 (Wayland, say) every call does nothing. Display thread only.
#ifndef KIT_BACKEND_SDL_X11_WINDOW_H
#define KIT_BACKEND_SDL_X11_WINDOW_H

#include "kit/backend/Display.h"

struct SDL_Window;

namespace kit {

class X11Window {
public:
    // Who had the keyboard focus, to give it back after SDL took it.
    struct Focus {
        unsigned long window = 0;
        int revertTo = 0;
    };

    explicit X11Window(SDL_Window* window);

    bool IsX11() const { return fDisplay != nullptr; }

    // The window manager is told never to give the window the focus: the
    // input hint is false and WM_TAKE_FOCUS is not among its protocols.
    void AvoidFocus();
    // Always above other windows (_NET_WM_STATE_ABOVE), set before mapping.
    void KeepAbove();
    // No title bar or frame (_MOTIF_WM_HINTS). SDL sets the hints only when
    // a window manager has made the atom already.
    void RemoveDecorations();
    // Unmanaged by the window manager, as pop-up menus are; before mapping.
    void MakeOverrideRedirect();
    // _NET_WM_ICON with both pictures, so the desktop picks the size it needs.
    void SetIcons(const IconImage& small, const IconImage& large);

    // Above its siblings, the focus left where it is (SDL's own raise also
    // asks the window manager to activate the window).
    void Raise();
    // The sibling just above the window in the stack, 0 when it is on top
    // or not on X11; and the window put back below that sibling (SDL raises
    // a window that it resizes).
    unsigned long SiblingAbove() const;
    void PlaceBelow(unsigned long sibling);
    // The modifier keys held, as the kit's bits, asked of the server: a
    // window without the focus hears of no key. False when not on X11.
    bool HeldModifiers(uint32* modifiers) const;

    Focus CurrentFocus() const;
    // Gives the focus back if it moved to this window.
    void RestoreFocus(const Focus& focus);

private:
    void* fDisplay = nullptr; // the X Display* that SDL uses; opaque to keep Xlib out of here
    unsigned long fWindow = 0;
};

} // namespace kit

#endif
