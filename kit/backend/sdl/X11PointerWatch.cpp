/*
 * Listens on a connection of its own for raw button presses of all master pointers and turns them
 * into screen positions. The constructor selects the events on the root window or, failing that,
 * closes the connection, which leaves an object that reports nothing. TakePresses drains the queue
 * without blocking and asks Where for the pointer's place.
 */
#include "kit/backend/sdl/X11PointerWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace kit {

X11PointerWatch::X11PointerWatch() : fDisplay(XOpenDisplay(nullptr))
{
    if (fDisplay == nullptr)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(fDisplay, "XInputExtension", &fOpcode, &event, &error) ||
        XIQueryVersion(fDisplay, &major, &minor) != Success) {
        Close();
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask = {XIAllMasterDevices, sizeof(bits), bits};
    XISelectEvents(fDisplay, DefaultRootWindow(fDisplay), &mask, 1);
    XFlush(fDisplay);
}

X11PointerWatch::~X11PointerWatch()
{
    Close();
}

void X11PointerWatch::Close()
{
    if (fDisplay != nullptr)
        XCloseDisplay(fDisplay);
    fDisplay = nullptr;
}

std::vector<X11PointerWatch::Press> X11PointerWatch::TakePresses()
{
    std::vector<Press> presses;
    if (fDisplay == nullptr)
        return presses;
    while (XPending(fDisplay) > 0) {
        XEvent event;
        XNextEvent(fDisplay, &event);
        XGenericEventCookie& cookie = event.xcookie;
        // Event data is claimed last in this test, so the `continue` has nothing to free.
        if (cookie.type != GenericEvent || cookie.extension != fOpcode ||
            !XGetEventData(fDisplay, &cookie))
            continue;
        const bool press = cookie.evtype == XI_RawButtonPress;
        // Wheel "buttons" (4 and up) are not presses.
        const bool button = press && static_cast<XIRawEvent*>(cookie.data)->detail <= 3;
        XFreeEventData(fDisplay, &cookie);
        Press where;
        // Raw events carry no screen position, so the pointer is asked for its place now, while
        // the queue is drained.
        if (button && Where(&where.x, &where.y))
            presses.push_back(where);
    }
    return presses;
}

bool X11PointerWatch::Where(int32* x, int32* y)
{
    uint32 mask = 0;
    return fDisplay != nullptr && Query(fDisplay, x, y, &mask);
}

bool X11PointerWatch::Query(_XDisplay* display, int32* x, int32* y, uint32* mask)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int held = 0;
    // Fails when the pointer is on another screen of the display; the outputs are then left
    // untouched.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &held))
        return false;
    *x = rootX;
    *y = rootY;
    *mask = held;
    return true;
}

} // namespace kit
