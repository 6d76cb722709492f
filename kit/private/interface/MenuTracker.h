// Waits for the pop-up window of a menu opened by BPopUpMenu::Go: a looper
// of its own receives the window's report of a choice and of its closing, so
// that the thread that opened the menu can simply wait.
#ifndef KIT_PRIVATE_INTERFACE_MENU_TRACKER_H
#define KIT_PRIVATE_INTERFACE_MENU_TRACKER_H

#include <Looper.h>

#include <future>

namespace kit {

class MenuTracker : public BLooper {
public:
    MenuTracker();

    void MessageReceived(BMessage* message) override;

    // The index of the chosen entry once the menu has closed; -1 when it
    // closed without a choice. The tracker is then gone.
    static int32 Wait(MenuTracker* tracker);

private:
    int32 fChosen = -1;
    bool fDone = false;
    std::promise<int32> fClosed;
    std::future<int32> fResult;
};

} // namespace kit

#endif
