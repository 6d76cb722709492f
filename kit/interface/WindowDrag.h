// BWindowDrag: moves a window with the pointer while a button is held, for
// windows that have no title bar to drag (or no window manager at all).
// Begin() at the press, with the press's screen point, Track() at every
// move, End() at the release. While the drag goes on, the pointer is read
// from the screen, not from the events, so the window's own moves never feed
// back into the drag. Window thread, window locked.
#ifndef KIT_WINDOW_DRAG_H
#define KIT_WINDOW_DRAG_H

#include <Point.h>

class BWindow;

class BWindowDrag {
public:
    explicit BWindowDrag(BWindow* window);

    void Begin(BPoint pressOnScreen);
    // Moves the window after the pointer; true when it moved. A drag starts
    // once the pointer has gone a few pixels from the press.
    bool Track();
    void End();
    bool IsActive() const { return fActive; }
    // Whether the window has moved since Begin().
    bool HasMoved() const { return fMoved; }

private:
    bool Pointer(BPoint* where) const;

    BWindow* fWindow;
    BPoint fPress; // the pointer at the press, on the screen
    BPoint fStart; // the window's left-top at the press
    bool fActive = false;
    bool fMoved = false;
};

#endif
