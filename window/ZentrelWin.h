// ZentrelWin: the floating window that shows one client's statistics. It
// takes its place in the column of such windows (ColumnLayout), tells the
// column when it grows, leaves it when it is placed elsewhere, applies a
// 'stat' message's "pulse_rate" and "window_position", and hands the message
// on to its statistics view. Wherever it goes it is never taller than the
// room below its top less 20 px: its rows scroll instead. A press on its
// caption strip raises it over the windows that cover it until the pointer
// leaves it; then they go back on top.
#ifndef ZENTREL_ZENTREL_WIN_H
#define ZENTREL_ZENTREL_WIN_H

#include "RememberedWindow.h"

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
    void DispatchMessage(BMessage* message, BHandler* target) override;
    void FrameMoved(BPoint where) override;
    void FrameResized(float width, float height) override;

    // The window goes where it is put from now on; the column forgets it.
    void LeaveColumn();
    // Takes back what is remembered of a window of its id, before its first
    // message: where the user put it (kept on the screen), its Scale choice
    // and its probes' modes.
    void Restore(const RememberedWindow& remembered);

    // Where the next new window goes; (0, 0) means the column has not been
    // placed yet. Used only on the application's thread.
    static BPoint WinPos;
    // The column of every statistics window of the process.
    static ColumnLayout& Column();

private:
    void PlaceInColumn();
    // No taller than the room below the window's top (ColumnLayout::HeightLimit).
    void LimitHeight();
    void FollowPointer(const BMessage* message);
    void RestackAbove();
    void ApplyPulseRate(BMessage* message);
    void ApplyPosition(BMessage* message);

    BBox* box = nullptr;
    StatView* stat_view = nullptr; // null while the constructor places the window
    bool raised = false;           // above the windows placed after it, until the pointer leaves
};

#endif
