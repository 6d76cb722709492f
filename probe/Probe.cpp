#include "Probe.h"

#include "ColorView.h"
#include "MessageCodes.h"

#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Polygon.h>
#include <PopUpMenu.h>
#include <StringView.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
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

bool IsModeCode(uint32 what)
{
    return what == MODE_OFF || what == MODE_SCROLL || what == MODE_ALL || what == MODE_AVERAGE;
}

} // namespace

Probe::Probe(const char* probeName, int32 initialCapacity)
    : BView(ProbeFrame, probeName, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED),
      name(strdup(probeName)), values(nullptr),
      capacity(initialCapacity > 0 ? initialCapacity : 16), count(0), min_value(FLT_MAX),
      max_value(-FLT_MAX), mode(MODE_SCROLL), range_changed(false), color_view(nullptr),
      name_view(nullptr), range_view(nullptr), value_view(nullptr), mode_field(nullptr),
      mode_menu(nullptr), trace(nullptr)
{
    const float height = ProbeFrame.Height();
    ProbeFrame.OffsetBy(0, height + 3);
    const int32 number = creation_number.fetch_add(1) + 1;
    BufferCare();
    BuildRow(height, SequenceColor(number));
}

Probe::~Probe()
{
    free(values);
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
    mode_menu = new BPopUpMenu("mode", true, true, B_ITEMS_IN_COLUMN);
    mode_menu->AddItem(new BMenuItem("off", new BMessage(MODE_OFF), 0, 0));
    mode_menu->AddItem(new BSeparatorItem());
    BMenuItem* scroll = new BMenuItem("scroll", new BMessage(MODE_SCROLL), 0, 0);
    mode_menu->AddItem(scroll);
    mode_menu->AddItem(new BMenuItem("all", new BMessage(MODE_ALL), 0, 0));
    mode_menu->AddItem(new BMenuItem("average", new BMessage(MODE_AVERAGE), 0, 0));

    mode_field = new BMenuField(BRect(219, 0, 284, height - 2), "Mode", "", mode_menu, kLabelMode,
                                B_WILL_DRAW | B_NAVIGABLE);
    mode_field->SetDivider(0);
    scroll->SetMarked(true);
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

void Probe::AttachedToWindow()
{
    mode_menu->SetTargetForItems(BMessenger(this));
}

void Probe::Pulse()
{
    Invalidate();
}

void Probe::Draw(BRect)
{
    if (range_changed && count > 0) {
        range_changed = false;
        char text[256];
        snprintf(text, sizeof text, "%.5g|%.5g", double(min_value), double(max_value));
        range_view->SetText(text);
        snprintf(text, sizeof text, "%.5g", double(values[count - 1]));
        value_view->SetText(text);
    }
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
}

// The series

// Doubles the capacity until a free element follows the samples and moves
// the buffer there; false, with the buffer as it was, when that cannot be done.
bool Probe::GrowBuffer()
{
    int32 wanted = capacity;
    while (count >= wanted) {
        if (wanted > INT32_MAX / 2)
            return false;
        wanted *= 2;
    }
    void* grown = realloc(values, size_t(wanted) * sizeof(float));
    if (grown == nullptr)
        return false;
    values = static_cast<float*>(grown);
    capacity = wanted;
    return true;
}

double Probe::Normalised(double value) const
{
    const double r = (value - double(min_value)) / (double(max_value) - double(min_value));
    if (r >= 0.0 && r <= 1.0)
        return r == 0.0 ? 0.0 : r;
    return 0.5;
}

float Probe::GetValue(long n) const
{
    double v = 0;
    if (count >= 1) {
        const long k = std::clamp<long>(long(count) - n, 0, count - 1);
        v = values[k];
    }
    return float(Normalised(v));
}

float Probe::GetValue(float a) const
{
    if (!(a >= 0.0f && a <= 1.0f))
        a = 0.5f;
    double v = 0;
    if (count >= 1) {
        const double h = std::max(0.0, count - (double(a) * count + 1.0));
        const int32 i = int32(h);
        const double f = h - i;
        v = f == 0.0 ? double(values[i]) : (1.0 - f) * values[i] + f * values[i + 1];
    }
    return float(Normalised(v));
}

float Probe::AvgValue(float x) const
{
    const double a = double(x) * count;
    const int32 m = SummedCount(a);
    const double sum = m > 0 ? SumOfOldest(m) : 0.0;
    return float(Normalised(sum / a));
}

// How many of the oldest samples an average over `a` samples adds up: every
// index below a.
int32 Probe::SummedCount(double a) const
{
    return a > 0 ? int32(std::min<double>(std::ceil(a), count)) : 0;
}

// The sum of values[0 .. m - 1], added in index order in double precision:
// the stored block sums are the very partial sums of that loop.
double Probe::SumOfOldest(int32 m) const
{
    int32 block = m / kSumBlock;
    try {
        while (int32(prefix_sums.size()) <= block) {
            const int32 b = int32(prefix_sums.size());
            double sum = b == 0 ? 0.0 : prefix_sums[b - 1];
            for (int32 i = (b - 1) * kSumBlock; b > 0 && i < b * kSumBlock; i++)
                sum += values[i];
            prefix_sums.push_back(sum);
        }
    } catch (const std::bad_alloc&) {
        // No room for more block sums: add the rest one by one.
        block = std::min(block, int32(prefix_sums.size()) - 1);
    }
    double sum = block >= 0 ? prefix_sums[block] : 0.0;
    for (int32 i = std::max(block, 0) * kSumBlock; i < m; i++)
        sum += values[i];
    return sum;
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
    StrokeTrace(target, color_view->ViewColor());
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

// The value 0..1 that point i of `points` shows in the current mode.
double Probe::PointValue(int32 i, int32 points)
{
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
    const double a = double(AverageFraction(i, points)) * count;
    const int32 m = SummedCount(a);
    RunningSum& running = average_sums[i];
    if (m < running.summed || m - running.summed > kSumBlock)
        running = RunningSum{m, SumOfOldest(m)};
    for (; running.summed < m; running.summed++)
        running.sum += values[running.summed];
    return float(Normalised(running.sum / a));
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
        StrokeTrace(target, LowColor());
}

void Probe::StrokeTrace(BView* target, rgb_color color)
{
    target->SetHighColor(color);
    target->StrokePolygon(trace, false, B_SOLID_HIGH);
}
