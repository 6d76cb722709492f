#include "kit/private/interface/WindowSink.h"

#include <AppDefs.h>
#include <Message.h>
#include <Point.h>
#include <Window.h>

#include "kit/private/looper/LooperAccess.h"
#include "kit/private/interface/WindowCodes.h"

#include <memory>

namespace kit {

namespace {

uint32 MouseCode(MouseEventKind kind)
{
    switch (kind) {
    case MouseEventKind::Down:
        return B_MOUSE_DOWN;
    case MouseEventKind::Up:
        return B_MOUSE_UP;
    case MouseEventKind::Moved:
        break;
    }
    return B_MOUSE_MOVED;
}

} // namespace

void WindowSink::Post(BMessage* message)
{
    std::unique_ptr<BMessage> owned(message);
    LooperAccess::Post(fWindow, owned, nullptr, 0);
}

void WindowSink::MouseEvent(MouseEventKind kind, int32 x, int32 y, uint32 buttons)
{
    auto* message = new BMessage(MouseCode(kind));
    message->AddPoint("where", BPoint(float(x), float(y)));
    message->AddInt32("buttons", int32(buttons));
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
