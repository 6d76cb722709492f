/*
 * A menu item that starts disabled and ignores SetEnabled().
 */
#include <SeparatorItem.h>

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    // The base version, because this class's override does nothing.
    BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

bool BSeparatorItem::IsSeparator() const
{
    return true;
}

void BSeparatorItem::SetEnabled(bool) {}
