/*
 * Outlines the view whenever it is drawn.
 */
#include "ColorView.h"

#include <InterfaceDefs.h>

ColorView::ColorView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
}

ColorView::~ColorView() {}

void ColorView::Draw(BRect)
{
    BRect outline = Frame();
    // Frame() is in the parent's coordinates; drawing uses the view's own.
    outline.OffsetTo(0, 0);
    StrokeRect(outline, B_SOLID_HIGH);
}
