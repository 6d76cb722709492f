// ModeMenu: a probe's mode menu ("off", a separator, "scroll", "all",
// "average"), in radio mode, its field showing the marked mode. Most rows'
// menus are never opened, so the items are made only when first needed, with
// the mode marked then; until then the field's label is set by the row.
#ifndef ZENTREL_MODE_MENU_H
#define ZENTREL_MODE_MENU_H

#include <PopUpMenu.h>
#include <SupportDefs.h>

class ModeMenu : public BPopUpMenu {
public:
    explicit ModeMenu(uint32 mode);

    // A mode's label; null for a code that is no mode.
    static const char* Label(uint32 mode);
    // Marks the mode's item, or the mode that the items will be made with.
    void Mark(uint32 mode);

protected:
    void MakeItems() override;

private:
    uint32 marked_mode;
    bool made = false;
};

#endif
