// BMenu: an ordered list of items that it owns. In radio mode marking an
// item unmarks the others, and choosing an item marks it. With "label from
// marked" whoever shows the menu (its menu field) shows the marked item's
// label.
//
// Unlike a view, a menu is not drawn in place: its menu field opens it in a
// pop-up window of its own.
#ifndef KIT_MENU_H
#define KIT_MENU_H

#include <InterfaceDefs.h>
#include <Messenger.h>

#include <functional>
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

private:
    friend class BMenuItem;
    friend class kit::MenuAccess;

    void _ItemMarked(BMenuItem* item);
    void _Changed();

    std::string fTitle;
    menu_layout fLayout;
    std::vector<BMenuItem*> fItems;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    std::function<void()> fChanged; // set by whoever shows the menu
};

#endif
