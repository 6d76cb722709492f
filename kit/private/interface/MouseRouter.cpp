/*
 * Turns each mouse message into hook calls on views, working from two remembered tokens: the view
 * last told the pointer is inside it, and the view holding the press. Route looks up the pressed
 * view anew for each message and picks the target, while Cross compares tokens and sends the exit
 * and enter pair. Moves during a press bypass Cross, so the pair that a drag has earned is sent at
 * the release.
 */
#include "kit/private/interface/MouseRouter.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include "kit/private/interface/WindowCodes.h"
#include "kit/private/looper/LooperAccess.h"

namespace kit {

BView* MouseRouter::ViewFor(const BLooper* window, uint64 token) const
{
    return dynamic_cast<BView*>(LooperAccess::Handler(window, token));
}

// The pointer is over `under` (null: over no view): the view it left hears
// B_EXITED_VIEW and the one it reached B_ENTERED_VIEW.
void MouseRouter::Cross(const BLooper* window, BView* under,
                        const std::function<BPoint(BView*)>& local)
{
    const uint64 token = under != nullptr ? LooperAccess::Token(under) : 0;
    if (token == fInside)
        return;
    BView* left = ViewFor(window, fInside);
    // The old view is looked up before its token is overwritten, and the new token is stored
    // before either hook runs.
    fInside = token;
    if (left != nullptr)
        left->MouseMoved(local(left), B_EXITED_VIEW, nullptr);
    if (under != nullptr)
        under->MouseMoved(local(under), B_ENTERED_VIEW, nullptr);
}

void MouseRouter::Route(const BLooper* window, BMessage* message, BView* under,
                        const std::function<BPoint(BView*)>& local)
{
    BView* pressed = ViewFor(window, fPressed);
    switch (message->what) {
    case B_MOUSE_DOWN:
        // Crossing first lets a view hear that the pointer entered before it hears the press.
        Cross(window, under, local);
        fPressed = LooperAccess::Token(under);
        message->ReplacePoint("where", local(under));
        under->MouseDown(local(under));
        break;
    case B_MOUSE_UP: {
        BView* target = pressed != nullptr ? pressed : under;
        // A pressed view that has gone leaves `pressed` null, and the release then falls to
        // `under`.
        fPressed = 0;
        message->ReplacePoint("where", local(target));
        target->MouseUp(local(target));
        // After a press in A and a drag to B, A gets MouseUp, then B_EXITED_VIEW, and B gets
        // B_ENTERED_VIEW.
        Cross(window, under, local);
        break;
    }
    case B_MOUSE_WHEEL_CHANGED:
        message->ReplacePoint("where", local(under));
        under->MessageReceived(message);
        break;
    default:
        int32 transit = 0;
        if (message->FindInt32("be:transit", &transit) == B_OK && transit == B_EXITED_VIEW) {
            // Leaving the window during a press sends nothing; fInside stays as it is until the
            // release settles it.
            if (pressed == nullptr)
                Cross(window, nullptr, local);
        } else if (pressed != nullptr) {
            message->ReplacePoint("where", local(pressed));
            pressed->MouseMoved(local(pressed), pressed == under ? B_INSIDE_VIEW : B_OUTSIDE_VIEW,
                                nullptr);
        } else if (LooperAccess::Token(under) != fInside) {
            // The first move onto a view is reported as B_ENTERED_VIEW alone; B_INSIDE_VIEW starts
            // with the next move.
            Cross(window, under, local);
        } else {
            message->ReplacePoint("where", local(under));
            under->MouseMoved(local(under), B_INSIDE_VIEW, nullptr);
        }
        break;
    }
}

} // namespace kit
