/*
 * Draws a single line of text, placed afresh from the bounds and the font at each Draw(), so a
 * resize or a new font needs no stored layout. The setters only change the state and invalidate
 * the view.
 */
#include <StringView.h>

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text != nullptr ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
    // Without a parent to ask, the view keeps the colours it has.
    if (BView* parent = Parent()) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect bounds = Bounds();
    font_height height;
    GetFontHeight(&height);
    float width = StringWidth(fText.c_str());
    float x = 0;
    if (fAlignment == B_ALIGN_RIGHT)
        x = bounds.right - width;
    else if (fAlignment == B_ALIGN_CENTER)
        x = std::floor((bounds.right - width) / 2);
    // The text's ascent and descent centred on the middle of the bounds.
    float baseline = std::floor((bounds.top + bounds.bottom + height.ascent - height.descent) / 2);
    // Bounds from 0 to 20 with ascent 9 and descent 3 give a baseline at 13.
    DrawString(fText.c_str(), BPoint(x, baseline));
}

void BStringView::SetText(const char* text)
{
    std::string newText = text != nullptr ? text : "";
    // The same text causes no redraw. This also covers a caller that passes back the pointer from
    // Text().
    if (newText == fText)
        return;
    fText = std::move(newText);
    Invalidate();
}

const char* BStringView::Text() const
{
    return fText.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Invalidate();
}

alignment BStringView::Alignment() const
{
    return fAlignment;
}
