// The headless screen on its own: composition in stacking order, clicks,
// waiting for presents, and the dump files.
#include "kit/backend/headless/HeadlessDisplay.h"
#include "ReadFile.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

using kit::HeadlessDisplay;

namespace {

// Keeps what the display delivers to one window. The tests read the events right after Click
// returns, without waiting, so they rely on delivery being finished by then. The fields have no
// lock, so calls and reads must stay on one thread.
class RecordingSink : public kit::EventSink {
public:
    void MouseEvent(const kit::MouseInput& input) override
    {
        events.push_back({input.kind, input.x, input.y});
    }
    void CloseRequested() override { closes++; }
    void OutsideClick() override { outside++; }

    struct Event {
        kit::MouseEventKind kind;
        int32 x, y;
    };
    std::vector<Event> events;
    int32 closes = 0;
    int32 outside = 0;
};

// Fills a whole window with one colour.
void Paint(HeadlessDisplay& display, kit::NativeWindowId id, const kit::PixelRect& frame,
           uint32 colour)
{
    // The rows lie without gaps, so the stride handed to Present is the width itself. The last
    // rectangle starts at 0, 0 whatever the frame's position, because it is in the window's own
    // coordinates.
    std::vector<uint32> pixels(size_t(frame.width * frame.height), colour);
    display.Present(id, pixels.data(), frame.width, frame.height, frame.width,
                    {0, 0, frame.width, frame.height});
}

} // namespace

TEST(HeadlessDisplay, ComposesShownWindowsInStackingOrder)
{
    HeadlessDisplay display(64, 48);
    EXPECT_EQ(display.ScreenFrame().width, 64);
    RecordingSink sinks[3];
    // Left, top, width, height: the frames cover pixels 0 to 19, 10 to 29 and 15 to 34 both ways.
    // So 12, 12 lies in the first two, 25, 25 in the last two, and 32, 32 in the hidden one alone.
    const kit::PixelRect frames[3] = {{0, 0, 20, 20}, {10, 10, 20, 20}, {15, 15, 20, 20}};
    kit::WindowStyle floating;
    floating.floating = true;
    kit::NativeWindowId top = display.CreateWindow("floating", frames[0], floating, &sinks[0]);
    kit::NativeWindowId low = display.CreateWindow("normal", frames[1], {}, &sinks[1]);
    kit::NativeWindowId hidden = display.CreateWindow("hidden", frames[2], {}, &sinks[2]);
    Paint(display, top, frames[0], 0xff0000ffu);
    Paint(display, low, frames[1], 0xff00ff00u);
    // The hidden window gets pixels too, so its absence from the screen comes from not being shown
    // and not from having nothing to draw.
    Paint(display, hidden, frames[2], 0xffff0000u);
    display.ShowWindow(low);
    display.ShowWindow(top);
    kit::Picture screen = display.Screen();
    EXPECT_EQ(screen.At(5, 5), 0xff0000ffu);
    EXPECT_EQ(screen.At(12, 12), 0xff0000ffu) << "floating stays above a normal window";
    EXPECT_EQ(screen.At(25, 25), 0xff00ff00u);
    EXPECT_EQ(screen.At(32, 32), HeadlessDisplay::kDesktopColor) << "hidden is not drawn";
    EXPECT_EQ(screen.At(63, 47), HeadlessDisplay::kDesktopColor);

    // The list includes hidden windows and runs from the bottom up: the floating window was
    // created first, yet it comes last.
    std::vector<kit::WindowInfo> windows = display.Windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows.back().title, "floating");
    EXPECT_EQ(display.FindWindow("hidden")->visible, false);
    EXPECT_FALSE(display.FindWindow("none"));
    EXPECT_EQ(display.PresentCount(low), 1u);

    // Clicks go to the topmost visible window, in its coordinates.
    EXPECT_TRUE(display.Click(12, 13));
    // One click is a Down followed by an Up, hence two events.
    ASSERT_EQ(sinks[0].events.size(), 2u);
    EXPECT_EQ(sinks[0].events[0].kind, kit::MouseEventKind::Down);
    EXPECT_EQ(sinks[0].events[1].kind, kit::MouseEventKind::Up);
    EXPECT_EQ(sinks[0].events[0].x, 12);
    EXPECT_EQ(sinks[0].events[0].y, 13);
    EXPECT_TRUE(display.Click(25, 26));
    ASSERT_EQ(sinks[1].events.size(), 2u);
    // The window's corner is at 10, 10, so 25, 26 on the screen arrives as 15, 16. The hidden
    // window covers that point as well and must not take the click.
    EXPECT_EQ(sinks[1].events[0].x, 15);
    EXPECT_EQ(sinks[1].events[0].y, 16);
    EXPECT_FALSE(display.Click(40, 40));
    EXPECT_TRUE(sinks[2].events.empty());

    // A destroyed window's sink is never called again.
    display.DestroyWindow(top);
    // Only the destroyed window covered 5, 5, so nothing is left there to take the click.
    EXPECT_TRUE(display.Click(5, 5) == false);
    EXPECT_EQ(sinks[0].events.size(), 2u);
}

TEST(HeadlessDisplay, AClickOutsideAnOpenPopUpOnlyClosesIt)
{
    HeadlessDisplay display(64, 48);
    RecordingSink window, menu;
    kit::NativeWindowId below = display.CreateWindow("w", {0, 0, 40, 40}, {}, &window);
    kit::WindowStyle popup;
    popup.popupMenu = true;
    kit::NativeWindowId open = display.CreateWindow("menu", {30, 30, 10, 10}, popup, &menu);
    display.ShowWindow(below);
    display.ShowWindow(open);
    // The point is inside the window below, but the open pop-up uses the click up: Click returns
    // true although no sink gets a mouse event.
    EXPECT_TRUE(display.Click(5, 5));
    EXPECT_EQ(menu.outside, 1);
    EXPECT_TRUE(window.events.empty());
    // The display only reports the outside click and leaves closing to the sink. This sink does
    // nothing, so the menu is still open, and 32, 32, which is in both frames, reaches it.
    EXPECT_TRUE(display.Click(32, 32));
    EXPECT_EQ(menu.events.size(), 2u);
    EXPECT_EQ(menu.outside, 1);
}

TEST(HeadlessDisplay, WaitsForPresentsByCount)
{
    HeadlessDisplay display(32, 32);
    RecordingSink sink;
    kit::PixelRect frame{0, 0, 4, 4};
    kit::NativeWindowId id = display.CreateWindow("w", frame, {}, &sink);
    // The second argument is the count already seen: the wait succeeds once the window's count is
    // above it. Nothing has been presented yet, so this one runs into its timeout.
    EXPECT_FALSE(display.WaitForPresent(id, 0, 1000));
    std::thread presenter([&] { Paint(display, id, frame, 0xff123456u); });
    // It makes no difference whether the thread presents before or during this wait, since a count
    // already above 0 ends it at once.
    EXPECT_TRUE(display.WaitForPresent(id, 0, 20000000));
    presenter.join();
    EXPECT_EQ(display.WindowPixels(id).At(3, 3), 0xff123456u);
    display.NotePulse(id);
    EXPECT_TRUE(display.WaitForPulse(id, 0, 1000));
    EXPECT_EQ(display.PulseCount(id), 1u);

    // Resizing keeps what fits and whitens the rest.
    display.ResizeWindow(id, 6, 2);
    // The window went from 4 by 4 to 6 by 2. Column 3 of row 1 was there before and keeps its
    // colour, while column 5 is new and white.
    kit::Picture picture = display.WindowPixels(id);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.At(3, 1), 0xff123456u);
    EXPECT_EQ(picture.At(5, 1), 0xffffffffu);
}

TEST(HeadlessDisplay, TheScreenSizeComesFromTheEnvironment)
{
    struct Case {
        const char* value;
        int32 width, height;
    };
    // A value counts only if the whole text is a width, an x and a height, with no zero size. A
    // missing height, a zero width or trailing text gives the default of 1024 by 768.
    const Case cases[] = {
        {"800x600", 800, 600}, {"12x", 1024, 768}, {"0x5", 1024, 768}, {"640x480junk", 1024, 768}};
    for (const Case& c : cases) {
        setenv("KIT_SCREEN", c.value, 1);
        // The capture must start before FromEnvironment, which writes its note while it reads the
        // variable.
        testing::internal::CaptureStderr();
        kit::PixelRect frame = HeadlessDisplay::FromEnvironment()->ScreenFrame();
        std::string note = testing::internal::GetCapturedStderr();
        EXPECT_EQ(frame.width, c.width) << c.value;
        EXPECT_EQ(frame.height, c.height) << c.value;
        // Only the accepted case is 800 wide, so this expects silence for it and a note for each
        // refused value.
        EXPECT_EQ(note.empty(), c.width == 800) << c.value;
    }
    unsetenv("KIT_SCREEN");
}

TEST(HeadlessDisplay, SigusrOneDumpsTheScreenAndTheWindowList)
{
    // The process id keeps test processes running at the same time out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kit-dump-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string prefix = (dir / "screen").string();
    setenv("KIT_HEADLESS_DUMP", prefix.c_str(), 1);
    {
        HeadlessDisplay display(16, 8);
        // The display takes the prefix while it is constructed, so the variable can go at once and
        // no later display in this process picks it up.
        unsetenv("KIT_HEADLESS_DUMP");
        RecordingSink sink;
        kit::NativeWindowId id = display.CreateWindow("tab\there", {2, 1, 4, 3}, {}, &sink);
        display.CreateWindow("second", {0, 0, 2, 2}, {}, &sink);
        display.ShowWindow(id);
        raise(SIGUSR1);
        std::string list;
        // The test polls because it does not count on the files being there when raise returns.
        WaitFor([&] {
            list = ReadFile(prefix + ".txt");
            return !list.empty();
        });
        // The tab in the title is written as a backslash and a t, so it cannot pass for the tab
        // between two columns.
        EXPECT_EQ(list, "second\t0,0,2,2\thidden\t0\ntab\\there\t2,1,4,3\tvisible\t1\n");
        // Read once, without polling: this relies on the image being complete before any of the
        // list can be seen.
        std::string png = ReadFile(prefix + ".png");
        // A PNG begins with 8 signature bytes and a 25-byte IHDR chunk, 33 in all, so a longer
        // file has something after its header.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // Width and height are big-endian, at bytes 16 to 19 and 20 to 23. Sizes this small show
        // in the last byte of each.
        EXPECT_EQ(png[19], 16); // width
        EXPECT_EQ(png[23], 8);  // height
    }
    std::filesystem::remove_all(dir);
}

// A drawer that passes over its window again and again, a row at a time, in
// a new colour each pass, while reads of the window and of the screen each
// see one colour: a pass whole or not at all. The drawer takes the pixels
// back at once after each pass, so every read also shows that a read
// waiting for them has its turn.
TEST(HeadlessDisplay, ReadsSeeLentPixelsOnlyOnceGivenBack)
{
    HeadlessDisplay display(32, 16);
    RecordingSink sink;
    const kit::PixelRect frame{4, 2, 12, 8};
    const kit::NativeWindowId id = display.CreateWindow("drawn", frame, {}, &sink);
    display.ShowWindow(id);
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        // The flag is looked at only between passes, so the thread never ends with the pixels
        // still lent.
        for (uint32 pass = 1; !stop; pass++) {
            const kit::PixelBuffer lent = display.LockPixels(id);
            for (int32 y = 0; y < lent.height; y++) {
                std::fill_n(lent.pixels + y * lent.stride, lent.width, 0xff000000u | pass);
                // Giving way after each row makes it likely that a read falls in the middle of a
                // pass.
                std::this_thread::yield();
            }
            display.UnlockPixels(id, {0, 0, lent.width, lent.height});
        }
    });
    // The corner is a parameter because the same pixels start at 0, 0 in the window's picture and
    // at 4, 2 on the screen.
    auto uniform = [&](const kit::Picture& picture, int32 left, int32 top) {
        const uint32 first = picture.At(left, top);
        for (int32 y = top; y < top + frame.height; y++) {
            for (int32 x = left; x < left + frame.width; x++) {
                if (picture.At(x, y) != first)
                    return false;
            }
        }
        return true;
    };
    // Reads go on until the drawer has made a hundred passes more.
    ASSERT_TRUE(display.WaitForPresent(id, 0, 20000000));
    const uint64 until = display.PresentCount(id) + 100;
    int32 halfDrawn = 0;
    for (int32 read = 0; read < 100 || display.PresentCount(id) < until; read++) {
        // Failures are counted, not asserted, so the loop runs to its end and the drawer is still
        // stopped and joined.
        halfDrawn += !uniform(display.WindowPixels(id), 0, 0);
        halfDrawn += !uniform(display.Screen(), frame.left, frame.top);
    }
    EXPECT_EQ(halfDrawn, 0);
    stop = true;
    drawer.join();
}

TEST(HeadlessDisplay, LentPixelsMoveWhenTheWindowIsResized)
{
    HeadlessDisplay display(32, 16);
    RecordingSink sink;
    const kit::NativeWindowId id = display.CreateWindow("moved", {0, 0, 4, 4}, {}, &sink);
    kit::PixelBuffer lent = display.LockPixels(id);
    ASSERT_EQ(lent.width, 4);
    std::fill_n(lent.pixels, 4 * 4, 0xff123456u);
    display.ResizeWindow(id, 6, 2);
    lent = display.LockPixels(id); // lent already: only where they are now
    EXPECT_EQ(lent.width, 6);
    EXPECT_EQ(lent.height, 2);
    // Row 1, column 3, inside both the old and the new size. The resize may move the pixels and
    // change the stride, so both must come from the second LockPixels.
    EXPECT_EQ(lent.pixels[lent.stride + 3], 0xff123456u);
    EXPECT_EQ(lent.pixels[lent.stride + 5], 0xffffffffu);
    // One UnlockPixels answers both LockPixels calls above. Its empty rectangle means that nothing
    // was drawn, so the present count stays at 0.
    display.UnlockPixels(id, {});
    EXPECT_EQ(display.PresentCount(id), 0u) << "nothing drawn, nothing shown";
    display.LockPixels(id);
    display.UnlockPixels(id, {1, 1, 2, 1});
    EXPECT_EQ(display.PresentCount(id), 1u);
    EXPECT_EQ(display.WindowPixels(id).At(3, 1), 0xff123456u);
    EXPECT_EQ(display.LockPixels(99).pixels, nullptr) << "no such window";
}
