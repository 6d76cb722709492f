/*
 * Talks to an X server over one Xlib connection: it reads windows, properties, focus and pixels,
 * and injects pointer and key events through XTest. MappedWindows walks the root's children and
 * has Describe fill in the geometry and Name the title; FindMapped searches that list, and
 * HasFixedSize compares size hints with what Describe finds. Atoms and Cardinals both go through
 * ReadProperty. The methods use fDisplay without testing it, so a caller has to check IsOpen
 * first. Input methods end with XSync: the server has then processed the request, but the
 * application may not have reacted yet.
 */
#include "XWindowReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace {

// One ATOM or 32-bit property, as the longs that Xlib hands back.
std::vector<long> ReadProperty(Display* display, Window window, const char* name, Atom type)
{
    // The length limit counts 32-bit units, so 1 << 20 allows 4 MiB. A missing property or one of
    // another type still returns Success, but with no items, so the result is empty.
    std::vector<long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib stores format 32 items as longs, 8 bytes each on a 64-bit system, so reading
            // them as 32-bit integers would split every value in two.
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

int Shift(unsigned long mask)
{
    // Gives the position of a mask's lowest set bit: 0xff0000 gives 16. For a zero mask
    // countr_zero would return the full width of the type, and shifting by that is undefined.
    return mask == 0 ? 0 : std::countr_zero(mask);
}

// The viewer's windows come and go while a test reads them: a window that is
// gone by the time it is asked about is no error of the test's (the call
// just fails); anything else still is.
int IgnoreGoneWindows(Display* display, XErrorEvent* error)
{
    // After the return, an Xlib call that waits for a reply reports failure through its result; a
    // request without a reply is simply dropped.
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    std::abort();
}

} // namespace

XWindowReader::XWindowReader(const std::string& display) : fDisplay(XOpenDisplay(display.c_str()))
{
    // The handler belongs to the whole process, not to this connection, so it also governs any
    // other display opened in it.
    XSetErrorHandler(IgnoreGoneWindows);
}

XWindowReader::~XWindowReader()
{
    // XCloseDisplay must not be given the null pointer that a failed open leaves.
    if (fDisplay == nullptr)
        return;
    if (fOwnWindow != 0)
        XDestroyWindow(fDisplay, fOwnWindow);
    XCloseDisplay(fDisplay);
}

std::vector<XWindowInfo> XWindowReader::MappedWindows() const
{
    std::vector<XWindowInfo> windows;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count) == 0)
        return windows;
    for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes attributes;
        // A child can vanish between XQueryTree and this call, so map_state is read only once the
        // attributes have arrived. The reader's own focus window is left out, so tests see only
        // the windows of others.
        if (children[i] != fOwnWindow && XGetWindowAttributes(fDisplay, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            windows.push_back(Describe(children[i]));
    }
    if (children != nullptr)
        XFree(children);
    return windows;
}

std::optional<XWindowInfo> XWindowReader::FindMapped(const std::string& name) const
{
    // The list runs bottom to top, so of several windows with one name the lowest is returned.
    for (const XWindowInfo& window : MappedWindows()) {
        if (window.name == name)
            return window;
    }
    return std::nullopt;
}

XWindowInfo XWindowReader::Describe(unsigned long window) const
{
    XWindowInfo info;
    info.id = window;
    info.name = Name(window);
    XWindowAttributes attributes{};
    XGetWindowAttributes(fDisplay, window, &attributes); // zeros when the window is gone
    info.width = attributes.width;
    info.height = attributes.height;
    info.overrideRedirect = attributes.override_redirect != 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame. Translating the window's own (0, 0) to the root gives screen coordinates either way.
    XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, &info.x, &info.y,
                          &child);
    return info;
}

std::string XWindowReader::Name(unsigned long window) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    // 4096 units of 4 bytes limit the title to 16384 bytes. If this property exists its text is
    // used, even when empty; WM_NAME is asked for only when there is none.
    if (XGetWindowProperty(fDisplay, window, XInternAtom(fDisplay, "_NET_WM_NAME", False), 0, 4096,
                           False, XInternAtom(fDisplay, "UTF8_STRING", False), &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(fDisplay, window, &plain) != 0 && plain != nullptr) {
        name = plain;
        XFree(plain);
    }
    return name;
}

std::vector<std::string> XWindowReader::Atoms(unsigned long window, const char* property) const
{
    std::vector<std::string> names;
    for (long atom : ReadProperty(fDisplay, window, property, XA_ATOM)) {
        char* name = XGetAtomName(fDisplay, static_cast<Atom>(atom));
        names.emplace_back(name != nullptr ? name : "");
        if (name != nullptr)
            XFree(name);
    }
    return names;
}

std::vector<long> XWindowReader::Cardinals(unsigned long window, const char* property) const
{
    // The type is left open because _MOTIF_WM_HINTS is not stored as CARDINAL, and a fixed type
    // would yield no values for it.
    return ReadProperty(fDisplay, window, property, AnyPropertyType);
}

std::optional<bool> XWindowReader::WmInputHint(unsigned long window) const
{
    // No WM_HINTS at all and hints without the InputHint flag both give nullopt, so a caller can
    // tell an explicit false from silence.
    XWMHints* hints = XGetWMHints(fDisplay, window);
    if (hints == nullptr)
        return std::nullopt;
    std::optional<bool> input;
    if ((hints->flags & InputHint) != 0)
        input = hints->input != 0;
    XFree(hints);
    return input;
}

bool XWindowReader::HasFixedSize(unsigned long window) const
{
    XSizeHints hints = {};
    long supplied = 0;
    if (XGetWMNormalHints(fDisplay, window, &hints, &supplied) == 0)
        return false;
    const XWindowInfo info = Describe(window);
    // The minimum and maximum count only if their flags are set. A 301 by 131 window passes only
    // when both limits are exactly 301 by 131.
    return (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0 &&
           hints.min_width == info.width && hints.max_width == info.width &&
           hints.min_height == info.height && hints.max_height == info.height;
}

unsigned long XWindowReader::Focus() const
{
    // The result need not be a window: X also reports None (0) or PointerRoot (1) here.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(fDisplay, &focus, &revert);
    return focus;
}

unsigned long XWindowReader::GrabFocusWithOwnWindow()
{
    if (fOwnWindow == 0) {
        // Far off in a corner, so that no click of a test lands on it.
        fOwnWindow = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0,
                                         DisplayHeight(fDisplay, 0) - 10, 10, 10, 0, 0, 0);
        XMapWindow(fDisplay, fOwnWindow);
        XSync(fDisplay, False);
    }
    // The window has to be viewable by now. Otherwise the server answers BadMatch, which
    // IgnoreGoneWindows swallows, and the focus stays where it was.
    XSetInputFocus(fDisplay, fOwnWindow, RevertToParent, CurrentTime);
    XSync(fDisplay, False);
    return fOwnWindow;
}

void XWindowReader::MovePointer(int x, int y)
{
    // The last argument of the XTest calls is a delay in milliseconds, so CurrentTime, being 0,
    // means at once.
    XTestFakeMotionEvent(fDisplay, 0, x, y, CurrentTime);
    XSync(fDisplay, False);
}

void XWindowReader::Click(int x, int y, int button)
{
    // A fake button event carries no position and lands wherever the pointer is, so the move has
    // to come first.
    MovePointer(x, y);
    XTestFakeButtonEvent(fDisplay, unsigned(button), True, CurrentTime);
    XSync(fDisplay, False);
    XTestFakeButtonEvent(fDisplay, unsigned(button), False, CurrentTime);
    XSync(fDisplay, False);
}

void XWindowReader::Key(const char* keysym, bool down)
{
    // A pressed key stays down until a second call with down false, so calls must come in pairs.
    const KeyCode code = XKeysymToKeycode(fDisplay, XStringToKeysym(keysym));
    XTestFakeKeyEvent(fDisplay, code, down ? True : False, CurrentTime);
    XSync(fDisplay, False);
}

void XWindowReader::SendDeleteWindow(unsigned long window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(fDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. That client
    // decides whether to close; nothing is destroyed here.
    XSendEvent(fDisplay, window, False, NoEventMask, &event);
    XSync(fDisplay, False);
}

Screenshot XWindowReader::Capture() const
{
    const Window root = DefaultRootWindow(fDisplay);
    XWindowAttributes attributes;
    XGetWindowAttributes(fDisplay, root, &attributes);
    XImage* image =
        XGetImage(fDisplay, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; y++) {
        for (int x = 0; x < image->width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Masking and shifting brings each channel down to bit 0: with a green mask of 0xff00,
            // pixel 0x123456 gives 0x34. The parts are then packed as 0xRRGGBB, whatever channel
            // order the server uses.
            const uint32_t red = (pixel & image->red_mask) >> Shift(image->red_mask);
            const uint32_t green = (pixel & image->green_mask) >> Shift(image->green_mask);
            const uint32_t blue = (pixel & image->blue_mask) >> Shift(image->blue_mask);
            pixels.push_back(red << 16 | green << 8 | blue);
        }
    }
    Screenshot shot(image->width, image->height, std::move(pixels));
    // This frees the pixel data along with the image, so width and height are read before it.
    XDestroyImage(image);
    return shot;
}
