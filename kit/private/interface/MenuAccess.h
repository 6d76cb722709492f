// Kit-internal access to a menu: whoever shows the menu (its menu field)
// asks to be told when the items or their marks change, and whether the
// items are made yet.
#ifndef KIT_PRIVATE_INTERFACE_MENU_ACCESS_H
#define KIT_PRIVATE_INTERFACE_MENU_ACCESS_H

#include <Menu.h>

#include <functional>
#include <utility>

namespace kit {

class MenuAccess {
public:
    // Replaces the menu's change hook; an empty function removes it.
    static void SetChangeHook(BMenu& menu, std::function<void()> hook)
    {
        menu.fChanged = std::move(hook);
    }
    // Whether the menu's items are made (see BMenu::MakeItems), without
    // making them.
    static bool ItemsMade(const BMenu& menu) { return menu.fItemsMade; }
};

} // namespace kit

#endif
