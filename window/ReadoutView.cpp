/*
 * Lays out and paints a title above rows of text, each with a colour swatch. SetLines stores the
 * strings and returns the extent they need, leaving the resizing to its caller. Draw later paints
 * from the stored strings with the same constants and LineHeight, so a change to the layout has to
 * be made in both.
 */
#include "ReadoutView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr rgb_color kPaper = {255, 255, 225, 255};
constexpr rgb_color kInk = {0, 0, 0, 255};
const float kMargin = 4;
const float kSwatch = 9;
const float kSwatchGap = 5;

} // namespace

ReadoutView::ReadoutView(BRect frame) : BView(frame, "ReadoutView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
    SetViewColor(kPaper);
    SetLowColor(kPaper);
}

float ReadoutView::LineHeight() const
{
    font_height height;
    GetFontHeight(&height);
    return std::ceil(height.ascent + height.descent + height.leading) + 2;
}

BPoint ReadoutView::SetLines(const std::string& title, std::vector<Line> lines)
{
    shown_title = title;
    shown_lines = std::move(lines);
    float width = StringWidth(shown_title.c_str());
    for (const Line& line : shown_lines)
        width = std::max(width, kSwatch + kSwatchGap + StringWidth(line.text.c_str()));
    Invalidate();
    // The height loses 1 because a BRect covers one pixel more than its bottom minus its top.
    return BPoint(std::ceil(width) + 2 * kMargin,
                  LineHeight() * float(1 + shown_lines.size()) + 2 * kMargin - 1);
}

void ReadoutView::Draw(BRect)
{
    font_height height;
    GetFontHeight(&height);
    const float line = LineHeight();
    const float ascent = std::ceil(height.ascent);
    SetHighColor(kInk);
    DrawString(shown_title.c_str(), BPoint(kMargin, kMargin + ascent));
    for (size_t i = 0; i < shown_lines.size(); i++) {
        const float top = kMargin + line * float(i + 1);
        const float middle = std::floor(top + line / 2) - 1;
        // Both edges of a BRect are painted, so the swatch runs from middle - 4 to middle + 4,
        // which is 9 pixels.
        const BRect swatch(kMargin, middle - kSwatch / 2 + 0.5f, kMargin + kSwatch - 1,
                           middle + kSwatch / 2 - 0.5f);
        SetHighColor(shown_lines[i].color);
        FillRect(swatch);
        SetHighColor(kInk);
        StrokeRect(swatch);
        DrawString(shown_lines[i].text.c_str(),
                   BPoint(kMargin + kSwatch + kSwatchGap, top + ascent));
    }
    StrokeRect(Bounds());
}
