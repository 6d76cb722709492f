// BSeparatorItem: a disabled, unlabelled line between the items of a menu.
#ifndef KIT_SEPARATOR_ITEM_H
#define KIT_SEPARATOR_ITEM_H

#include <MenuItem.h>

class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem();
    virtual ~BSeparatorItem();

    bool IsSeparator() const override;
    // A separator stays disabled.
    void SetEnabled(bool enabled) override;
};

#endif
