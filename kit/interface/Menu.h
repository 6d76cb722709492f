// BMenu: an ordered list of items that it owns. In radio mode marking an
// item unmarks the others, and choosing an item marks it. With "label from
// marked" whoever shows the menu (its menu field) shows the marked item's
// label.
//
// Unlike a view, a menu is not drawn in place: its menu field opens it in a
// pop-up window of its own.
//
// A subclass may make its items only when they are first needed: MakeItems
// runs once, before anything counts, finds, marks, lists or shows them. A
// target given to SetTargetForItems(BMessenger) before then is kept for the
// items it makes.
#ifndef KIT_MENU_H
#define KIT_MENU_H

#include <InterfaceDefs.h>
#include <Messenger.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class BHandler;
class BMenuItem;

namespace kit {
class MenuAccess;
}

class BMenu {
public:
    explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
    // Deletes the items.
    virtual ~BMenu();

    BMenu(const BMenu&) = delete;
    BMenu& operator=(const BMenu&) = delete;

    // Appends, or inserts at `index`; false for a null item, an item already
    // in a menu, or an index out of range.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddSeparatorItem();
    // Removes without deleting.
    bool RemoveItem(BMenuItem* item);
    BMenuItem* RemoveItem(int32 index);

    BMenuItem* ItemAt(int32 index) const; // null out of range
    int32 CountItems() const;
    int32 IndexOf(BMenuItem* item) const; // -1 when not in the menu
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;

    // Sets the target of every item; the first error, or B_OK.
    status_t SetTargetForItems(BHandler* target);
    status_t SetTargetForItems(const BMessenger& messenger);

    void SetRadioMode(bool on);
    bool IsRadioMode() const;
    void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const;

    const char* Name() const;
    menu_layout Layout() const;

protected:
    // Adds the items of a menu that makes them on demand; by default none.
    virtual void MakeItems() {}

private:
    friend class BMenuItem;
    friend class kit::MenuAccess;

    void _ItemMarked(BMenuItem* item);
    void _Changed();
    const std::vector<BMenuItem*>& _Items() const;

    std::string fTitle;
    menu_layout fLayout;
    std::vector<BMenuItem*> fItems;
    bool fItemsMade = false;
    std::optional<BMessenger> fTarget; // given for the items MakeItems will add
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    std::function<void()> fChanged; // set by whoever shows the menu
};

#endif
