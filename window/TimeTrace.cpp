/*
 * Turns sample times into pixel columns, for drawing and for the hover readout alike. The
 * constructor fixes the column count and the time per column from the target's frame, and the rest
 * goes through ColumnTime. Draw walks each probe's samples once with a forward cursor, while
 * ColumnRange looks up a single column by search; both leave the values to RangeOf, so the readout
 * agrees with the strokes.
 */
#include "TimeTrace.h"

#include "GraphView.h"
#include "MessageCodes.h"
#include "Probe.h"

#include <Bitmap.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr rgb_color kTickColor = {120, 120, 120, 255};
const float kTickLength = 3;
const double kTickSpacing = 40; // pixels at least

// The first index whose time is at or after `time`, from the cursor on.
int32 FirstAt(TimeCodec::Cursor& cursor, double time)
{
    // Sample times are whole numbers, so rounding up keeps "at or after" exact: 1000.4 becomes
    // 1001. The cursor is only moved forward, so callers must ask for rising times.
    cursor.SkipTo(int64(std::ceil(time)));
    return cursor.Index();
}

// The local time zone's offset from UTC at `time`, in ms, so that ticks
// fall on round local hours.
double LocalOffset(double time)
{
    const std::time_t when = std::time_t(time / 1000);
    std::tm tm{};
    return localtime_r(&when, &tm) != nullptr ? double(tm.tm_gmtoff) * 1000 : 0;
}

} // namespace

TimeTrace::TimeTrace(BView* view, double from, double to) : target(view), begin(from)
{
    BRect frame = target->Frame();
    frame.OffsetTo(0, 0);
    // A frame 197 wide gives 196 columns, and a span of 19600 ms then makes each 100 ms wide. The
    // span counts as 1 ms at least, and without columns the width is 1, so later divisions by it
    // are never by zero.
    columns = std::max(int32(frame.Width()) - 1, 0);
    height = float(int32(frame.Height()));
    width = columns > 0 ? std::max(to - from, 1.0) / columns : 1;
}

int32 TimeTrace::ColumnAt(float x) const
{
    // Column 0 is drawn at x = 1, hence the minus one. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    return std::clamp(int32(std::floor(x)) - 1, 0, std::max(columns - 1, 0));
}

void TimeTrace::Draw(GraphView* probes, BBitmap* bitmap)
{
    bitmap->Lock();
    target->FillRect(target->Bounds(), B_SOLID_LOW);
    const Probe* highlighted = probes->Highlighted();
    for (int32 c = 0; c < probes->CountChildren(); c++) {
        const Probe* probe = probes->ProbeAt(c);
        if (probe != nullptr && probe != highlighted && probe->Mode() != MODE_OFF)
            DrawProbe(*probe);
    }
    if (highlighted != nullptr && highlighted->Mode() != MODE_OFF)
        DrawProbe(*highlighted); // on top of the others
    DrawTicks();
    GraphView::StrokeFrame(target);
    bitmap->Unlock();
}

void TimeTrace::DrawProbe(const Probe& probe)
{
    const Series& series = probe.Samples();
    TimeCodec::Cursor cursor(series.Times(), 0);
    int32 first = FirstAt(cursor, begin);
    target->SetHighColor(probe.Color());
    for (int32 c = 0; c < columns && first < series.Count(); c++) {
        // The end of one column is the start of the next, so no sample is counted twice or lost
        // between two columns.
        const int32 last = FirstAt(cursor, ColumnTime(c + 1));
        float low, high;
        if (RangeOf(probe, first, last, &low, &high)) {
            const auto y = [&](float value) {
                // Normalised 1 lands on y = 1 and 0 on height - 1: with a height of 48, on 1 and
                // 47.
                return float((1.0 - series.Normalised(value)) * (height - 2) + 1);
            };
            target->StrokeLine(BPoint(float(c + 1), y(high)), BPoint(float(c + 1), y(low)));
        }
        first = last;
    }
}

bool TimeTrace::ColumnRange(const Probe& probe, int32 c, float* low, float* high) const
{
    if (probe.Mode() == MODE_OFF || c < 0 || c >= columns)
        return false;
    const TimeCodec& times = probe.Samples().Times();
    // Rounds up just as FirstAt does; otherwise a sample at a column's edge could be read out in
    // one column and drawn in another.
    const int32 first = times.LowerBound(int64(std::ceil(ColumnTime(c))));
    const int32 last = times.LowerBound(int64(std::ceil(ColumnTime(c + 1))));
    return RangeOf(probe, first, last, low, high);
}

// The samples first .. last - 1, or their running averages' ends.
bool TimeTrace::RangeOf(const Probe& probe, int32 first, int32 last, float* low, float* high) const
{
    if (first >= last)
        return false;
    const Series& series = probe.Samples();
    if (probe.Mode() == MODE_AVERAGE) {
        // The running average at index i covers the i + 1 oldest samples. For samples 2, 4, 6 with
        // first 1 and last 3, a is 6 / 2 = 3 and b is 12 / 3 = 4. Averages between the two ends
        // are not looked at.
        const float a = float(series.SumOfOldest(first + 1) / (first + 1));
        const float b = float(series.SumOfOldest(last) / last);
        *low = std::min(a, b);
        *high = std::max(a, b);
        return true;
    }
    const Envelope::Range range = series.Span(first, last);
    if (range.Empty())
        return false;
    *low = range.min;
    *high = range.max;
    return true;
}

double TimeTrace::TickStep(double columnWidth)
{
    static const double kSteps[] = {
        1,      2,      5,      10,      20,      50,      100,     200,      500,     1e3,
        2e3,    5e3,    10e3,   15e3,    30e3,    60e3,    120e3,   300e3,    600e3,   900e3,
        1800e3, 3600e3, 7200e3, 10800e3, 21600e3, 43200e3, 86400e3, 172800e3, 604800e3};
    // The steps must stay in ascending order, since the first one wide enough is taken. At 100 ms
    // a column, 2000 ms gives 20 pixels and 5000 ms gives 50, so 5000 is chosen. Past the table's
    // end the largest step serves, even if its ticks stand closer.
    for (double step : kSteps) {
        if (step / columnWidth >= kTickSpacing)
            return step;
    }
    return kSteps[std::size(kSteps) - 1];
}

void TimeTrace::DrawTicks()
{
    if (columns < 1)
        return;
    const double step = TickStep(width);
    const double offset = LocalOffset(begin);
    target->SetHighColor(kTickColor);
    // Rounding is done in local time and then shifted back. With an offset of 3600000, a step of
    // 7200000 and begin 0, the first tick is at 3600000, which is 02:00 local. The offset is taken
    // once, at begin, and holds for all ticks.
    for (double t = std::ceil((begin + offset) / step) * step - offset; t < ColumnTime(columns);
         t += step) {
        const float x = float(std::floor((t - begin) / width)) + 1;
        target->StrokeLine(BPoint(x, height - kTickLength), BPoint(x, height - 1));
    }
}
