// BMenuItem: a labelled entry of a menu that owns its message and sends a
// copy of it to its target when chosen.
#ifndef KIT_MENU_ITEM_H
#define KIT_MENU_ITEM_H

#include <Messenger.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

class BHandler;
class BLooper;
class BMenu;
class BMessage;

class BMenuItem {
public:
    // Takes over `message` (which may be null).
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    virtual ~BMenuItem();

    BMenuItem(const BMenuItem&) = delete;
    BMenuItem& operator=(const BMenuItem&) = delete;

    const char* Label() const;
    virtual void SetLabel(const char* label);
    BMessage* Message() const;
    // Replaces (and deletes) the current message.
    void SetMessage(BMessage* message);
    char Shortcut(uint32* modifiers = nullptr) const;

    virtual void SetMarked(bool marked);
    bool IsMarked() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    status_t SetTarget(const BMessenger& messenger);
    status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    BMessenger Messenger() const;

    BMenu* Menu() const;

    // Sends a copy of the message to the target; B_BAD_VALUE without a message.
    virtual status_t Invoke();

    virtual bool IsSeparator() const;

private:
    friend class BMenu;

    std::string fLabel;
    std::unique_ptr<BMessage> fMessage;
    char fShortcut;
    uint32 fModifiers;
    bool fMarked = false;
    bool fEnabled = true;
    BMessenger fTarget;
    BMenu* fMenu = nullptr;
};

// The separator is declared beside the item, as users of menus expect.
#include <SeparatorItem.h>

#endif
