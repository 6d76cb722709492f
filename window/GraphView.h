// GraphView: the probe set of one statistics window. Its children are the
// window's Probe rows, one per name of a float field seen in the window's
// 'stat' messages, in the order the probes were created.
#ifndef ZENTREL_GRAPH_VIEW_H
#define ZENTREL_GRAPH_VIEW_H

#include <View.h>

#include <string>
#include <unordered_map>
#include <vector>

class BBitmap;
class BMessage;
class Probe;
class SampleTimes;

class GraphView : public BView {
public:
    GraphView(BRect frame, const char* name);
    ~GraphView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Turns every float field of a 'stat' message into samples of the probe
    // of that name, creating the probe (and growing the window) if needed.
    void StatMessageReceived(BMessage* message, BView* view);

    // The two passes of the redraw cycle over the offscreen bitmap: erase
    // every probe's previous trace (taking the bitmap's lock), then draw the
    // new traces and the frame (releasing the lock).
    void UndrawProbes(BBitmap* bitmap, BView* view);
    void DrawProbes(BBitmap* bitmap, BView* view);
    // Whether some probe's trace no longer shows its series or its mode.
    bool AnyTraceStale();

    // The probe that is child `index`, or null (children are probes only).
    Probe* ProbeAt(int32 index);

private:
    Probe* ProbeNamed(const char* name);
    Probe* AddProbe(const char* name, float* nextRowTop);
    void AddValues(Probe* probe, BMessage* message, const char* field, const SampleTimes& times);
    BRect NextRowFrame();
    void FitRows(const Probe* last);
    void GrowWindow(float nextRowTop);

    // The height the probe set was built with; the window is sized from it
    // however far the probe set has grown to hold its rows.
    const float built_height;
    // The last probe of each name, so that a message with many fields does
    // not scan every row for each of them.
    std::unordered_map<std::string, Probe*> probes_by_name;
    // One field's values while they are appended.
    std::vector<float> run;
};

#endif
