/*
 * Lays out, draws and tracks a menu's entries. EntryFrame is the one source of positions: drawing,
 * hit testing and invalidation all go through it, and Size must add up the same heights. Mouse
 * events move the highlight, and a release over an enabled entry passes its index to the window.
 */
#include "kit/private/interface/MenuView.h"

#include "kit/private/interface/MenuWindow.h"
#include "kit/private/interface/UiColors.h"

#include <Menu.h>
#include <MenuItem.h>
#include <Polygon.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kLabelLeft = 16;
constexpr float kLabelRightMargin = 12;

float EntryHeight(const MenuEntry& entry)
{
    return entry.separator ? MenuView::kSeparatorHeight : MenuView::kItemHeight;
}

} // namespace

std::vector<MenuEntry> MenuView::Snapshot(const BMenu* menu)
{
    std::vector<MenuEntry> entries;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        entries.push_back({item->Label(), item->IsSeparator(), item->IsMarked(),
                           item->IsEnabled() && !item->IsSeparator()});
    }
    return entries;
}

// The index must be valid. For an item, a separator and an item, index 2 starts at 2 + 17 + 7 = 26
// and ends at 42; the - 1 keeps neighbours from sharing a pixel row.
BRect MenuView::EntryFrame(const std::vector<MenuEntry>& entries, int32 index, float width)
{
    float top = kPadding;
    for (int32 i = 0; i < index; i++)
        top += EntryHeight(entries[size_t(i)]);
    return BRect(1, top, width - 1, top + EntryHeight(entries[size_t(index)]) - 1);
}

BPoint MenuView::Size(const std::vector<MenuEntry>& entries, float minimumWidth)
{
    float width = minimumWidth;
    // The - 1 turns a count of rows into bottom - top: the three entries above give 3 + 41 = 44.
    // An empty menu would give 3 and is raised to 4.
    float height = 2 * kPadding - 1;
    for (const MenuEntry& entry : entries) {
        // A label 50.3 wide needs 50.3 + 16 + 12 = 78.3, rounded up to 79.
        width = std::max(width, std::ceil(be_plain_font->StringWidth(entry.label.c_str()) +
                                          kLabelLeft + kLabelRightMargin));
        height += EntryHeight(entry);
    }
    return BPoint(width, std::max<float>(height, 2 * kPadding));
}

MenuView::MenuView(BRect frame, std::vector<MenuEntry> entries)
    : BView(frame, "menu", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fEntries(std::move(entries))
{
    SetViewColor(ui::kMenuBackground);
    SetLowColor(ui::kMenuBackground);
}

void MenuView::Draw(BRect)
{
    // The border lies on the outermost pixels, which the entries' frames leave out, so their fills
    // don't cover it.
    SetHighColor(ui::kShadow);
    StrokeRect(Bounds());
    for (int32 i = 0; i < int32(fEntries.size()); i++)
        DrawEntry(i);
}

void MenuView::DrawEntry(int32 index)
{
    const MenuEntry& entry = fEntries[size_t(index)];
    BRect frame = EntryFrame(fEntries, index, Bounds().Width());
    // fHighlighted may name a disabled entry or a separator, which is then drawn as usual.
    bool highlighted = index == fHighlighted && entry.enabled;
    SetHighColor(highlighted ? ui::kHighlight : ui::kMenuBackground);
    FillRect(frame);
    if (entry.separator) {
        float middle = std::floor((frame.top + frame.bottom) / 2);
        SetHighColor(ui::kSoftShadow);
        StrokeLine(BPoint(frame.left + 3, middle), BPoint(frame.right - 3, middle));
        return;
    }
    rgb_color text = highlighted ? ui::kWhite : (entry.enabled ? ui::kBlack : ui::kDisabledText);
    SetHighColor(text);
    font_height height;
    GetFontHeight(&height);
    // Centres the span from ascent to descent: in a frame from 2 to 18, ascent 9 and descent 3
    // give (20 + 6) / 2 = 13.
    float baseline = std::floor((frame.top + frame.bottom + height.ascent - height.descent) / 2);
    if (entry.marked) {
        // A check mark left of the label.
        const BPoint check[3] = {BPoint(frame.left + 4, baseline - 4),
                                 BPoint(frame.left + 6, baseline - 1),
                                 BPoint(frame.left + 11, baseline - 8)};
        StrokePolygon(check, 3, false);
        // The same stroke one pixel lower makes the mark thicker.
        const BPoint shadow[3] = {check[0] + BPoint(0, 1), check[1] + BPoint(0, 1),
                                  check[2] + BPoint(0, 1)};
        StrokePolygon(shadow, 3, false);
    }
    // frame.left is 1, so the - 1 puts the label at kLabelLeft from the view's edge.
    DrawString(entry.label.c_str(), BPoint(frame.left + kLabelLeft - 1, baseline));
}

int32 MenuView::EntryAt(BPoint where) const
{
    for (int32 i = 0; i < int32(fEntries.size()); i++) {
        if (EntryFrame(fEntries, i, Bounds().Width()).Contains(where))
            return i;
    }
    return -1;
}

void MenuView::Highlight(int32 index)
{
    if (index == fHighlighted)
        return;
    int32 previous = fHighlighted;
    fHighlighted = index;
    for (int32 changed : {previous, index}) {
        // -1 stands for no entry and has no frame to look up.
        if (changed >= 0)
            Invalidate(EntryFrame(fEntries, changed, Bounds().Width()));
    }
}

void MenuView::MouseDown(BPoint where)
{
    fPressed = true;
    Highlight(EntryAt(where));
}

void MenuView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    Highlight(EntryAt(where));
}

void MenuView::MouseUp(BPoint where)
{
    // A release counts only after a press in this view. The two may be over different entries: the
    // one under the release is chosen.
    if (!fPressed)
        return;
    fPressed = false;
    int32 index = EntryAt(where);
    // The cast requires that this view is attached only to a MenuWindow.
    if (index >= 0 && fEntries[size_t(index)].enabled)
        static_cast<MenuWindow*>(Window())->Choose(index);
}

} // namespace kit
