/*
 * Draws a border just inside the view's bounds, over a panel-grey background that the constructor
 * sets as view and low colour. Changing the border invalidates the view, so the new one appears
 * with the next drawing.
 */
#include <Box.h>

#include "kit/private/interface/UiColors.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetViewColor(kit::ui::kPanelGrey);
    SetLowColor(kit::ui::kPanelGrey);
}

BBox::~BBox() = default;

void BBox::Draw(BRect)
{
    BRect bounds = Bounds();
    rgb_color high = HighColor();
    if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(kit::ui::kPlainLine);
        StrokeRect(bounds);
    } else if (fBorder == B_FANCY_BORDER) {
        // Each ring: light left and top edges, dark right and bottom ones.
        const rgb_color rings[2][2] = {{kit::ui::kWhite, kit::ui::kShadow},
                                       {kit::ui::kSoftLight, kit::ui::kSoftShadow}};
        // With bounds 0 to 9, the dark lines start at (9, 1) and end at (1, 9), so the corners (9,
        // 0) and (0, 9) stay light. The second ring then runs from 1 to 8.
        for (const auto& ring : rings) {
            SetHighColor(ring[0]);
            StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
            StrokeLine(bounds.LeftTop(), bounds.RightTop());
            SetHighColor(ring[1]);
            StrokeLine(bounds.RightTop() + BPoint(0, 1), bounds.RightBottom());
            StrokeLine(bounds.RightBottom(), bounds.LeftBottom() + BPoint(1, 0));
            bounds.InsetBy(1, 1);
        }
    }
    SetHighColor(high);
}

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

border_style BBox::Border() const
{
    return fBorder;
}
