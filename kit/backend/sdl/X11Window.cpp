/*
 * Talks to the X server about an SDL window, on SDL's own connection: window-manager hints,
 * stacking order, input focus and held keys. The constructor asks SDL for the display and window;
 * without X the methods have no effect on the window. Those that change something do so inside an
 * ErrorTrap. Two pairs belong together: SiblingAbove before a step that may restack the window
 * with PlaceBelow after it, and CurrentFocus before the window is shown with RestoreFocus after
 * it.
 */
#include "kit/backend/sdl/X11Window.h"

#include "kit/backend/sdl/ModifierKeys.h"
#include "kit/backend/sdl/X11PointerWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace kit {

namespace {

::Display* XDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

// Xlib's default error handler ends the process; a property or grab that
// fails here is not worth that. Errors of the requests made while a trap
// lives are swallowed; the requests are flushed when it ends.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display) : fDisplay(display)
    {
        // X errors arrive late, so this sync brings those of earlier requests to the old handler
        // before it is replaced.
        XSync(fDisplay, False);
        fPrevious = XSetErrorHandler(&Ignore);
    }
    ~ErrorTrap()
    {
        // Waits until the server has dealt with the trapped requests, so that their errors still
        // meet Ignore. Putting back the handler that was found lets traps nest.
        XSync(fDisplay, False);
        XSetErrorHandler(fPrevious);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int Ignore(::Display*, XErrorEvent*) { return 0; }

    ::Display* fDisplay;
    int (*fPrevious)(::Display*, XErrorEvent*);
};

// One icon is its width, its height and then its pixels: 16 x 16 makes 258 entries. They are longs
// because Xlib takes 32-bit property data as an array of long, even where a long has 64 bits.
void AppendIcon(std::vector<long>& data, const IconImage& icon)
{
    if (icon.pixels == nullptr || icon.width <= 0 || icon.height <= 0)
        return;
    data.push_back(icon.width);
    data.push_back(icon.height);
    const int32 count = icon.width * icon.height;
    for (int32 i = 0; i < count; i++)
        data.push_back(static_cast<long>(icon.pixels[i]));
}

} // namespace

X11Window::X11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        fDisplay = info.info.x11.display;
        fWindow = info.info.x11.window;
    }
}

void X11Window::AvoidFocus()
{
    if (!IsX11())
        return;
    ::Display* display = XDisplay(fDisplay);
    ErrorTrap trap(display);
    XWMHints* hints = XGetWMHints(display, fWindow);
    // Hints already there are kept and only the input field changes. `fresh` lives on the stack,
    // so only a struct from Xlib goes to XFree.
    XWMHints fresh = {};
    XWMHints* target = hints != nullptr ? hints : &fresh;
    target->flags |= InputHint;
    target->input = False;
    XSetWMHints(display, fWindow, target);
    if (hints != nullptr)
        XFree(hints);

    Atom* protocols = nullptr;
    int count = 0;
    // Input False alone still lets a window manager offer the focus by a WM_TAKE_FOCUS message, so
    // that protocol goes too; the others stay.
    if (XGetWMProtocols(display, fWindow, &protocols, &count) != 0) {
        const Atom takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        std::vector<Atom> kept;
        for (int i = 0; i < count; i++) {
            if (protocols[i] != takeFocus)
                kept.push_back(protocols[i]);
        }
        XSetWMProtocols(display, fWindow, kept.data(), static_cast<int>(kept.size()));
        XFree(protocols);
    }
}

void X11Window::KeepAbove()
{
    if (!IsX11())
        return;
    ::Display* display = XDisplay(fDisplay);
    ErrorTrap trap(display);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);

    // States already set are read first, since the property is replaced as a whole. Writing it
    // directly suits a window not yet mapped; afterwards the window manager looks after it.
    std::vector<Atom> states;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, fWindow, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + (format == 32 ? count : 0));
        XFree(data);
    }
    for (Atom existing : states) {
        if (existing == above)
            return;
    }
    states.push_back(above);
    XChangeProperty(display, fWindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
}

void X11Window::RemoveDecorations()
{
    if (!IsX11())
        return;
    ::Display* display = XDisplay(fDisplay);
    ErrorTrap trap(display);
    // flags (decorations given), functions, decorations (none), input mode, status
    const long hints[5] = {2, 0, 0, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, fWindow, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void X11Window::MakeOverrideRedirect()
{
    if (!IsX11())
        return;
    ErrorTrap trap(XDisplay(fDisplay));
    XSetWindowAttributes attributes = {};
    // A window manager leaves such a window alone, without frame or placement. The attribute
    // counts when the window is mapped, so it has to be set while the window is hidden.
    attributes.override_redirect = True;
    XChangeWindowAttributes(XDisplay(fDisplay), fWindow, CWOverrideRedirect, &attributes);
}

void X11Window::SetIcons(const IconImage& small, const IconImage& large)
{
    if (!IsX11())
        return;
    std::vector<long> data;
    AppendIcon(data, small);
    AppendIcon(data, large);
    if (data.empty())
        return;
    ::Display* display = XDisplay(fDisplay);
    ErrorTrap trap(display);
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, fWindow, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

void X11Window::Raise()
{
    if (!IsX11())
        return;
    ErrorTrap trap(XDisplay(fDisplay));
    XRaiseWindow(XDisplay(fDisplay), fWindow);
}

unsigned long X11Window::SiblingAbove() const
{
    if (!IsX11())
        return 0;
    ::Display* display = XDisplay(fDisplay);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(display);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    // The children come from the bottom of the stack to its top.
    unsigned long above = 0;
    // With children A, this window, B the result is B. The topmost window gives 0, and so does one
    // inside a window manager's frame, which is no child of the root; PlaceBelow then does
    // nothing.
    for (unsigned int i = 0; i + 1 < count; i++) {
        if (children[i] == fWindow)
            above = children[i + 1];
    }
    if (children != nullptr)
        XFree(children);
    return above;
}

void X11Window::PlaceBelow(unsigned long sibling)
{
    if (!IsX11() || sibling == 0)
        return;
    ::Display* display = XDisplay(fDisplay);
    // The sibling may have closed since it was noted; the error that follows is swallowed.
    ErrorTrap trap(display);
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Below;
    XConfigureWindow(display, fWindow, CWSibling | CWStackMode, &changes);
}

bool X11Window::HeldModifiers(uint32* modifiers) const
{
    if (!IsX11())
        return false;
    int32 x = 0;
    int32 y = 0;
    uint32 mask = 0;
    if (!X11PointerWatch::Query(XDisplay(fDisplay), &x, &y, &mask))
        return false;
    *modifiers = KitModifiers(mask, {{ShiftMask, kShiftKey},
                                     {ControlMask, kControlKey},
                                     {Mod1Mask, kCommandKey},
                                     {Mod4Mask, kOptionKey}});
    return true;
}

X11Window::Focus X11Window::CurrentFocus() const
{
    Focus focus;
    if (!IsX11())
        return focus;
    Window window = None;
    XGetInputFocus(XDisplay(fDisplay), &window, &focus.revertTo);
    focus.window = window;
    return focus;
}

void X11Window::RestoreFocus(const Focus& focus)
{
    // Acts only if this window has the focus now and did not have it before, so a focus that went
    // elsewhere in the meantime is left alone.
    if (!IsX11() || CurrentFocus().window != fWindow || focus.window == fWindow)
        return;
    ::Display* display = XDisplay(fDisplay);
    ErrorTrap trap(display); // the old focus window may be gone by now
    XSetInputFocus(display, focus.window, focus.revertTo, CurrentTime);
}

} // namespace kit
