// ZentrelWin: the floating window that shows one client's statistics. It
// places itself in a column of such windows at eight tenths of the screen's
// width, applies a 'stat' message's "pulse_rate" and "window_position", and
// hands the message on to its statistics view.
#ifndef ZENTREL_ZENTREL_WIN_H
#define ZENTREL_ZENTREL_WIN_H

#include <Point.h>
#include <Window.h>

class BBox;
class BMessage;
class StatView;

class ZentrelWin : public BWindow {
public:
    ZentrelWin(BRect frame, const char* title);
    ~ZentrelWin() override;

    void MessageReceived(BMessage* message) override;

    // Where the next new window goes; an x of exactly 0 means the column has
    // not been placed yet. Used only on the application's thread.
    static BPoint WinPos;

private:
    void PlaceInColumn();
    void ApplyPulseRate(BMessage* message);
    void ApplyPosition(BMessage* message);

    BBox* box;
    StatView* stat_view;
};

#endif
