#include "Probe.h"

#include "ColorView.h"
#include "LabelText.h"
#include "MessageCodes.h"
#include "ModeMenu.h"

#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Polygon.h>
#include <StringView.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

BRect Probe::ProbeFrame(0, 0, 200, 10);
std::atomic<int32> Probe::creation_number{0};

namespace {

const uint32 kLabelMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// The low 8 bits, in two's complement, of 255 * s truncated toward zero.
uint8 ColorByte(double s)
{
    return static_cast<uint8>(static_cast<int32>(std::trunc(255.0 * s)) & 0xff);
}

// The n-th colour of the sequence that gives every probe its colour.
rgb_color SequenceColor(int32 n)
{
    const double angle = 11.0 * n;
    return rgb_color{ColorByte(std::sin(angle)), ColorByte(std::sin(angle + M_PI / 3.0)),
                     ColorByte(std::sin(angle + 2.0 * M_PI / 3.0)), 127};
}

// Text keeps this far clear of the next label, so that a number never
// seems to run into its neighbour ("-0.3048-1|1").
const float kLabelGap = 2;

// The texts that fit `label` in its own font.
LabelText TextFor(const BStringView* label)
{
    return LabelText(label->Bounds().Width() + 1 - kLabelGap,
                     [label](const char* text) { return label->StringWidth(text); });
}

} // namespace

Probe::Probe(const char* probeName, int32 initialCapacity)
    : BView(ProbeFrame, probeName, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED),
      name(strdup(probeName)), series(initialCapacity), mode(MODE_SCROLL), shown_count(0),
      color_view(nullptr), name_view(nullptr), range_view(nullptr), value_view(nullptr),
      mode_field(nullptr), mode_menu(nullptr), trace(nullptr)
{
    const float height = ProbeFrame.Height();
    ProbeFrame.OffsetBy(0, height + 3);
    const int32 number = creation_number.fetch_add(1) + 1;
    BuildRow(height, SequenceColor(number));
}

Probe::~Probe()
{
    free(name);
    delete trace;
}

void Probe::BuildRow(float height, rgb_color color)
{
    BRect swatch(0, 0, height, height);
    swatch.InsetBy(6, 6);
    color_view = new ColorView(swatch, "ColorView");
    color_view->SetViewColor(color);
    AddChild(color_view);

    name_view = new BStringView(BRect(20, 3, 100, height - 3), "StringView", Name(), kLabelMode,
                                B_WILL_DRAW);
    name_view->SetText(TextFor(name_view).Name(Name()).c_str());
    AddChild(name_view);
    value_view = new BStringView(BRect(103, 3, 148, height - 3), "ValueView", "???", kLabelMode,
                                 B_WILL_DRAW);
    AddChild(value_view);
    // "???-???", written in two parts so that no "??-" trigraph stands in the source.
    range_view = new BStringView(BRect(151, 3, 216, height - 3), "RangeView",
                                 "???"
                                 "-???",
                                 kLabelMode, B_WILL_DRAW);
    AddChild(range_view);
    BuildModeMenu(height);
}

void Probe::BuildModeMenu(float height)
{
    mode_menu = new ModeMenu(mode);
    mode_field = new BMenuField(BRect(219, 0, 284, height - 2), "Mode", "", mode_menu, kLabelMode,
                                B_WILL_DRAW | B_NAVIGABLE);
    mode_field->SetDivider(0);
    mode_field->MenuItem()->SetLabel(ModeMenu::Label(mode));
    AddChild(mode_field);
}

const char* Probe::Name() const
{
    return name != nullptr ? name : "";
}

rgb_color Probe::Color() const
{
    return color_view->ViewColor();
}

void Probe::MessageReceived(BMessage* message)
{
    if (IsModeCode(message->what)) {
        mode = message->what;
        return;
    }
    BView::MessageReceived(message);
}

void Probe::SetMode(uint32 code)
{
    if (!IsModeCode(code))
        return;
    mode = code;
    mode_menu->Mark(code);
    mode_field->MenuItem()->SetLabel(ModeMenu::Label(code));
    mode_field->Invalidate();
}

void Probe::AttachedToWindow()
{
    mode_menu->SetTargetForItems(BMessenger(this));
}

// The row is drawn again only when a label has something new to show or the
// colour it takes from its parent has changed.
void Probe::Pulse()
{
    if (frozen)
        return;
    if (series.RangeChanged() || series.Count() != shown_count ||
        (Parent() != nullptr && Parent()->ViewColor() != ViewColor()))
        Invalidate();
}

// The range label changes when the range widens, the value label whenever a
// sample has arrived since it was set or the range's numbers took another
// notation: the value reads as the range does.
void Probe::Draw(BRect)
{
    const int32 count = frozen ? 0 : series.Count();
    const LabelText::Notation shown_notation = range_notation;
    if (series.RangeChanged() && count > 0) {
        series.RangeShown();
        range_view->SetText(
            TextFor(range_view).Range(series.Min(), series.Max(), &range_notation).c_str());
    }
    if (count > 0 && (count != shown_count || range_notation != shown_notation)) {
        shown_count = count;
        value_view->SetText(
            TextFor(value_view).Value(series.Sample(count - 1), range_notation).c_str());
    }
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
}

bool Probe::ShownValue(int32 i, int32 points, float* value) const
{
    if (series.Count() < 1 || points < 1 || mode == MODE_OFF)
        return false;
    i = std::clamp(i, 0, points - 1);
    switch (mode) {
    case MODE_SCROLL:
        *value = float(series.Newest(long(points - i)));
        return true;
    case MODE_ALL:
        *value = float(series.Interpolated(float(points - i) / float(points)));
        return true;
    case MODE_AVERAGE:
        *value = float(series.MeanOfOldest(AverageFraction(i, points)));
        return true;
    default:
        return false;
    }
}

int32 Probe::ShownIndex(int32 i, int32 points) const
{
    const int32 count = series.Count();
    if (count < 1 || points < 1 || mode == MODE_OFF)
        return -1;
    i = std::clamp(i, 0, points - 1);
    double index;
    switch (mode) {
    case MODE_SCROLL:
        index = count - (points - i);
        break;
    case MODE_ALL:
        index = std::ceil(count - (double(float(points - i) / float(points)) * count + 1.0));
        break;
    default:
        index = series.SummedCount(double(AverageFraction(i, points)) * count) - 1;
        break;
    }
    return int32(std::clamp<double>(index, 0, count - 1));
}

void Probe::SetFrozen(bool freeze)
{
    frozen = freeze;
}

void Probe::SetQuiet(bool silent)
{
    quiet = silent;
    const rgb_color ink = silent ? rgb_color{140, 140, 140, 255} : rgb_color{0, 0, 0, 255};
    for (BStringView* label : {name_view, value_view}) {
        label->SetHighColor(ink);
        label->Invalidate();
    }
}

// The trace

void Probe::DodrawOsci(BView* target)
{
    BRect frame = target->Frame();
    frame.OffsetTo(0, 0);
    const int32 width = int32(frame.Width());
    const int32 height = int32(frame.Height());
    const bool drawn = mode == MODE_SCROLL || mode == MODE_ALL || mode == MODE_AVERAGE;
    const int32 points = drawn && width >= 2 ? width - 1 : 0;

    BPoint* buffer = nullptr;
    if (points > 0) {
        buffer = static_cast<BPoint*>(malloc(size_t(points) * sizeof(BPoint)));
        if (buffer == nullptr)
            return; // keep the old trace, so that the next pass can erase it
    }
    if (mode == MODE_AVERAGE && !KeepAverageSums(points)) {
        free(buffer);
        return;
    }
    for (int32 i = 0; i < points; i++)
        buffer[i] = BPoint(float(i + 1), float((1.0 - PointValue(i, points)) * (height - 2) + 1));

    BPolygon* polygon = NewPolygon(buffer, points);
    free(buffer);
    if (polygon == nullptr)
        return;
    delete trace;
    trace = polygon;
    traced_count = series.Count();
    traced_mode = mode;
    traced_emphasis = emphasis;
    traced_low = shared_low;
    traced_high = shared_high;
    rgb_color color = color_view->ViewColor();
    if (emphasis == Emphasis::Dimmed) {
        // Half way to the erasing colour.
        const rgb_color low = target->LowColor();
        color = rgb_color{uint8((color.red + low.red) / 2), uint8((color.green + low.green) / 2),
                          uint8((color.blue + low.blue) / 2), color.alpha};
    }
    StrokeTrace(target, color, emphasis);
}

// A polygon of those points, or null when there is no memory for it (its
// point list allocates as well as the object).
BPolygon* Probe::NewPolygon(const BPoint* points, int32 count)
{
    try {
        return new BPolygon(points, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The value 0..1 that point i of `points` shows in the current mode, on the
// window's shared scale when it has one.
double Probe::PointValue(int32 i, int32 points)
{
    if (shared_low != shared_high) {
        float value = 0;
        if (!ShownValue(i, points, &value))
            return 0.5;
        const double at = (double(value) - shared_low) / (shared_high - shared_low);
        return at >= 0 && at <= 1 ? at : 0.5;
    }
    switch (mode) {
    case MODE_SCROLL:
        return GetValue(long(points - i));
    case MODE_ALL:
        return GetValue(float(points - i) / float(points));
    default:
        return AverageAt(i, points);
    }
}

// Point i of an average trace: AvgValue of its fraction of the history, from
// the point's running sum of the last pass, extended by the samples that
// arrived since (or rebuilt from the block sums when many did).
float Probe::AverageAt(int32 i, int32 points)
{
    const double a = double(AverageFraction(i, points)) * series.Count();
    const int32 m = series.SummedCount(a);
    RunningSum& running = average_sums[i];
    if (m < running.summed || m - running.summed > Series::SumBlock())
        running = RunningSum{m, series.SumOfOldest(m)};
    for (; running.summed < m; running.summed++)
        running.sum += series.Sample(running.summed);
    return float(series.Normalised(running.sum / a));
}

// One running sum per point of the average trace; false when there is no
// memory for them.
bool Probe::KeepAverageSums(int32 points)
{
    if (average_sums.size() == size_t(points))
        return true;
    try {
        average_sums.assign(size_t(points), RunningSum{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The fraction of the history that point i of an average trace averages.
float Probe::AverageFraction(int32 i, int32 points)
{
    return float(i + 1) / float(points + 1);
}

void Probe::UndrawOsci(BView* target)
{
    if (trace != nullptr)
        StrokeTrace(target, LowColor(), traced_emphasis);
}

// A bold trace is stroked again one pixel to the right and one down.
void Probe::StrokeTrace(BView* target, rgb_color color, Emphasis how)
{
    target->SetHighColor(color);
    target->StrokePolygon(trace, false, B_SOLID_HIGH);
    if (how != Emphasis::Bold)
        return;
    const int32 count = trace->CountPoints();
    std::vector<BPoint> moved(trace->Points(), trace->Points() + count);
    for (const BPoint step : {BPoint(1, 0), BPoint(-1, 1)}) {
        for (BPoint& point : moved)
            point += step;
        target->StrokePolygon(moved.data(), count, false, B_SOLID_HIGH);
    }
}
