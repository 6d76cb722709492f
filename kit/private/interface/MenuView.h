// The content of an open pop-up menu: a column of entries copied from the
// menu when it opened, so that the menu itself stays with its field's thread.
#ifndef KIT_PRIVATE_INTERFACE_MENU_VIEW_H
#define KIT_PRIVATE_INTERFACE_MENU_VIEW_H

#include <View.h>

#include <string>
#include <vector>

class BMenu;

namespace kit {

struct MenuEntry {
    std::string label;
    bool separator = false;
    bool marked = false;
    bool enabled = true;
};

class MenuView : public BView {
public:
    static constexpr float kPadding = 2;
    static constexpr float kItemHeight = 17;
    static constexpr float kSeparatorHeight = 7;

    // The entries of a menu as it is now.
    static std::vector<MenuEntry> Snapshot(const BMenu* menu);
    // The frame, in the view's coordinates, of the entry at `index` of a
    // menu view `width` wide.
    static BRect EntryFrame(const std::vector<MenuEntry>& entries, int32 index, float width);
    // The size of the whole menu (width and height as right - left and
    // bottom - top), at least `minimumWidth` wide.
    static BPoint Size(const std::vector<MenuEntry>& entries, float minimumWidth);

    MenuView(BRect frame, std::vector<MenuEntry> entries);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

private:
    int32 EntryAt(BPoint where) const;
    void DrawEntry(int32 index);
    void Highlight(int32 index);

    std::vector<MenuEntry> fEntries;
    int32 fHighlighted = -1;
    bool fPressed = false;
};

} // namespace kit

#endif
