/*
 * Moves the window by the pointer's whole distance from the press, added to the corner stored at
 * Begin, so skipped or repeated Track calls build up no error.
 */
#include <WindowDrag.h>

#include <Window.h>

#include "kit/backend/Display.h"

#include <cmath>

namespace {

// Moves shorter than this are a click, not a drag.
const float kDragThreshold = 3;

} // namespace

BWindowDrag::BWindowDrag(BWindow* window) : fWindow(window) {}

bool BWindowDrag::Pointer(BPoint* where) const
{
    int32 x = 0;
    int32 y = 0;
    kit::Display& display = kit::Display::Get();
    if (!display.PointerPosition(&x, &y))
        return false;
    *where = BPoint(float(display.Scale().ToKit(x)), float(display.Scale().ToKit(y)));
    return true;
}

void BWindowDrag::Begin(BPoint pressOnScreen)
{
    fMoved = false;
    fActive = true;
    fPress = pressOnScreen;
    fStart = fWindow->Frame().LeftTop();
}

bool BWindowDrag::Track()
{
    BPoint now;
    if (!fActive || !Pointer(&now))
        return false;
    const BPoint delta = now - fPress;
    // The threshold holds per axis and only until the first move: (2, 2) stays a click and (3, 0)
    // starts the drag, after which a return to (1, 0) still moves the window.
    if (!fMoved && std::fabs(delta.x) < kDragThreshold && std::fabs(delta.y) < kDragThreshold)
        return false;
    const BPoint where = fStart + delta;
    if (where == fWindow->Frame().LeftTop())
        return false;
    fMoved = true;
    fWindow->MoveTo(where);
    return true;
}

void BWindowDrag::End()
{
    fActive = false;
}
