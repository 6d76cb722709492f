// Kit-internal access to a menu: whoever shows the menu (its menu field)
// asks to be told when the items or their marks change.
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
};

} // namespace kit

#endif
