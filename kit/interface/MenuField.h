// BMenuField: a label and, right of the divider, a button showing its menu's
// marked item's label (or the menu's title). A click on the button opens the
// menu in a pop-up window above everything; a click on an item marks it (in
// radio mode), renames the field (with label from marked), sends the item's
// message to its target and closes the menu; a click elsewhere closes it.
// Owns its menu. A menu that makes its items on demand (BMenu::MakeItems) is
// made when the field opens it; until then the field shows the label its
// owner gave MenuItem().
#ifndef KIT_MENU_FIELD_H
#define KIT_MENU_FIELD_H

#include <Messenger.h>
#include <View.h>

#include <memory>
#include <string>

class BMenu;
class BMenuItem;

class BMenuField : public BView {
public:
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BMenuField();

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MessageReceived(BMessage* message) override;
    void DetachedFromWindow() override;

    BMenu* Menu() const;
    // The item that stands for the menu in the field; its label is the one shown.
    BMenuItem* MenuItem() const;
    const char* Label() const;
    void SetLabel(const char* label);
    // The x, in the field's coordinates, where the menu button begins.
    void SetDivider(float divider);
    float Divider() const;
    // Whether the pop-up menu is open.
    bool IsMenuOpen() const;

private:
    friend class BMenu;

    void _MenuChanged();
    BRect _ButtonFrame() const;
    void _OpenMenu();
    void _CloseMenu();
    void _Choose(int32 index);

    std::string fLabel;
    std::unique_ptr<BMenu> fMenu;
    std::unique_ptr<BMenuItem> fShownItem;
    float fDivider;
    BMessenger fOpenMenu; // the pop-up window while it is open
};

#endif
