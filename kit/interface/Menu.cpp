/*
 * Keeps an ordered list of owned items that may be filled on first use. Nearly every access goes
 * through _Items, which runs MakeItems once; code that reads fItems directly either must not
 * trigger that or runs after it. A messenger set before the items exist waits in fTarget until
 * they are added. Changes to the list or the label mode end in _Changed, which calls the hook of
 * whoever shows the menu.
 */
#include <Menu.h>

#include <MenuItem.h>
#include <Message.h>

#include <algorithm>
#include <cstring>

BMenu::BMenu(const char* title, menu_layout layout)
    : fTitle(title != nullptr ? title : ""), fLayout(layout)
{
}

BMenu::~BMenu()
{
    // Uses fItems directly, so a menu whose items were never needed does not make them just to
    // delete them. The back pointer is cleared first, so no item refers to this menu while it is
    // deleted.
    for (BMenuItem* item : fItems) {
        item->fMenu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // Called for its effect: items made on demand must exist before the index is checked, so that
    // it counts them. On a false return the item still belongs to the caller.
    _Items();
    if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->fMenu = this;
    if (fTarget.has_value())
        item->SetTarget(*fTarget);
    // An item can arrive already marked; in radio mode it then takes the mark from the others.
    if (item->IsMarked())
        _ItemMarked(item);
    _Changed();
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    // On success ownership passes to the caller.
    auto position = std::find(fItems.begin(), fItems.end(), item);
    if (item == nullptr || position == fItems.end())
        return false;
    fItems.erase(position);
    item->fMenu = nullptr;
    _Changed();
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    BMenuItem* item = ItemAt(index);
    RemoveItem(item);
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return _Items()[size_t(index)];
}

int32 BMenu::CountItems() const
{
    return int32(_Items().size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
    const std::vector<BMenuItem*>& items = _Items();
    auto position = std::find(items.begin(), items.end(), item);
    return position != items.end() ? int32(position - items.begin()) : -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : _Items()) {
        if (!item->IsSeparator() && std::strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : _Items()) {
        if (item->Message() != nullptr && item->Message()->what == command)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : _Items()) {
        if (item->IsMarked())
            return item;
    }
    return nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t first = B_OK;
    // This overload makes the items at once, and an error does not stop the loop: the remaining
    // items still get the target.
    for (BMenuItem* item : _Items()) {
        status_t result = item->SetTarget(target);
        if (first == B_OK)
            first = result;
    }
    return first;
}

status_t BMenu::SetTargetForItems(const BMessenger& messenger)
{
    // A second call before the items are made replaces the first messenger.
    if (!fItemsMade) {
        fTarget = messenger;
        return B_OK;
    }
    for (BMenuItem* item : fItems)
        item->SetTarget(messenger);
    return B_OK;
}

void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
}

bool BMenu::IsRadioMode() const
{
    return fRadioMode;
}

void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
    _Changed();
}

bool BMenu::IsLabelFromMarked() const
{
    return fLabelFromMarked;
}

const char* BMenu::Name() const
{
    return fTitle.c_str();
}

menu_layout BMenu::Layout() const
{
    return fLayout;
}

void BMenu::_ItemMarked(BMenuItem* marked)
{
    if (!fRadioMode)
        return;
    for (BMenuItem* item : fItems) {
        if (item != marked)
            item->fMarked = false;
    }
}

// The items, made first when the menu makes them on demand and has not yet.
const std::vector<BMenuItem*>& BMenu::_Items() const
{
    if (!fItemsMade) {
        auto* self = const_cast<BMenu*>(this);
        // Set before MakeItems runs, because its AddItem calls come back through here and would
        // otherwise recurse without end. fTarget is dropped only afterwards, so AddItem can hand
        // it to each new item; items added later do not get it.
        self->fItemsMade = true;
        self->MakeItems();
        self->fTarget.reset();
    }
    return fItems;
}

void BMenu::_Changed()
{
    if (fChanged)
        fChanged();
}
