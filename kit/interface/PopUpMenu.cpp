/*
 * Opens a menu as a window of its own and brings the choice back through a tracker looper. Go()
 * makes the tracker, runs it and then opens the window with a messenger to it. The synchronous
 * form waits on a promise shared with the tracker and acts on the item itself, while the
 * asynchronous form gives the tracker copies of the messages and returns.
 */
#include <PopUpMenu.h>

#include <MenuItem.h>
#include <Screen.h>

#include "kit/private/interface/MenuTracker.h"
#include "kit/private/interface/MenuView.h"
#include "kit/private/interface/MenuWindow.h"

#include <algorithm>

namespace {

// What each item sends when chosen, copied now: the menu may be gone by then.
std::vector<kit::MenuTracker::Delivery> Deliveries(const BMenu* menu, bool deliversMessage)
{
    // One entry for each item, even if it is left without a message, so that an item's index in
    // the menu is also its index here.
    std::vector<kit::MenuTracker::Delivery> deliveries;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        const BMenuItem* item = menu->ItemAt(i);
        kit::MenuTracker::Delivery delivery;
        if (deliversMessage && item->Message() != nullptr && item->IsEnabled() &&
            !item->IsSeparator()) {
            delivery.message = std::make_unique<BMessage>(*item->Message());
            delivery.target = item->Messenger();
        }
        deliveries.push_back(std::move(delivery));
    }
    return deliveries;
}

} // namespace

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool autoRename, menu_layout layout)
    : BMenu(title, layout)
{
    SetRadioMode(radioMode);
    SetLabelFromMarked(autoRename);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool, bool async)
{
    if (CountItems() == 0)
        return nullptr;
    std::shared_ptr<std::promise<int32>> result;
    kit::MenuTracker* tracker = nullptr;
    if (async) {
        tracker = new kit::MenuTracker(Deliveries(this, deliversMessage));
    } else {
        result = std::make_shared<std::promise<int32>>();
        tracker = new kit::MenuTracker(result);
    }
    // Taken before the tracker runs; the asynchronous form has no promise and leaves the future
    // empty.
    std::future<int32> chosen = result != nullptr ? result->get_future() : std::future<int32>();
    tracker->Run();
    _Open(where, BMessenger(tracker));
    if (async)
        return nullptr;
    // Blocks until the tracker reports an index. The item is looked up only now, so its state is
    // tested as it is after the wait.
    BMenuItem* item = ItemAt(chosen.get());
    if (tracker->Lock())
        tracker->Quit();
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
        return nullptr;
    // Marked before its message goes out, so that the receiver finds the new mark.
    if (IsRadioMode())
        item->SetMarked(true);
    if (deliversMessage)
        item->Invoke();
    return item;
}

// The pop-up window, kept on the screen.
void BPopUpMenu::_Open(BPoint where, const BMessenger& tracker)
{
    std::vector<kit::MenuEntry> entries = kit::MenuView::Snapshot(this);
    const BPoint size = kit::MenuView::Size(entries, 0);
    // On a screen from 0 to 1023, a menu with a size.x of 200 asked for at 900 moves to 823. The
    // outer max keeps the left and top edges on the screen if the menu is larger than it.
    const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
    where.x = std::max(screen.left, std::min(where.x, screen.right - size.x));
    where.y = std::max(screen.top, std::min(where.y, screen.bottom - size.y));
    auto* menu = new kit::MenuWindow(where, 0, Name(), std::move(entries), tracker);
    menu->Show();
}
