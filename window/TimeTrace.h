// TimeTrace: the traces of a time view, where x is time. Pixel column c of
// the target (at x = c + 1, as the live traces' points) covers the times
// [begin + c * w, begin + (c + 1) * w) and shows, for every probe that is
// not off, the min..max of its samples whose times fall in it as a
// vertical stroke (an average probe: the min..max of its running average).
// Small ticks at round times along the bottom edge show the span.
#ifndef ZENTREL_TIME_TRACE_H
#define ZENTREL_TIME_TRACE_H

#include <SupportDefs.h>

class BBitmap;
class BView;
class GraphView;
class Probe;

class TimeTrace {
public:
    TimeTrace(BView* target, double begin, double end);

    int32 Columns() const { return columns; }
    double ColumnWidth() const { return width; }
    // The start of column c.
    double ColumnTime(int32 c) const { return begin + c * width; }
    // The column of x in the target's coordinates (clamped).
    int32 ColumnAt(float x) const;

    // Clears the target, draws every probe's columns, the ticks and the frame.
    void Draw(GraphView* probes, BBitmap* bitmap);
    // The min..max (as they arrived) that the probe shows in column c;
    // false when it shows nothing there.
    bool ColumnRange(const Probe& probe, int32 c, float* low, float* high) const;

    // The ticks' step for columns of `width` ms: a round time, some 40
    // pixels apart at least.
    static double TickStep(double width);

private:
    void DrawProbe(const Probe& probe);
    bool RangeOf(const Probe& probe, int32 first, int32 last, float* low, float* high) const;
    void DrawTicks();

    BView* target;
    double begin;
    double width;
    int32 columns;
    float height;
};

#endif
