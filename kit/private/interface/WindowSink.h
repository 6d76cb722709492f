// Turns a native window's input into messages on its BWindow's queue. Posts
// never wait, so the display thread is never held up by a busy window; an
// event that finds the queue full is dropped.
#ifndef KIT_PRIVATE_INTERFACE_WINDOW_SINK_H
#define KIT_PRIVATE_INTERFACE_WINDOW_SINK_H

#include "kit/backend/Display.h"

class BMessage;
class BWindow;

namespace kit {

class WindowSink : public EventSink {
public:
    explicit WindowSink(BWindow* window) : fWindow(window) {}

    void MouseEvent(const MouseInput& input) override;
    void CloseRequested() override;
    void OutsideClick() override;

private:
    void Post(BMessage* message);

    BWindow* fWindow;
};

} // namespace kit

#endif
