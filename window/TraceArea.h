// TraceArea: what the pointer does over a statistics window's trace area.
// A press and drag moves the window (which then leaves the column); a click
// (a press that moves less than 3 px) outside the caption pauses or goes
// live again, a double click goes back to the live traces, the wheel zooms
// in time and, shifted or sideways, pans (see StatView); resting
// the pointer there for 300 ms shows the hover readout, which follows the
// pointer until it leaves; a right click opens the context menu: save the
// data as CSV, save the picture as PNG, close the window, pause or resume,
// back to live, and the Scale choices. Saved paths go to standard output;
// where a drag leaves the window and the Scale chosen are reported to be
// remembered (SettingChange). Everything runs on the window's thread, window locked.
#ifndef ZENTREL_TRACE_AREA_H
#define ZENTREL_TRACE_AREA_H

#include "ReadoutView.h"

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <WindowDrag.h>

#include <memory>
#include <string>
#include <vector>

class BMessage;
class BMessageRunner;
class BView;
class GraphView;
class HoverReadout;
class Probe;
class StatView;

class TraceArea {
public:
    // `area`: the trace area in `owner`'s coordinates, its left column the
    // bitmap's column 0.
    TraceArea(StatView* owner, GraphView* probes, BRect area);
    ~TraceArea();

    void MouseDown(BPoint where, uint32 buttons, int32 clicks);
    void MouseMoved(BPoint where, uint32 transit);
    void MouseUp(BPoint where);
    // The owner's messages from the rest timer and the menu; false for
    // messages that are not the trace area's.
    bool MessageReceived(BMessage* message);
    // New samples may have changed what the readout shows.
    void Refresh();

private:
    void ShowReadout();
    std::vector<ReadoutView::Line> LiveLines(int64* time);
    std::vector<ReadoutView::Line> TimeLines(int64* time);
    static ReadoutView::Line ProbeLine(const Probe& probe, const char* shown);
    void Wheel(BMessage* message);
    void HideReadout();
    void RestartTimer();
    HoverReadout* LockedReadout();
    void OpenMenu(BPoint where);
    void Save(const char* extension, const std::string& content, const char* what);

    StatView* stat_view;
    GraphView* graph_view;
    BRect trace_frame;
    BWindowDrag drag;
    std::unique_ptr<BMessageRunner> timer;
    HoverReadout* readout_window = nullptr; // use only through LockedReadout()
    BMessenger readout_messenger;
    bool showing = false;  // the readout is shown
    BPoint pointer;        // in the owner's coordinates
    bool inside = false;   // the pointer is over the trace area
    bool clicking = false; // a left press outside the caption, released not yet
};

#endif
