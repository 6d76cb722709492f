// HoverReadout: the small window that shows, beside the pointer, what the
// trace area holds under it. It floats above every window, has no border
// and never takes the focus. Its owner (a statistics view, on its window's
// thread) shows, moves and hides it with the readout locked; the readout
// never locks its owner.
#ifndef ZENTREL_HOVER_READOUT_H
#define ZENTREL_HOVER_READOUT_H

#include "ReadoutView.h"

#include <Window.h>

class HoverReadout : public BWindow {
public:
    HoverReadout();

    // Shows the lines with the readout's left-top near `pointer` (screen
    // coordinates), kept on the screen.
    void ShowAt(BPoint pointer, const std::string& title, std::vector<ReadoutView::Line> lines);

private:
    ReadoutView* view;
};

#endif
