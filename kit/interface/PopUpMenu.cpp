#include <PopUpMenu.h>

#include <MenuItem.h>
#include <Screen.h>

#include "kit/private/interface/MenuTracker.h"
#include "kit/private/interface/MenuView.h"
#include "kit/private/interface/MenuWindow.h"

#include <algorithm>

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool autoRename, menu_layout layout)
    : BMenu(title, layout)
{
    SetRadioMode(radioMode);
    SetLabelFromMarked(autoRename);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool)
{
    if (CountItems() == 0)
        return nullptr;
    std::vector<kit::MenuEntry> entries = kit::MenuView::Snapshot(this);
    const BPoint size = kit::MenuView::Size(entries, 0);
    const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
    where.x = std::max(screen.left, std::min(where.x, screen.right - size.x));
    where.y = std::max(screen.top, std::min(where.y, screen.bottom - size.y));

    auto* tracker = new kit::MenuTracker();
    tracker->Run();
    auto* menu = new kit::MenuWindow(where, 0, Name(), std::move(entries), BMessenger(tracker));
    menu->Show();
    BMenuItem* item = ItemAt(kit::MenuTracker::Wait(tracker));
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
        return nullptr;
    if (IsRadioMode())
        item->SetMarked(true);
    if (deliversMessage)
        item->Invoke();
    return item;
}
