// The pop-up window of an open menu: borderless, above every window, never
// focused. It reports a choice, and its closing, to the menu field that
// opened it, and closes on a choice, on a click outside it, or when the
// field asks.
#ifndef KIT_PRIVATE_INTERFACE_MENU_WINDOW_H
#define KIT_PRIVATE_INTERFACE_MENU_WINDOW_H

#include "kit/private/interface/MenuView.h"

#include <Messenger.h>
#include <Window.h>

namespace kit {

class MenuWindow : public BWindow {
public:
    // A pop-up with its left-top at `where` (screen coordinates), at least
    // `minimumWidth` wide, reporting to `field`.
    MenuWindow(BPoint where, float minimumWidth, const char* title, std::vector<MenuEntry> entries,
               const BMessenger& field);

    void DispatchMessage(BMessage* message, BHandler* target) override;
    void Quit() override;

    // Reports the entry at `index` as chosen and closes.
    void Choose(int32 index);

private:
    BMessenger fField;
    bool fReportedClose = false;
};

} // namespace kit

#endif
