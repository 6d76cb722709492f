/*
 * Carries input from the display side to a window's message loop. Each event becomes a new
 * BMessage: the kind picks the code, the fields shared by all mouse events go in first, then those
 * of that kind. All three handlers end in Post, which queues the message through LooperAccess, so
 * the window handles it later, in its own loop.
 */
#include "kit/private/interface/WindowSink.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Point.h>
#include <Window.h>

#include "kit/private/interface/WindowCodes.h"
#include "kit/private/looper/LooperAccess.h"

#include <memory>

// The display's button bits are the kit's.
static_assert(uint32(kit::kPrimaryButton) == uint32(B_PRIMARY_MOUSE_BUTTON) &&
              uint32(kit::kSecondaryButton) == uint32(B_SECONDARY_MOUSE_BUTTON) &&
              uint32(kit::kTertiaryButton) == uint32(B_TERTIARY_MOUSE_BUTTON));
// And so are its modifier bits.
static_assert(uint32(kit::kShiftKey) == uint32(B_SHIFT_KEY) &&
              uint32(kit::kCommandKey) == uint32(B_COMMAND_KEY) &&
              uint32(kit::kControlKey) == uint32(B_CONTROL_KEY) &&
              uint32(kit::kOptionKey) == uint32(B_OPTION_KEY));

namespace kit {

namespace {

// Exited shares the code of Moved; the transit field added in MouseEvent tells the two apart.
uint32 MouseCode(MouseEventKind kind)
{
    switch (kind) {
    case MouseEventKind::Down:
        return B_MOUSE_DOWN;
    case MouseEventKind::Up:
        return B_MOUSE_UP;
    case MouseEventKind::Wheel:
        return B_MOUSE_WHEEL_CHANGED;
    case MouseEventKind::Moved:
    case MouseEventKind::Exited:
        break;
    }
    return B_MOUSE_MOVED;
}

} // namespace

void WindowSink::Post(BMessage* message)
{
    // Takes ownership of the message. If the post fails, LooperAccess leaves it in `owned`, which
    // deletes it here; the status is not passed on.
    std::unique_ptr<BMessage> owned(message);
    LooperAccess::Post(fWindow, owned, nullptr, 0);
}

void WindowSink::MouseEvent(const MouseInput& input)
{
    auto* message = new BMessage(MouseCode(input.kind));
    // Views hear of the kit pixel under the pointer.
    const PixelScale scale = Display::Get().Scale();
    message->AddPoint("where", BPoint(float(scale.ToKit(input.x)), float(scale.ToKit(input.y))));
    message->AddInt32("buttons", int32(input.buttons));
    message->AddInt32("modifiers", int32(input.modifiers));
    switch (input.kind) {
    case MouseEventKind::Down:
        message->AddInt32("clicks", input.clicks);
        break;
    case MouseEventKind::Wheel:
        message->AddFloat("be:wheel_delta_x", input.wheelX);
        message->AddFloat("be:wheel_delta_y", input.wheelY);
        break;
    case MouseEventKind::Exited:
        message->AddInt32("be:transit", B_EXITED_VIEW);
        break;
    // Up and Moved need only the shared fields.
    default:
        break;
    }
    Post(message);
}

void WindowSink::CloseRequested()
{
    Post(new BMessage(B_QUIT_REQUESTED));
}

void WindowSink::OutsideClick()
{
    Post(new BMessage(kMsgOutsideClick));
}

} // namespace kit
