// The viewer as a desktop tool under Xvfb, driven from outside with xdotool:
// the whole demo on the screen with nothing covered (the README's picture),
// dragging a window, the hover readout, and the context menu's CSV and close.
#include "ReadFile.h"
#include "ViewerOnXvfb.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A 1280 x 1024 screen puts the first window at (723.2, 102.3); its trace
// area starts at (4, 4) in the window and is 292 columns wide.
constexpr int kFirstLeft = 723;
constexpr int kFirstTop = 102;
constexpr int kTraceLeft = 4;
constexpr int kTraceTop = 4;
// The menu's entries: 2 of padding, then 17 per item and 7 per separator.
constexpr int kSaveCsvEntry = 2 + 8;
constexpr int kCloseEntry = 2 + 17 + 17 + 7 + 8;

class DesktopOnXvfb : public ViewerOnXvfb {
protected:
    DesktopOnXvfb() : ViewerOnXvfb(1280, 1024) {}

    std::optional<XWindowInfo> Mapped(const std::string& name)
    {
        std::optional<XWindowInfo> window;
        EXPECT_TRUE(WaitFor([&] { return (window = fX->FindMapped(name)).has_value(); })) << name;
        return window;
    }

    std::optional<XWindowInfo> OpenMenuAt(int x, int y)
    {
        if (!Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"}))
            return std::nullopt;
        std::optional<XWindowInfo> menu;
        EXPECT_TRUE(WaitFor([&] {
            for (const XWindowInfo& candidate : fX->MappedWindows())
                if (candidate.overrideRedirect)
                    menu = candidate;
            return menu.has_value();
        })) << "no menu opened";
        return menu;
    }

    // A menu opens at the pointer: one still mapped there would take the
    // next press itself.
    void WaitUntilClosed(const XWindowInfo& menu)
    {
        EXPECT_TRUE(WaitFor([&] {
            for (const XWindowInfo& candidate : fX->MappedWindows())
                if (candidate.id == menu.id)
                    return false;
            return true;
        })) << "the menu stayed open";
    }

    std::vector<fs::path> Saved() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Documents()))
            if (entry.path().filename().string()[0] != '.')
                files.push_back(entry.path());
        return files;
    }
};

bool Overlap(const XWindowInfo& a, const XWindowInfo& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST_F(DesktopOnXvfb, TheWholeDemoOnTheScreenNothingCovered)
{
    ASSERT_EQ(ChildProcess::Run(ZENTREL_SYSMON_PROGRAM, {"--interval", "0.2", "--count", "4"},
                                fEnvironment),
              std::optional<int>(0));
    const char* const ids[] = {"cpu", "memory", "load", "net", "disk"};
    std::vector<XWindowInfo> windows;
    // Until the column has settled: every window there, none moving.
    EXPECT_TRUE(WaitFor([&] {
        std::vector<XWindowInfo> now;
        for (const char* id : ids)
            if (std::optional<XWindowInfo> window = fX->FindMapped(id))
                now.push_back(*window);
        const bool settled = now.size() == 5 && now.size() == windows.size() &&
                             std::equal(now.begin(), now.end(), windows.begin(),
                                        [](const XWindowInfo& a, const XWindowInfo& b) {
                                            return a.x == b.x && a.y == b.y && a.height == b.height;
                                        });
        windows = now;
        return settled;
    }));
    for (const XWindowInfo& window : windows) {
        EXPECT_GE(window.x, 0) << window.name;
        EXPECT_GE(window.y, 0) << window.name;
        EXPECT_LE(window.x + window.width, fScreenWidth) << window.name;
        EXPECT_LE(window.y + window.height, fScreenHeight) << window.name;
        for (const XWindowInfo& other : windows)
            EXPECT_TRUE(&other == &window || !Overlap(window, other))
                << window.name << " covers " << other.name;
    }
    // The readout over the cpu window's trace, for the README's picture.
    const auto cpu = std::find_if(windows.begin(), windows.end(),
                                  [](const XWindowInfo& w) { return w.name == "cpu"; });
    ASSERT_NE(cpu, windows.end());
    fX->MovePointer(cpu->x + kTraceLeft + 200, cpu->y + kTraceTop + 40);
    ASSERT_TRUE(Mapped("readout").has_value());
    SaveForDocs(fX->Capture(), "readme-demo.png", "screenshot-demo.png");
}

TEST_F(DesktopOnXvfb, ADragMovesTheWindow)
{
    Send({"id=drag", "x=1,2,3"});
    const XWindowInfo window = WaitForWindow("drag", 132);
    ASSERT_EQ(window.x, kFirstLeft);
    ASSERT_EQ(window.y, kFirstTop);
    const int x = window.x + kTraceLeft + 100;
    const int y = window.y + kTraceTop + 40;
    ASSERT_TRUE(
        Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1"}));
    for (int step = 1; step <= 5; step++) {
        ASSERT_TRUE(Xdotool(
            {"mousemove", "--sync", std::to_string(x - 40 * step), std::to_string(y + 20 * step)}));
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    std::optional<XWindowInfo> now;
    EXPECT_TRUE(WaitFor([&] {
        now = fX->FindMapped("drag");
        return now.has_value() && now->x == window.x - 200 && now->y == window.y + 100;
    })) << (now ? std::to_string(now->x) + "," + std::to_string(now->y) : "gone");

    // It left the column: the next window takes its place.
    Send({"id=next", "x=1"});
    const XWindowInfo next = WaitForWindow("next", 132);
    EXPECT_EQ(next.x, kFirstLeft);
    EXPECT_EQ(next.y, kFirstTop);
}

TEST_F(DesktopOnXvfb, TheReadoutShowsTheSampleUnderThePointer)
{
    // A rising series: the newest sample, 40, on the right; the oldest, 1,
    // all the way on the left.
    std::string rising = "level=";
    for (int i = 1; i <= 40; i++)
        rising += std::to_string(i) + (i < 40 ? "," : "");
    Send({"id=hover", rising});
    const XWindowInfo window = WaitForWindow("hover", 132);

    const int y = window.y + kTraceTop + 40;
    fX->MovePointer(window.x + kTraceLeft + 291, y);
    std::optional<XWindowInfo> right = Mapped("readout");
    ASSERT_TRUE(right.has_value());
    // Beside the pointer, never under it (on the left near the screen's edge).
    EXPECT_TRUE(right->x > window.x + kTraceLeft + 291 ||
                right->x + right->width < window.x + kTraceLeft + 291);
    EXPECT_GT(right->y, y);
    EXPECT_EQ(fX->Focus(), fFocusHolder);
    // The readout follows the pointer.
    fX->MovePointer(window.x + kTraceLeft + 2, y);
    std::optional<XWindowInfo> left;
    EXPECT_TRUE(WaitFor([&] {
        left = fX->FindMapped("readout");
        return left.has_value() && left->x < right->x;
    }));
    ASSERT_TRUE(left.has_value());

    // Off the window, the readout goes.
    fX->MovePointer(5, 5);
    EXPECT_TRUE(WaitFor([&] { return !fX->FindMapped("readout").has_value(); }));
}

TEST_F(DesktopOnXvfb, TheMenuSavesTheSamplesAndClosesTheWindow)
{
    Send({"id=menu", "a=1.5,2,3", "b=4,-5",
          "sample_time:double=1766617200.25,1766617200.5,1766617201"});
    const XWindowInfo window = WaitForWindow("menu", 155);
    const int x = window.x + kTraceLeft + 100;
    const int y = window.y + kTraceTop + 40;

    std::optional<XWindowInfo> menu = OpenMenuAt(x, y);
    ASSERT_TRUE(menu.has_value());
    SaveForDocs(fX->Capture(), "viewer-context-menu.png", "screenshot-context-menu.png");
    fX->Click(menu->x + menu->width / 2, menu->y + kSaveCsvEntry);
    ASSERT_TRUE(WaitFor([&] { return Saved().size() == 1; }));
    WaitUntilClosed(*menu);
    // The viewer runs in UTC (see ViewerOnXvfb.h).
    EXPECT_EQ(ReadFile(Saved()[0]),
              "a.time,a,b.time,b\n"
              "2025-12-24T23:00:00.250+00:00,1.5,2025-12-24T23:00:00.500+00:00,4\n"
              "2025-12-24T23:00:00.500+00:00,2,2025-12-24T23:00:01.000+00:00,-5\n"
              "2025-12-24T23:00:01.000+00:00,3,,\n");
    // Its path on standard output, written once the file is in place.
    EXPECT_TRUE(WaitFor([&] {
        return ReadFile((fRuntime / "zentrel.log").string()).find(Saved()[0].string()) !=
               std::string::npos;
    }));

    menu = OpenMenuAt(x, y);
    ASSERT_TRUE(menu.has_value());
    fX->Click(menu->x + menu->width / 2, menu->y + kCloseEntry);
    EXPECT_TRUE(WaitFor([&] { return !fX->FindMapped("menu").has_value(); }));
    // The next message opens it again, in the same place.
    Send({"id=menu", "a=7"});
    const XWindowInfo again = WaitForWindow("menu", 132);
    EXPECT_EQ(again.x, window.x);
    EXPECT_EQ(again.y, window.y);
}

// Under a real X server: a click pauses the traces while samples are stored
// and another goes live; the wheel turns the traces into a time view and a
// double click brings the live traces back.
TEST_F(DesktopOnXvfb, ClicksAndTheWheelPauseZoomAndReturnToLive)
{
    Send({"id=gestures", "pulse_rate=50000", "v=1,5,2,8,3,7,4"});
    const XWindowInfo window = WaitForWindow("gestures", 132);
    const std::string x = std::to_string(window.x + kTraceLeft + 200);
    const std::string y = std::to_string(window.y + kTraceTop + 60);
    // The trace area below the caption, once two captures agree.
    const auto settled = [&] {
        std::vector<Rgb> last;
        for (int i = 0; i < 100; i++) {
            const Screenshot shot = fX->Capture();
            std::vector<Rgb> area;
            for (int row = kTraceTop + 26; row < kTraceTop + 93; row++)
                for (int column = kTraceLeft + 1; column < kTraceLeft + 292; column++)
                    area.push_back(shot.At(window.x + column, window.y + row));
            if (area == last)
                return area;
            last = area;
            usleep(120000);
        }
        return last;
    };
    const std::vector<Rgb> live = settled();

    // Each gesture over the trace, then the pointer off the window, so that
    // no readout covers the trace.
    const auto over = [&](std::vector<std::string> gesture) {
        std::vector<std::string> args = {"mousemove", "--sync", x, y};
        args.insert(args.end(), gesture.begin(), gesture.end());
        for (const char* away : {"mousemove", "--sync", "5", "5"})
            args.push_back(away);
        return Xdotool(args);
    };
    ASSERT_TRUE(over({"click", "1"}));
    usleep(200000);
    Send({"id=gestures", "v=9,0,9,0,9,0,9,0"});
    usleep(300000);
    EXPECT_EQ(settled(), live) << "paused";

    ASSERT_TRUE(over({"click", "1"}));
    const std::vector<Rgb> resumed = settled();
    EXPECT_NE(resumed, live) << "live again, with the new samples";

    ASSERT_TRUE(over({"click", "5"})); // the wheel toward the user: the last so long
    EXPECT_NE(settled(), resumed) << "a time view";
    ASSERT_TRUE(over({"click", "--repeat", "2", "--delay", "60", "1"}));
    EXPECT_EQ(settled(), resumed) << "back to live";
}

} // namespace
