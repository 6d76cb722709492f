// Hands a window's mouse messages to its views, as the classic kit does:
// MouseDown and MouseUp to the view under the pointer, MouseMoved with the
// transit codes B_ENTERED_VIEW, B_INSIDE_VIEW and B_EXITED_VIEW as the
// pointer crosses views and leaves the window. While a button is held, the
// view that took the press gets every move (B_OUTSIDE_VIEW when the pointer
// is off it) and the release. A wheel message goes to the MessageReceived of
// the view under the pointer. Views are remembered by handler token, so a
// view that has gone is simply forgotten. Window thread, window locked.
#ifndef KIT_PRIVATE_INTERFACE_MOUSE_ROUTER_H
#define KIT_PRIVATE_INTERFACE_MOUSE_ROUTER_H

#include <Point.h>
#include <SupportDefs.h>

#include <functional>

class BLooper;
class BMessage;
class BView;

namespace kit {

class MouseRouter {
public:
    // `under` is the view under the pointer; `local` turns a point in the
    // window into a view's coordinates.
    void Route(const BLooper* window, BMessage* message, BView* under,
               const std::function<BPoint(BView*)>& local);

private:
    BView* ViewFor(const BLooper* window, uint64 token) const;
    void Cross(const BLooper* window, BView* under, const std::function<BPoint(BView*)>& local);

    uint64 fInside = 0;  // the view under the pointer
    uint64 fPressed = 0; // the view that took the press, while a button is held
};

} // namespace kit

#endif
