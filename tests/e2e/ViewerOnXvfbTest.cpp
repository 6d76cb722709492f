// The real zentrel program on a private Xvfb with the SDL display, fed by
// zentrel-send and checked from the X server alone: window list, titles,
// geometry, window manager hints, the focus, and the screen's pixels.
#include "ViewerOnXvfb.h"

#include "kit/private/interface/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Where the viewer puts things, in window pixels (a window's frame starts at
// (518.4, 76.7); the statistics view sits at (3, 3), its trace bitmap is
// copied to (1, 1) inside it and its probe set starts at (2, 100.5)).
constexpr int kFirstLeft = 518;
constexpr int kFirstTop = 77;
constexpr int kColumnStep = 210; // construction height plus 10
constexpr int kWidth = 301;
constexpr int kTraceLeft = 4;                      // bitmap column 0
constexpr int kTraceTop = 4;                       // bitmap row 0
constexpr PixelBox kTraceInside = {5, 5, 296, 97}; // inside the black frame
constexpr int kRowTop = 104;                       // 3 + 100.5, rounded
constexpr int kRowStep = 23;

// The height of a window after its n-th probe: a 107.5 + 23 n high frame
// whose top is at 76.7.
int WindowHeight(int probes)
{
    const double bottom = 76.7 + 107.5 + 23.0 * probes;
    return static_cast<int>(std::lround(bottom)) - kFirstTop + 1;
}

// The colour of the n-th probe of the process.
Rgb ProbeColor(int n)
{
    auto channel = [n](double phase) {
        return static_cast<uint8_t>(static_cast<int>(255.0 * std::sin(11.0 * n + phase)) & 0xff);
    };
    return {channel(0), channel(std::numbers::pi / 3), channel(2 * std::numbers::pi / 3)};
}

// How a colour shows once drawn into the trace bitmap, which is B_CMAP8:
// the kit's nearest palette entry, alpha ignored.
Rgb InTrace(Rgb color)
{
    const kit::Palette& palette = kit::Palette::Kit();
    const uint32 word = palette.Word(palette.IndexFor({color.red, color.green, color.blue, 127}));
    return {static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
            static_cast<uint8_t>(word)};
}

PixelBox Offset(const PixelBox& box, const XWindowInfo& window)
{
    return {box.left + window.x, box.top + window.y, box.right + window.x, box.bottom + window.y};
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

class ViewerOnXvfbTest : public ViewerOnXvfb {};

TEST_F(ViewerOnXvfbTest, OneFloatingUndecoratedWindowPerIdInAColumn)
{
    Send({"id=first", "a=1"});
    const XWindowInfo first = WaitForWindow("first", WindowHeight(1));
    EXPECT_EQ(first.x, kFirstLeft);
    EXPECT_EQ(first.y, kFirstTop);
    EXPECT_EQ(first.width, kWidth);
    EXPECT_EQ(first.height, 131);

    Send({"id=second", "b=1"});
    const XWindowInfo second = WaitForWindow("second", WindowHeight(1));
    EXPECT_EQ(second.x, kFirstLeft);
    EXPECT_EQ(second.y, kFirstTop + kColumnStep);
    // More messages for an id reach its one window.
    Send({"id=first", "a=2"});
    Send({"id=second", "b=2"});

    std::vector<std::string> titles;
    for (const XWindowInfo& window : fX->MappedWindows())
        titles.push_back(window.name);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "first"), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "second"), 1);

    for (const XWindowInfo& window : {first, second}) {
        const std::vector<long> motif = fX->Cardinals(window.id, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[2], 0) << "decorations of " << window.name;
        EXPECT_TRUE(Contains(fX->Atoms(window.id, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
        EXPECT_EQ(fX->WmInputHint(window.id), std::optional<bool>(false));
        EXPECT_TRUE(fX->HasFixedSize(window.id));
    }
    EXPECT_EQ(fX->Focus(), fFocusHolder);
}

TEST_F(ViewerOnXvfbTest, EveryRowShowsItsSwatchUpToTheFifth)
{
    Send({"id=rows", "p1=1,4,2,8,5,7", "p2=3,3,1,0,2", "p3=0,1,2,3,4,5,6", "p4=9,1,9,1",
          "p5=2,4,8,16,32"});
    const XWindowInfo window = WaitForWindow("rows", WindowHeight(5));
    EXPECT_EQ(window.height, 223);

    // The swatch of row k is inset 6 from the row's corner: its middle. The
    // black frame of the trace area shows that a pulse has drawn the traces.
    const Screenshot shot = ShotWhen([&](const Screenshot& s) {
        return s.At(window.x + 15, window.y + kRowTop + 4 * kRowStep + 10) == ProbeColor(5) &&
               s.At(window.x + kTraceLeft, window.y + kTraceTop) == Rgb{0, 0, 0};
    });
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(shot.At(window.x + 15, window.y + kRowTop + k * kRowStep + 10), ProbeColor(k + 1))
            << "row " << k;
    }
    Save(shot, "viewer-rows.png");
}

TEST_F(ViewerOnXvfbTest, TraceInTheProbeColourUntilItsModeIsOff)
{
    std::string rising = "level=";
    for (int i = 1; i <= 40; i++)
        rising += std::to_string(i) + (i < 40 ? "," : "");
    Send({"id=trace", rising});
    const XWindowInfo window = WaitForWindow("trace", WindowHeight(1));
    const Rgb trace = InTrace(ProbeColor(1));
    const PixelBox area = Offset(kTraceInside, window);

    // Scroll mode, newest sample the largest: the rightmost point (bitmap
    // x = 291) stands at the top (y = 1), the older ones on the bottom line.
    Screenshot shot = ShotWhen([&](const Screenshot& s) { return s.Count(area, trace) > 250; });
    Save(shot, "viewer-trace.png");
    EXPECT_EQ(shot.At(window.x + kTraceLeft + 291, window.y + kTraceTop + 1), trace);
    EXPECT_GT(
        shot.Count({area.left, window.y + kTraceTop + 92, area.right, window.y + kTraceTop + 93},
                   trace),
        200);
    EXPECT_EQ(fX->Focus(), fFocusHolder);

    // The mode field of row 0, then "off", the first entry of the menu.
    fX->Click(window.x + 256, window.y + kRowTop + 8);
    std::optional<XWindowInfo> menu;
    ASSERT_TRUE(WaitFor([&] {
        for (const XWindowInfo& candidate : fX->MappedWindows()) {
            if (candidate.overrideRedirect)
                menu = candidate;
        }
        return menu.has_value();
    })) << "no menu opened";
    Save(fX->Capture(), "viewer-menu.png");
    fX->Click(menu->x + menu->width / 2, menu->y + 10);

    shot = ShotWhen([&](const Screenshot& s) { return s.Count(area, trace) == 0; });
    EXPECT_FALSE(fX->FindMapped(menu->name).has_value() &&
                 fX->FindMapped(menu->name)->overrideRedirect);
    EXPECT_EQ(fX->Focus(), fFocusHolder);
    Save(shot, "viewer-off.png");
}

// Every window's left-top corner is on the screen, however many rows the
// machine's cpu window has (DesktopOnXvfbTest shows the demo uncovered).
TEST_F(ViewerOnXvfbTest, DemoClientOpensOneWindowPerGroup)
{
    EXPECT_EQ(ChildProcess::Run(ZENTREL_SYSMON_PROGRAM, {"--interval", "0.1", "--count", "2"},
                                fEnvironment),
              std::optional<int>(0));
    for (const char* id : {"cpu", "memory", "load", "net", "disk"}) {
        std::optional<XWindowInfo> window;
        EXPECT_TRUE(WaitFor([&] { return (window = fX->FindMapped(id)).has_value(); })) << id;
        const XWindowInfo where = window.value_or(XWindowInfo{});
        EXPECT_TRUE(where.x >= 0 && where.x < 1024 && where.y >= 0 && where.y < 768) << id;
    }
}

} // namespace

// At --scale 2, on a screen of twice the pixels each way, the first window
// stands where it does at scale 1 in the kit's units: twice as far from the
// corner, twice as wide and high, its swatches twice as far down. Without
// --scale, GDK_SCALE decides.
class ScaledViewerOnXvfbTest : public ViewerOnXvfb {
protected:
    ScaledViewerOnXvfbTest() : ViewerOnXvfb(2048, 1536, {"--scale", "2"}, {"GDK_SCALE=3"}) {}
};

TEST_F(ScaledViewerOnXvfbTest, TheWindowIsTwiceItsFrame)
{
    Send({"id=first", "a=1"});
    const XWindowInfo first = WaitForWindow("first", 2 * WindowHeight(1));
    EXPECT_EQ(first.x, 2 * kFirstLeft);
    EXPECT_EQ(first.y, 2 * kFirstTop);
    EXPECT_EQ(first.width, 2 * kWidth);
    const Screenshot shot = ShotWhen([&](const Screenshot& s) {
        return s.At(first.x + 2 * 15, first.y + 2 * (kRowTop + 10)) == ProbeColor(1) &&
               s.At(first.x + 2 * kTraceLeft, first.y + 2 * kTraceTop) == Rgb{0, 0, 0};
    });
    EXPECT_EQ(shot.At(first.x + 2 * 15 + 1, first.y + 2 * (kRowTop + 10) + 1), ProbeColor(1));
    EXPECT_EQ(shot.At(first.x + 2 * kTraceLeft + 1, first.y + 2 * kTraceTop + 1), (Rgb{0, 0, 0}))
        << "the trace area's frame, two pixels wide";
}

class DesktopScaleOnXvfbTest : public ViewerOnXvfb {
protected:
    DesktopScaleOnXvfbTest() : ViewerOnXvfb(1536, 1152, {}, {"GDK_SCALE=1.5"}) {}
};

TEST_F(DesktopScaleOnXvfbTest, GdkScaleSetsTheScaleWithoutTheOption)
{
    Send({"id=first", "a=1"});
    const XWindowInfo first = WaitForWindow("first", 196); // 131 kit pixels at 1.5
    EXPECT_EQ(first.x, 777);                               // 518 kit pixels at 1.5
    EXPECT_EQ(first.width, 451);
}
