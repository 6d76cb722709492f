/*
 * Builds a radio menu from one table on demand: a mode marked before the items exist is only
 * remembered, and MakeItems() applies it.
 */
#include "ModeMenu.h"

#include "MessageCodes.h"

#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>

namespace {

struct Mode {
    uint32 code;
    const char* label;
};

// In the menu's order; a separator follows "off".
const Mode kModes[] = {
    {MODE_OFF, "off"}, {MODE_SCROLL, "scroll"}, {MODE_ALL, "all"}, {MODE_AVERAGE, "average"}};

} // namespace

ModeMenu::ModeMenu(uint32 mode)
    : BPopUpMenu("mode", true, true, B_ITEMS_IN_COLUMN), marked_mode(mode)
{
}

const char* ModeMenu::Label(uint32 mode)
{
    for (const Mode& each : kModes) {
        if (each.code == mode)
            return each.label;
    }
    return nullptr;
}

void ModeMenu::Mark(uint32 mode)
{
    marked_mode = mode;
    if (!made)
        return;
    // Found by the command of its message, which MakeItems() sets to the mode's code; an unknown
    // code marks nothing.
    if (BMenuItem* item = FindItem(mode))
        item->SetMarked(true);
}

void ModeMenu::MakeItems()
{
    made = true;
    for (const Mode& each : kModes) {
        auto* item = new BMenuItem(each.label, new BMessage(each.code), 0, 0);
        AddItem(item);
        if (each.code == MODE_OFF)
            AddItem(new BSeparatorItem());
        // After Mark(MODE_ALL) on a menu without items, the third pass marks "all".
        if (each.code == marked_mode)
            item->SetMarked(true);
    }
}
