// TraceArea: what the pointer does over a statistics window's trace area.
// A press and drag moves the window (which then leaves the column); resting
// the pointer there for 300 ms shows the hover readout, which follows the
// pointer until it leaves; a right click opens the context menu: save the
// data as CSV, save the picture as PNG, close the window. Saved paths go to
// standard output. Everything runs on the window's thread, window locked.
#ifndef ZENTREL_TRACE_AREA_H
#define ZENTREL_TRACE_AREA_H

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <WindowDrag.h>

#include <memory>
#include <string>

class BMessage;
class BMessageRunner;
class BView;
class GraphView;
class HoverReadout;

class TraceArea {
public:
    // `area`: the trace area in `owner`'s coordinates, its left column the
    // bitmap's column 0.
    TraceArea(BView* owner, GraphView* probes, BRect area);
    ~TraceArea();

    void MouseDown(BPoint where, uint32 buttons);
    void MouseMoved(BPoint where, uint32 transit);
    void MouseUp(BPoint where);
    // The owner's messages from the rest timer and the menu; false for
    // messages that are not the trace area's.
    bool MessageReceived(BMessage* message);
    // New samples may have changed what the readout shows.
    void Refresh();

private:
    void ShowReadout();
    void HideReadout();
    void RestartTimer();
    HoverReadout* LockedReadout();
    void OpenMenu(BPoint where);
    void Save(const char* extension, const std::string& content, const char* what);

    BView* fOwner;
    GraphView* fProbes;
    BRect fArea;
    BWindowDrag fDrag;
    std::unique_ptr<BMessageRunner> fTimer;
    HoverReadout* fReadout = nullptr; // use only through LockedReadout()
    BMessenger fReadoutMessenger;
    bool fShowing = false; // the readout is shown
    BPoint fPointer;       // in the owner's coordinates
    bool fInside = false;  // the pointer is over the trace area
};

#endif
