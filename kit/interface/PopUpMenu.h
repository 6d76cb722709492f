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
    // as far as needed to keep it on the screen) and waits until it closes.
    // Returns the chosen item, or null when the menu closed without a
    // choice; in radio mode the item is marked, and with `deliversMessage`
    // its message goes to its target. A caller on a window's thread should
    // unlock its window while it waits, so that others can reach it.
    // `openAnyway` is accepted for the classic signature: the menu always opens.
    BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false);
};

#endif
