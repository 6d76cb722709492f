// BPopUpMenu: a menu that its field opens under the pointer; by default in
// radio mode, with the field renamed after the marked item. Go() opens it on
// its own, as a context menu.
#ifndef KIT_POP_UP_MENU_H
#define KIT_POP_UP_MENU_H

#include <Menu.h>
#include <Point.h>

class BPopUpMenu : public BMenu {
public:
    BPopUpMenu(const char* title, bool radioMode = true, bool autoRename = true,
               menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BPopUpMenu();

    // Opens the menu with its left-top at `where` (screen coordinates, moved
    // as far as needed to keep it on the screen). Synchronous, it waits
    // until the menu closes and returns the chosen item, or null when the
    // menu closed without a choice; in radio mode the item is marked, and
    // with `deliversMessage` its message goes to its target. A window's
    // thread would wait with its window locked: it should use the
    // asynchronous form, which returns null at once and, with
    // `deliversMessage`, later sends the chosen item's message (as it was
    // when the menu opened) to the item's target. `openAnyway` is accepted
    // for the classic signature: the menu always opens.
    BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
                  bool async = false);

private:
    void _Open(BPoint where, const BMessenger& tracker);
};

#endif
