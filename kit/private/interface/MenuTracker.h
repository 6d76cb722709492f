// Follows the pop-up window of a menu opened by BPopUpMenu::Go: a looper of
// its own receives the window's report of a choice and of its closing. The
// opener either waits for the choice (Go's synchronous form), or leaves the
// tracker to send the chosen item's message, copied when the menu opened, to
// its target (the asynchronous form); the tracker then quits itself.
#ifndef KIT_PRIVATE_INTERFACE_MENU_TRACKER_H
#define KIT_PRIVATE_INTERFACE_MENU_TRACKER_H

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <future>
#include <memory>
#include <vector>

namespace kit {

class MenuTracker : public BLooper {
public:
    struct Delivery {
        std::unique_ptr<BMessage> message; // null: the entry sends nothing
        BMessenger target;
    };

    // Reports the chosen index (-1: none) through `result` when the menu
    // closes, or when the tracker is quit before.
    explicit MenuTracker(std::shared_ptr<std::promise<int32>> result);
    // Sends the chosen entry's message, one per menu entry, and quits itself
    // once the menu has closed.
    explicit MenuTracker(std::vector<Delivery> deliveries);
    ~MenuTracker() override;

    void MessageReceived(BMessage* message) override;

private:
    void Report();

    std::shared_ptr<std::promise<int32>> fResult;
    std::vector<Delivery> fDeliveries;
    int32 fChosen = -1;
    bool fReported = false;
};

} // namespace kit

#endif
