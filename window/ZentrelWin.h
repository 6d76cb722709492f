// ZentrelWin: the floating window that shows one client's statistics. It
// takes its place in the column of such windows (ColumnLayout), tells the
// column when it grows, leaves it when it is placed elsewhere, applies a
// 'stat' message's "pulse_rate" and "window_position", and hands the message
// on to its statistics view.
#ifndef ZENTREL_ZENTREL_WIN_H
#define ZENTREL_ZENTREL_WIN_H

#include <Point.h>
#include <Window.h>

class BBox;
class BMessage;
class ColumnLayout;
class StatView;

class ZentrelWin : public BWindow {
public:
    ZentrelWin(BRect frame, const char* title);
    ~ZentrelWin() override;

    void MessageReceived(BMessage* message) override;
    void FrameResized(float width, float height) override;

    // The window goes where it is put from now on; the column forgets it.
    void LeaveColumn();

    // Where the next new window goes; (0, 0) means the column has not been
    // placed yet. Used only on the application's thread.
    static BPoint WinPos;
    // The column of every statistics window of the process.
    static ColumnLayout& Column();

private:
    void PlaceInColumn();
    void ApplyPulseRate(BMessage* message);
    void ApplyPosition(BMessage* message);

    BBox* box;
    StatView* stat_view;
};

#endif
