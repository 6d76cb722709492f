/*
 * Keeps an entry's label, mark, enabled state and message, and tells the owning menu when the
 * label or the mark changes. fMenu links an item to its menu and is null while it is in none, so
 * every method that reaches for the menu tests it first. Invoke() sends a copy of the message, so
 * the item's own message stays as it was for the next choice.
 */
#include <MenuItem.h>

#include <Looper.h>
#include <Menu.h>
#include <Message.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : fLabel(label != nullptr ? label : ""), fMessage(message), fShortcut(shortcut),
      fModifiers(modifiers)
{
}

BMenuItem::~BMenuItem()
{
    // Leaves the menu first, so that the menu keeps no pointer to a deleted item.
    if (fMenu != nullptr)
        fMenu->RemoveItem(this);
}

const char* BMenuItem::Label() const
{
    return fLabel.c_str();
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    if (fMenu != nullptr)
        fMenu->_Changed();
}

BMessage* BMenuItem::Message() const
{
    return fMessage.get();
}

void BMenuItem::SetMessage(BMessage* message)
{
    fMessage.reset(message);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers != nullptr)
        *modifiers = fModifiers;
    return fShortcut;
}

void BMenuItem::SetMarked(bool marked)
{
    // An unchanged mark ends here, so a call that repeats the present state tells the menu
    // nothing.
    if (fMarked == marked)
        return;
    fMarked = marked;
    if (fMenu == nullptr)
        return;
    // fMarked is already set, so the menu finds the new state when it is told. Only marking is
    // reported this way, as unmarking has no effect on other items.
    if (marked)
        fMenu->_ItemMarked(this);
    fMenu->_Changed();
}

bool BMenuItem::IsMarked() const
{
    return fMarked;
}

void BMenuItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
}

bool BMenuItem::IsEnabled() const
{
    return fEnabled;
}

status_t BMenuItem::SetTarget(const BMessenger& messenger)
{
    fTarget = messenger;
    return B_OK;
}

status_t BMenuItem::SetTarget(const BHandler* handler, const BLooper* looper)
{
    status_t result = B_OK;
    // The target is replaced even when `result` reports an error.
    fTarget = BMessenger(handler, looper, &result);
    return result;
}

BMessenger BMenuItem::Messenger() const
{
    return fTarget;
}

BMenu* BMenuItem::Menu() const
{
    return fMenu;
}

status_t BMenuItem::Invoke()
{
    if (fMessage == nullptr)
        return B_BAD_VALUE;
    // The extra fields go into the copy; in fMessage they would pile up with each call.
    BMessage message(*fMessage);
    message.AddInt64("when", system_time());
    message.AddPointer("source", this);
    if (fMenu != nullptr)
        message.AddInt32("index", fMenu->IndexOf(this));
    // A target on a looper that the caller holds cannot take the message
    // while the caller waits; then the message must fit the queue at once.
    BLooper* looper = nullptr;
    fTarget.Target(&looper);
    bigtime_t timeout = looper != nullptr && looper->IsLocked() ? 0 : B_INFINITE_TIMEOUT;
    return fTarget.SendMessage(&message, timeout);
}

bool BMenuItem::IsSeparator() const
{
    return false;
}
