// RememberedWindow: what the viewer keeps of one id's window from one run to
// the next: where the user moved it (in the kit's units), its Scale choice
// and the display modes of those of its probes that are not in the default
// mode (scroll).
#ifndef ZENTREL_REMEMBERED_WINDOW_H
#define ZENTREL_REMEMBERED_WINDOW_H

#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

struct RememberedWindow {
    std::string id;
    bool placed = false; // x and y hold where the window was moved
    float x = 0;
    float y = 0;
    // A GraphView::Scale, as its number: 0 (each trace its own, the
    // default), 1 (one scale for the window), 2 (one scale from zero).
    int32 scale = 0;
    // Probe name and mode code (MODE_OFF, MODE_ALL, MODE_AVERAGE), in the
    // order the modes were first chosen.
    std::vector<std::pair<std::string, uint32>> modes;

    // Nothing differs from what a new window has.
    bool Empty() const { return !placed && scale == 0 && modes.empty(); }
    bool operator==(const RememberedWindow&) const = default;
};

#endif
