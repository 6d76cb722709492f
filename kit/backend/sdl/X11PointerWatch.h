// Presses anywhere on the X screen, seen as XInput2 raw events on an X
// connection of its own: how an open pop-up menu learns of a press outside
// every window of the application, without grabbing the pointer (SDL drops
// pointer grabs that it did not make). Display thread only.
#ifndef KIT_BACKEND_SDL_X11_POINTER_WATCH_H
#define KIT_BACKEND_SDL_X11_POINTER_WATCH_H

#include <SupportDefs.h>

#include <vector>

struct _XDisplay;

namespace kit {

class X11PointerWatch {
public:
    struct Press {
        int32 x; // screen coordinates
        int32 y;
    };

    // Inert when there is no X display or it lacks XInput2.
    X11PointerWatch();
    ~X11PointerWatch();
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

    bool IsActive() const { return fDisplay != nullptr; }

    // Where the pointer was at each button press since the last call.
    std::vector<Press> TakePresses();
    // Where the pointer is now, in screen coordinates.
    bool Where(int32* x, int32* y);
    // The pointer on `display`'s screen: its place and the buttons and keys
    // held, as X's mask.
    static bool Query(_XDisplay* display, int32* x, int32* y, uint32* mask);

private:
    void Close();

    _XDisplay* fDisplay = nullptr;
    int fOpcode = 0;
};

} // namespace kit

#endif
