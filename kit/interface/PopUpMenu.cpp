#include <PopUpMenu.h>

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool autoRename, menu_layout layout)
    : BMenu(title, layout)
{
    SetRadioMode(radioMode);
    SetLabelFromMarked(autoRename);
}

BPopUpMenu::~BPopUpMenu() = default;
