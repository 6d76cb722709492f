#include "HoverReadout.h"

#include <Screen.h>

#include <algorithm>

namespace {

// Below and right of the pointer, clear of its arrow, so that the readout is
// never under the pointer.
const BPoint kOffset(14, 18);

} // namespace

HoverReadout::HoverReadout()
    : BWindow(BRect(0, 0, 10, 10), "readout", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_MOVABLE | B_AVOID_FOCUS),
      view(new ReadoutView(Bounds()))
{
    AddChild(view);
}

void HoverReadout::ShowAt(BPoint pointer, const std::string& title,
                          std::vector<ReadoutView::Line> lines)
{
    const BPoint size = view->SetLines(title, std::move(lines));
    ResizeTo(size.x, size.y);
    const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
    BPoint where = pointer + kOffset;
    // Near the right or bottom edge the readout goes to the other side.
    if (where.x + size.x > screen.right)
        where.x = pointer.x - kOffset.x - size.x;
    if (where.y + size.y > screen.bottom)
        where.y = pointer.y - kOffset.y - size.y;
    MoveTo(std::max(where.x, screen.left), std::max(where.y, screen.top));
    if (IsHidden())
        Show();
}
