/*
 * Fits a text to half the width of an area and paints it on a band at the top left. The fitted
 * text is kept between draws and made again only when the width or the text changes.
 */
#include "Caption.h"

#include "LabelText.h"

#include <View.h>

#include <cmath>

namespace {

// Room around the text inside the band.
const float kPadding = 3;

} // namespace

Caption::Caption(std::string text) : full_text(std::move(text)) {}

void Caption::SetText(const std::string& text)
{
    if (text == full_text)
        return;
    full_text = text;
    // No real width is negative, so this forces the next Draw to fit the new text.
    shown_for = -1;
}

void Caption::Draw(BView* view, BRect area)
{
    const float widest = std::floor(area.Width() / 2);
    if (widest != shown_for) {
        // An area 401 wide gives 200 for the band and 194 for the text between its paddings.
        const LabelText fit(widest - 2 * kPadding,
                            [view](const char* text) { return view->StringWidth(text); });
        shown = fit.Title(full_text);
        shown_for = widest;
    }
    font_height height;
    view->GetFontHeight(&height);
    const float textHeight = std::ceil(height.ascent + height.descent);
    // Inside the frame stroked on the area's edge.
    const BPoint corner(area.left + 1, area.top + 1);
    const float width = std::ceil(view->StringWidth(shown.c_str())) + 2 * kPadding;
    // A BRect includes its right edge, hence the 1 taken off.
    band = BRect(corner.x, corner.y, corner.x + std::min(width, widest) - 1,
                 corner.y + textHeight + 1);
    const rgb_color high = view->HighColor();
    view->SetHighColor(kBandColor);
    view->FillRect(band);
    view->SetHighColor(0, 0, 0);
    view->DrawString(shown.c_str(),
                     BPoint(corner.x + kPadding, corner.y + 1 + std::ceil(height.ascent)));
    view->SetHighColor(high);
}
