// Probe: one named series of samples and, at the same time, the row of
// controls that shows it (colour swatch, name, latest value, range, mode
// menu), plus the trace it strokes into the window's offscreen graph.
//
// Every access happens with the owning window locked: samples are appended
// by the window's 'stat' handling, the labels and the trace are refreshed on
// the window's own thread during its pulse.
#ifndef ZENTREL_PROBE_H
#define ZENTREL_PROBE_H

#include "LabelText.h"
#include "Series.h"

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <View.h>

#include <atomic>
#include <vector>

class BMenuField;
class BPolygon;
class BStringView;
class ColorView;
class ModeMenu;

class Probe : public BView {
public:
    Probe(const char* name, int32 capacity);
    ~Probe() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void Pulse() override;

    const char* Name() const;
    rgb_color Color() const;

    // The series (see Series for the readers).
    void AddValue(float value) { series.AddValue(value); }
    void AddRun(const float* values, int32 n, int64 arrival) { series.AddRun(values, n, arrival); }
    void AddRun(const float* values, int32 n, const int64* times)
    {
        series.AddRun(values, n, times);
    }
    // A run arrived at `now`: the probe is not quiet.
    void Received(int64 now)
    {
        series.Received(now);
        if (quiet)
            SetQuiet(false);
    }
    void BufferCare() { series.BufferCare(); }
    float GetValue(long n) const { return series.GetValue(n); }
    float GetValue(float a) const { return series.GetValue(a); }
    float AvgValue(float x) const { return series.AvgValue(x); }
    const Series& Samples() const { return series; }
    uint32 Mode() const { return mode; }
    // Takes a mode as if it had been chosen from the mode menu; a code that
    // is not a mode is ignored.
    void SetMode(uint32 code);

    // A frozen row keeps the value and range it shows while samples arrive.
    void SetFrozen(bool frozen);
    // A quiet probe, whose source has gone silent, shows its name and value
    // in grey.
    void SetQuiet(bool quiet);
    bool Quiet() const { return quiet; }

    // The samples as they arrived.
    int32 CountSamples() const { return series.Count(); }
    float Sample(int32 index) const { return series.Sample(index); }
    // The sample that point i of a trace of `points` points shows in the
    // current mode, as it arrived (not normalised); false when the trace is
    // off or there is no sample.
    bool ShownValue(int32 i, int32 points, float* value) const;
    // The newest sample that value comes from (-1 when there is none).
    int32 ShownIndex(int32 i, int32 points) const;

    // The trace.
    void DodrawOsci(BView* target);
    void UndrawOsci(BView* target);
    // Whether the trace stroked last is missing or was computed before the
    // latest sample or mode change.
    bool TraceStale() const
    {
        return trace == nullptr || traced_count != series.Count() || traced_mode != mode ||
               traced_emphasis != emphasis || traced_low != shared_low ||
               traced_high != shared_high;
    }

    // How the trace stands out among the window's: as it is, dimmed, or
    // 2 px wide (the row under the pointer). Taken at the next DodrawOsci.
    enum class Emphasis { Plain, Dimmed, Bold };
    void SetEmphasis(Emphasis how) { emphasis = how; }
    // The values at the trace area's bottom and top, shared with the other
    // traces of the window; low == high (the default) scales the trace to
    // its own range. Taken at the next DodrawOsci.
    void SetSharedScale(double low, double high)
    {
        shared_low = low;
        shared_high = high;
    }

    // The frame that the next probe takes; each probe takes it and moves it
    // down by its height plus 3.
    static BRect ProbeFrame;
    // How many probes the process has built; picks each probe's colour.
    static std::atomic<int32> creation_number;

private:
    friend class ProbeInspector; // tests read the series and the trace

    static float AverageFraction(int32 i, int32 points);
    float AverageAt(int32 i, int32 points);
    bool KeepAverageSums(int32 points);
    void BuildRow(float height, rgb_color color);
    void BuildModeMenu(float height);
    static BPolygon* NewPolygon(const BPoint* points, int32 count);
    double PointValue(int32 i, int32 points);
    void StrokeTrace(BView* target, rgb_color color, Emphasis how);

    char* name;
    Series series;
    uint32 mode;
    int32 shown_count; // how many samples there were when the value label was set
    bool frozen = false;
    bool quiet = false;
    // How the range label writes its numbers; the value label follows it.
    LabelText::Notation range_notation = LabelText::Notation::Plain;
    ColorView* color_view;
    BStringView* name_view;
    BStringView* range_view;
    BStringView* value_view;
    BMenuField* mode_field;
    ModeMenu* mode_menu;
    BPolygon* trace;
    // The sample count, mode and emphasis that `trace` was drawn with.
    int32 traced_count = 0;
    uint32 traced_mode = 0;
    Emphasis emphasis = Emphasis::Plain;
    Emphasis traced_emphasis = Emphasis::Plain;
    double shared_low = 0;
    double shared_high = 0;
    double traced_low = 0;
    double traced_high = 0;

    // For each point of the last average trace, how many of the oldest
    // samples its mean covered and their sum. Samples only arrive, so the
    // next pass extends each sum by what came since: a pass costs the points
    // plus the new samples, however long the series.
    struct RunningSum {
        int32 summed = 0;
        double sum = 0;
    };
    std::vector<RunningSum> average_sums;
};

#endif
