#include <Box.h>

namespace {

constexpr rgb_color kPanelGrey = {216, 216, 216, 255};
constexpr rgb_color kLight = {255, 255, 255, 255};
constexpr rgb_color kSoftLight = {236, 236, 236, 255};
constexpr rgb_color kSoftShadow = {168, 168, 168, 255};
constexpr rgb_color kShadow = {120, 120, 120, 255};
constexpr rgb_color kPlainLine = {96, 96, 96, 255};

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetViewColor(kPanelGrey);
    SetLowColor(kPanelGrey);
}

BBox::~BBox() = default;

void BBox::Draw(BRect)
{
    BRect bounds = Bounds();
    rgb_color high = HighColor();
    if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(kPlainLine);
        StrokeRect(bounds);
    } else if (fBorder == B_FANCY_BORDER) {
        // Each ring: light left and top edges, dark right and bottom ones.
        const rgb_color rings[2][2] = {{kLight, kShadow}, {kSoftLight, kSoftShadow}};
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
