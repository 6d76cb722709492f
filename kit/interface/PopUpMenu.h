// BPopUpMenu: a menu that its field opens under the pointer; by default in
// radio mode, with the field renamed after the marked item.
#ifndef KIT_POP_UP_MENU_H
#define KIT_POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
    BPopUpMenu(const char* title, bool radioMode = true, bool autoRename = true,
               menu_layout layout = B_ITEMS_IN_COLUMN);
    virtual ~BPopUpMenu();
};

#endif
