// The SDL display under a private Xvfb, checked from the X server's side.
#include "Screenshot.h"
#include "WaitFor.h"
#include "XWindowReader.h"
#include "XvfbServer.h"

#include "kit/backend/sdl/SdlDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

using kit::MouseEventKind;
using kit::NativeWindowId;
using kit::PixelRect;
using kit::WindowStyle;

typedef kit::MouseInput MouseRecord;

// Records what the display delivers; read from the test thread.
class RecordingSink : public kit::EventSink {
public:
    void MouseEvent(const MouseRecord& input) override
    {
        // The display's calls and the test's polling may overlap, so the list is touched only
        // under the lock.
        std::lock_guard<std::mutex> lock(fLock);
        fMouse.push_back(input);
    }
    void CloseRequested() override { ++fCloses; }
    void OutsideClick() override { ++fOutsideClicks; }

    // Serves every kind of record, not presses alone, in order of arrival. The result is a copy
    // made under the lock, so a test can go through it while more events come in. Nothing is ever
    // removed: tests wait for running totals, not for new events.
    std::vector<MouseRecord> Presses(MouseEventKind kind) const
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<MouseRecord> found;
        std::copy_if(fMouse.begin(), fMouse.end(), std::back_inserter(found),
                     [kind](const MouseRecord& record) { return record.kind == kind; });
        return found;
    }
    int Closes() const { return fCloses; }
    int OutsideClicks() const { return fOutsideClicks; }

private:
    // Mutable so that the const Presses can lock it.
    mutable std::mutex fLock;
    std::vector<MouseRecord> fMouse;
    // Atomic so that a test can poll the counters without taking the lock.
    std::atomic<int> fCloses{0};
    std::atomic<int> fOutsideClicks{0};
};

// The top byte is alpha, then red, green and blue.
constexpr uint32 kRed = 0xffff0000;
constexpr uint32 kGreen = 0xff00ff00;
constexpr uint32 kBlue = 0xff0000ff;
// Alpha is not blended on the screen: half-transparent grey shows as grey.
constexpr uint32 kHalfGrey = 0x7f808080;

// A picture with a different colour in each quadrant.
std::vector<uint32> Quadrants(int32 width, int32 height)
{
    std::vector<uint32> pixels(static_cast<size_t>(width) * height);
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++) {
            // The middle column and row belong to the right and bottom halves. For 64 by 48 the
            // red quadrant is columns 0 to 31 and rows 0 to 23.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            pixels[y * width + x] = bottom ? (right ? kHalfGrey : kBlue) : (right ? kGreen : kRed);
        }
    }
    return pixels;
}

// Drops the alpha byte, because a screenshot has none to compare: kHalfGrey, 0x7f808080, becomes
// 80, 80, 80 in hex.
Rgb Opaque(uint32 pixel)
{
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
            static_cast<uint8_t>(pixel)};
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// One X server, one display and one reader serve the whole suite, while each test has its own sink
// and windows. State on the server, such as the focus, the pointer and held keys, therefore passes
// from one test to the next.
class SdlDisplayTest : public ::testing::Test {
protected:
    // Stops quietly at the first thing that is lacking and leaves the later pointers null; SetUp
    // then skips or fails each test with the reason.
    static void SetUpTestSuite()
    {
        if (!XvfbServer::Available())
            return;
        sServer = new XvfbServer;
        // sServer stays set after a failed start, so that SetUp can print its Error().
        if (!sServer->Start(1024, 768, 24))
            return;
        // The environment must be ready before OpenSdlDisplay, which takes no arguments and so has
        // to find the server through it. Without WAYLAND_DISPLAY, SDL is not pointed at the
        // Wayland session of the desktop the tests run from.
        setenv("DISPLAY", sServer->Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // Released into a plain pointer, which TearDownTestSuite deletes.
        sDisplay = kit::OpenSdlDisplay().release();
        sX = new XWindowReader(sServer->Name());
    }

    static void TearDownTestSuite()
    {
        // The clients go before the server they are connected to. Any of the three may still be
        // null, which delete accepts.
        delete sX;
        delete sDisplay;
        delete sServer;
        sX = nullptr;
        sDisplay = nullptr;
        sServer = nullptr;
    }

    void SetUp() override
    {
        if (!XvfbServer::Available())
            GTEST_SKIP() << "Xvfb is not installed (./dev installs the xvfb package)";
        // Fatal checks in the order in which the suite built things, so the first failure names
        // the step that went wrong and the test body does not run with a null display.
        ASSERT_NE(sServer, nullptr);
        ASSERT_FALSE(sServer->Name().empty()) << sServer->Error();
        ASSERT_NE(sDisplay, nullptr) << "no SDL display on " << sServer->Name();
        ASSERT_TRUE(sX->IsOpen());
    }

    void TearDown() override
    {
        // The display was given a pointer to fSink, a member of this test, so the windows must go
        // before the fixture does. After a skipped or failed SetUp the list is empty and the null
        // display is not touched.
        for (NativeWindowId id : fWindows)
            sDisplay->DestroyWindow(id);
    }

    // Opens a window that reports to fSink and is destroyed by TearDown. It is created hidden: a
    // test calls ShowWindow itself, often after presenting its first picture.
    NativeWindowId Open(const std::string& title, const PixelRect& frame, const WindowStyle& style)
    {
        const NativeWindowId id = sDisplay->CreateWindow(title, frame, style, &fSink);
        EXPECT_NE(id, 0);
        fWindows.push_back(id);
        return id;
    }

    // The window's picture: quadrants over the whole window.
    void PresentQuadrants(NativeWindowId id, int32 width, int32 height)
    {
        // Rows follow each other without a gap, so the stride passed below equals the width.
        const std::vector<uint32> pixels = Quadrants(width, height);
        // An area larger than the picture is clipped to it.
        sDisplay->Present(id, pixels.data(), width, height, width,
                          {-5, -5, width + 10, height + 10});
    }

    // Waits until the server lists a mapped window of that title. A timeout is recorded as a
    // failure but does not end the test, which goes on with a default XWindowInfo.
    XWindowInfo WaitMapped(const std::string& title)
    {
        std::optional<XWindowInfo> found;
        EXPECT_TRUE(WaitFor([&] { return (found = sX->FindMapped(title)).has_value(); }))
            << title << " never appeared";
        return found.value_or(XWindowInfo{});
    }

    // The style of nearly all windows here. Without a border the frame asked for is the picture
    // itself, so a test can add window and screen coordinates directly: pixel 10, 20 of a window
    // at 500, 100 is at 510, 120.
    static WindowStyle Floating()
    {
        WindowStyle style;
        style.borderless = true;
        style.floating = true;
        style.avoidFocus = true;
        style.resizable = false;
        return style;
    }

    static inline XvfbServer* sServer = nullptr;
    static inline kit::Display* sDisplay = nullptr;
    static inline XWindowReader* sX = nullptr;

    RecordingSink fSink;
    std::vector<NativeWindowId> fWindows;
};

TEST_F(SdlDisplayTest, ScreenFrameIsTheServersScreen)
{
    // The size given to Start in SetUpTestSuite.
    const PixelRect screen = sDisplay->ScreenFrame();
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.top, 0);
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 768);
}

TEST_F(SdlDisplayTest, ShownWindowHasItsFrameTitleAndPixels)
{
    const NativeWindowId id = Open("pattern", {100, 50, 64, 48}, Floating());
    // Presented while the window is still hidden, so the display has to keep the picture until the
    // window is shown.
    PresentQuadrants(id, 64, 48);
    sDisplay->ShowWindow(id);

    // Show has completed: the window is mapped already.
    const std::optional<XWindowInfo> window = sX->FindMapped("pattern");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->x, 100);
    EXPECT_EQ(window->y, 50);
    EXPECT_EQ(window->width, 64);
    EXPECT_EQ(window->height, 48);

    Screenshot shot;
    // Mapping does not mean that the pixels have arrived, so this polls for the window's last
    // pixel, at 163, 97. The shot that passes is the one counted below.
    ASSERT_TRUE(WaitFor([&] {
        shot = sX->Capture();
        return shot.At(100 + 63, 50 + 47) == Opaque(kHalfGrey);
    }));
    // Each quadrant must be filled completely: 32 by 24 is 768 pixels, and one pixel of shift or
    // scaling would lower a count.
    EXPECT_EQ(shot.Count({100, 50, 132, 74}, Opaque(kRed)), 32 * 24);
    EXPECT_EQ(shot.Count({132, 50, 164, 74}, Opaque(kGreen)), 32 * 24);
    EXPECT_EQ(shot.Count({100, 74, 132, 98}, Opaque(kBlue)), 32 * 24);
    EXPECT_EQ(shot.Count({132, 74, 164, 98}, Opaque(kHalfGrey)), 32 * 24);
    // Nothing spills outside the window.
    EXPECT_EQ(shot.Count({98, 48, 166, 50}, Opaque(kRed)), 0);
}

TEST_F(SdlDisplayTest, PartialPresentChangesOnlyItsArea)
{
    const NativeWindowId id = Open("partial", {300, 300, 40, 40}, Floating());
    PresentQuadrants(id, 40, 40);
    sDisplay->ShowWindow(id);
    std::vector<uint32> blue(40 * 40, kBlue);
    // The buffer is blue all over, but the area, given as left, top, width and height, lets only
    // 10 by 5 pixels through.
    sDisplay->Present(id, blue.data(), 40, 40, 40, {0, 0, 10, 5});

    Screenshot shot;
    ASSERT_TRUE(WaitFor([&] {
        shot = sX->Capture();
        return shot.Count({300, 300, 310, 305}, Opaque(kBlue)) == 50;
    }));
    // The red quadrant had 20 by 20 pixels and lost just the 50 that turned blue, so 350 remain.
    EXPECT_EQ(shot.Count({300, 300, 320, 320}, Opaque(kRed)), 20 * 20 - 50);
    EXPECT_EQ(shot.Count({320, 300, 340, 320}, Opaque(kGreen)), 20 * 20);
}

TEST_F(SdlDisplayTest, FloatingNoFocusFixedStyleReachesTheWindowManager)
{
    const NativeWindowId id = Open("styled", {10, 10, 50, 30}, Floating());
    sDisplay->ShowWindow(id);
    const XWindowInfo window = WaitMapped("styled");

    EXPECT_TRUE(Contains(sX->Atoms(window.id, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(
        Contains(sX->Atoms(window.id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    // No input hint and, below, no WM_TAKE_FOCUS: together they tell a window manager that the
    // window never wants the keyboard. Either one alone would still let it be offered the focus.
    EXPECT_EQ(sX->WmInputHint(window.id), std::optional<bool>(false));
    const std::vector<std::string> protocols = sX->Atoms(window.id, "WM_PROTOCOLS");
    EXPECT_TRUE(Contains(protocols, "WM_DELETE_WINDOW"));
    EXPECT_FALSE(Contains(protocols, "WM_TAKE_FOCUS"));
    EXPECT_TRUE(sX->HasFixedSize(window.id));
    // Motif hints: flags, functions, decorations; no decorations at all.
    const std::vector<long> motif = sX->Cardinals(window.id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    // Bit 2 of the flags says that the decorations field is meaningful; without it the zero
    // checked next would count for nothing.
    EXPECT_NE(motif[0] & 2, 0);
    EXPECT_EQ(motif[2], 0);
    // Floating windows stay under the window manager, unlike the popup menu tested further down.
    EXPECT_FALSE(window.overrideRedirect);
}

TEST_F(SdlDisplayTest, WindowThatAvoidsFocusKeepsItWhereItWas)
{
    // Gives the focus a known owner first, so that any change by showing or clicking the window
    // can be seen.
    const unsigned long holder = sX->GrabFocusWithOwnWindow();
    ASSERT_EQ(sX->Focus(), holder);

    const NativeWindowId id = Open("unfocused", {400, 400, 60, 40}, Floating());
    sDisplay->ShowWindow(id);
    WaitMapped("unfocused");
    EXPECT_EQ(sX->Focus(), holder);

    sX->Click(420, 420);
    // The release is the last event of a click; once it is here, the press has been handled too
    // and the focus can be judged.
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 1; }));
    EXPECT_EQ(sX->Focus(), holder);
}

TEST_F(SdlDisplayTest, MoveResizeAndHideTakeEffectAtOnce)
{
    const NativeWindowId id = Open("mover", {20, 20, 40, 30}, Floating());
    PresentQuadrants(id, 40, 30);
    sDisplay->ShowWindow(id);
    WaitMapped("mover");

    sDisplay->MoveWindow(id, 200, 150);
    sDisplay->ResizeWindow(id, 80, 60);
    XWindowInfo window;
    // Move and resize are separate requests, so this waits until the server shows the result of
    // both.
    ASSERT_TRUE(WaitFor([&] {
        window = sX->FindMapped("mover").value_or(XWindowInfo{});
        return window.x == 200 && window.y == 150 && window.width == 80 && window.height == 60;
    })) << window.x
        << "," << window.y << " " << window.width << "x" << window.height;
    // A fixed size is expressed by size limits, which have to follow the resize.
    EXPECT_TRUE(sX->HasFixedSize(window.id));

    // The picture kept its place; the new area waits for the kit's pixels.
    PresentQuadrants(id, 80, 60);
    // The last pixel of the new frame: 200 + 80 - 1 is 279 and 150 + 60 - 1 is 209.
    ASSERT_TRUE(WaitFor([&] { return sX->Capture().At(279, 209) == Opaque(kHalfGrey); }));

    sDisplay->HideWindow(id);
    // Asked once, without WaitFor: hiding, like showing below, must be complete when the call
    // returns.
    EXPECT_FALSE(sX->FindMapped("mover").has_value());
    sDisplay->ShowWindow(id);
    EXPECT_TRUE(sX->FindMapped("mover").has_value());
}

TEST_F(SdlDisplayTest, ClicksArriveInWindowPixels)
{
    const NativeWindowId id = Open("clicks", {500, 100, 100, 80}, Floating());
    sDisplay->ShowWindow(id);
    WaitMapped("clicks");

    // The window starts at 500, 100, so this is its pixel 10, 20.
    sX->Click(510, 120);
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 1; }));
    const std::vector<MouseRecord> downs = fSink.Presses(MouseEventKind::Down);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 10);
    EXPECT_EQ(downs[0].y, 20);
    // The buttons held after the event: 1 once the button is down, 0 in the release below.
    EXPECT_EQ(downs[0].buttons, 1u);
    const MouseRecord up = fSink.Presses(MouseEventKind::Up)[0];
    EXPECT_EQ(up.x, 10);
    EXPECT_EQ(up.y, 20);
    EXPECT_EQ(up.buttons, 0u);

    sX->MovePointer(550, 150);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<MouseRecord> moves = fSink.Presses(MouseEventKind::Moved);
        // Only the latest move is compared, since moves on the way there may have been recorded
        // before it.
        return !moves.empty() && moves.back().x == 50 && moves.back().y == 50;
    }));
}

TEST_F(SdlDisplayTest, DoubleClicksAreCounted)
{
    const NativeWindowId id = Open("double", {500, 300, 100, 80}, Floating());
    sDisplay->ShowWindow(id);
    WaitMapped("double");

    // No waiting between the clicks: a double click depends on both the time and the distance
    // between them.
    sX->Click(520, 320);
    sX->Click(520, 320);
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 2; }));
    const std::vector<MouseRecord> downs = fSink.Presses(MouseEventKind::Down);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].clicks, 1);
    EXPECT_EQ(downs[1].clicks, 2);
}

// X reports a wheel as presses of buttons 4 to 7; the window has no focus,
// yet the modifiers held are known.
TEST_F(SdlDisplayTest, WheelsOnBothAxesCarryTheModifiersHeld)
{
    const NativeWindowId id = Open("wheel", {300, 500, 100, 80}, Floating());
    sDisplay->ShowWindow(id);
    WaitMapped("wheel");

    // One turn of the wheel, with the deltas and modifiers that its record must carry.
    struct Case {
        int button;
        const char* key; // held while the wheel turns, or null
        float dx, dy;
        uint32 modifiers;
    };
    const Case cases[] = {
        {5, nullptr, 0, 1, 0},                 // down, toward the user
        {4, "Shift_L", 0, -1, kit::kShiftKey}, // up
        {7, "Control_L", 1, 0, kit::kControlKey},
        {6, nullptr, -1, 0, 0},
    };
    // Records pile up over the cases, so this is both the number already checked and the index of
    // the next one.
    size_t seen = 0;
    for (const Case& turn : cases) {
        SCOPED_TRACE(turn.button);
        if (turn.key != nullptr)
            sX->Key(turn.key, true);
        sX->Click(310, 520, turn.button);
        // Held until the display has heard of the turn: it asks the server
        // which keys are down when the event arrives.
        const bool heard =
            WaitFor([&] { return fSink.Presses(MouseEventKind::Wheel).size() == seen + 1; });
        // Released before the assertion, which may leave the test; a key still held would reach
        // later tests through the shared server.
        if (turn.key != nullptr)
            sX->Key(turn.key, false);
        ASSERT_TRUE(heard);
        const MouseRecord wheel = fSink.Presses(MouseEventKind::Wheel)[seen++];
        EXPECT_EQ(wheel.x, 10);
        EXPECT_EQ(wheel.y, 20);
        EXPECT_FLOAT_EQ(wheel.wheelX, turn.dx);
        EXPECT_FLOAT_EQ(wheel.wheelY, turn.dy);
        EXPECT_EQ(wheel.modifiers, turn.modifiers);
    }
    // The wheel's buttons are no presses.
    EXPECT_TRUE(fSink.Presses(MouseEventKind::Down).empty());
}

TEST_F(SdlDisplayTest, OnlyARaisedWindowGoesAboveAndTheFocusStays)
{
    const unsigned long focus = sX->GrabFocusWithOwnWindow();
    // The two overlap between 720, 520 and 760, 560, so their order matters on the screen too.
    const NativeWindowId low = Open("under", {700, 500, 60, 60}, Floating());
    const NativeWindowId high = Open("over", {720, 520, 60, 60}, Floating());
    sDisplay->ShowWindow(low);
    WaitMapped("under");
    sDisplay->ShowWindow(high);
    WaitMapped("over");
    // The window's place in the server's stack, where a higher index is nearer the top; -1 if it
    // is not mapped.
    auto position = [&](const char* name) {
        const std::vector<XWindowInfo> stack = sX->MappedWindows();
        for (size_t i = 0; i < stack.size(); i++) {
            if (stack[i].name == name)
                return int(i);
        }
        return -1;
    };
    ASSERT_LT(position("under"), position("over"));
    // Growing is no raise (SDL raises a window it resizes).
    sDisplay->ResizeWindow(low, 60, 90);
    // The order is compared only after the server shows the new height; before that, a raise
    // caused by the resize could go unnoticed.
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<XWindowInfo> under = sX->FindMapped("under");
        return under.has_value() && under->height == 90;
    }));
    EXPECT_LT(position("under"), position("over"));
    sDisplay->RaiseWindow(low);
    EXPECT_TRUE(WaitFor([&] { return position("under") > position("over"); }));
    EXPECT_EQ(sX->Focus(), focus);
}

TEST_F(SdlDisplayTest, WindowManagerCloseIsACloseRequest)
{
    const NativeWindowId id = Open("closable", {50, 500, 40, 40}, Floating());
    sDisplay->ShowWindow(id);
    const XWindowInfo window = WaitMapped("closable");

    sX->SendDeleteWindow(window.id);
    // The request reaches the sink as one call of CloseRequested, and the display leaves the
    // window alone.
    ASSERT_TRUE(WaitFor([&] { return fSink.Closes() == 1; }));
    // The kit decides; the window is still there.
    EXPECT_TRUE(sX->FindMapped("closable").has_value());
}

TEST_F(SdlDisplayTest, PopupMenuIsUnmanagedAndLearnsOfOutsidePresses)
{
    // The menu will cover 620, 420 to 670, 480, well inside the owner, which leaves room to press
    // on the owner beside it.
    const NativeWindowId owner = Open("owner", {600, 400, 100, 100}, Floating());
    sDisplay->ShowWindow(owner);
    WindowStyle menuStyle;
    menuStyle.popupMenu = true;
    menuStyle.avoidFocus = true;
    menuStyle.floating = true;
    menuStyle.resizable = false;
    const NativeWindowId menu = Open("menu", {620, 420, 50, 60}, menuStyle);
    sDisplay->ShowWindow(menu);
    const XWindowInfo window = WaitMapped("menu");
    // The window manager is bypassed, as is usual for menus on X.
    EXPECT_TRUE(window.overrideRedirect);

    // A press inside the menu is the menu's own.
    sX->Click(630, 430);
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 1; }));
    EXPECT_EQ(fSink.OutsideClicks(), 0);
    ASSERT_EQ(fSink.Presses(MouseEventKind::Down).size(), 1u);
    EXPECT_EQ(fSink.Presses(MouseEventKind::Down)[0].x, 10);

    // A press on the desktop, outside every window of the application.
    sX->Click(100, 700);
    // Each outside press is waited for on its own, so that the total shows which of the two places
    // went unreported.
    ASSERT_TRUE(WaitFor([&] { return fSink.OutsideClicks() == 1; }));
    // A press on another window of the application.
    sX->Click(690, 490);
    // 690, 490 is inside the owner but beyond the menu's edges. The owner gets this click as well,
    // which makes the second release in the sink.
    ASSERT_TRUE(WaitFor([&] { return fSink.OutsideClicks() == 2; }));

    // A hidden menu hears nothing more.
    sDisplay->HideWindow(menu);
    sX->Click(100, 700);
    sX->Click(690, 490);
    // The third release is the owner's, from the click just made; the menu had the first and the
    // owner the second. The desktop click was sent before it, so an outside click reported for
    // that one would have been counted by now.
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 3; }));
    EXPECT_EQ(fSink.OutsideClicks(), 2);
}

TEST_F(SdlDisplayTest, IconsOfBothSizesReachTheWindowManager)
{
    const NativeWindowId id = Open("icons", {700, 50, 40, 40}, Floating());
    std::vector<uint32> small(16 * 16, kRed);
    std::vector<uint32> large(32 * 32, kBlue);
    sDisplay->SetIcons(id, {16, 16, small.data()}, {32, 32, large.data()});
    sDisplay->ShowWindow(id);
    const XWindowInfo window = WaitMapped("icons");

    const std::vector<long> icon = sX->Cardinals(window.id, "_NET_WM_ICON");
    // Each icon is its width, its height and then its pixels, one after the other: 2 + 256 + 2 +
    // 1024 is 1284 values.
    ASSERT_EQ(icon.size(), 2u + 16 * 16 + 2u + 32 * 32);
    EXPECT_EQ(icon[0], 16);
    EXPECT_EQ(icon[1], 16);
    // The values come as long, which can be wider than a pixel, so they are cut to 32 bits before
    // comparing.
    EXPECT_EQ(static_cast<uint32>(icon[2]), kRed);
    // The second icon starts after the 258 values of the first, so its first pixel is at 260.
    EXPECT_EQ(icon[2 + 256], 32);
    EXPECT_EQ(icon[3 + 256], 32);
    EXPECT_EQ(static_cast<uint32>(icon[4 + 256]), kBlue);
}

TEST_F(SdlDisplayTest, DestroyedWindowIsGoneAndSilent)
{
    // Created without Open, because the test destroys it itself and TearDown should not do so
    // again.
    const NativeWindowId id =
        sDisplay->CreateWindow("doomed", {800, 600, 50, 50}, Floating(), &fSink);
    sDisplay->ShowWindow(id);
    WaitMapped("doomed");
    sDisplay->DestroyWindow(id);
    EXPECT_FALSE(sX->FindMapped("doomed").has_value());

    // Calls on a destroyed window are ignored.
    std::vector<uint32> pixels(50 * 50, kRed);
    sDisplay->Present(id, pixels.data(), 50, 50, 50, {0, 0, 50, 50});
    sDisplay->ShowWindow(id);
    sDisplay->ResizeWindow(id, 10, 10);

    // A later window proves that the click has been handled by then.
    const NativeWindowId witness = Open("witness", {900, 600, 50, 50}, Floating());
    sDisplay->ShowWindow(witness);
    WaitMapped("witness");
    // The first click lands where the destroyed window stood, the second on the witness. Both
    // windows were given the same sink, so a click still delivered to the old one would make two
    // presses instead of one.
    sX->Click(820, 620);
    sX->Click(920, 620);
    ASSERT_TRUE(WaitFor([&] { return fSink.Presses(MouseEventKind::Up).size() == 1; }));
    EXPECT_EQ(fSink.Presses(MouseEventKind::Down).size(), 1u);
    EXPECT_EQ(fSink.Presses(MouseEventKind::Down)[0].x, 20);
}

// Fills a box (left, top, right, bottom; right and bottom not included) of
// lent pixels.
void Fill(const kit::PixelBuffer& lent, const PixelBox& box, uint32 colour)
{
    // The stride is counted in pixels and may be larger than the width, so each row is found
    // through it and filled separately.
    for (int y = box.top; y < box.bottom; y++)
        std::fill_n(lent.pixels + y * lent.stride + box.left, box.right - box.left, colour);
}

TEST_F(SdlDisplayTest, LentPixelsReachTheScreenOnlyWhenGivenBack)
{
    const NativeWindowId id = Open("lent", {600, 300, 60, 40}, Floating());
    std::vector<uint32> red(60 * 40, kRed);
    sDisplay->Present(id, red.data(), 60, 40, 60, {0, 0, 60, 40});
    sDisplay->ShowWindow(id);
    // Starts from a screen known to be all red, so any blue seen later must come from the lent
    // pixels.
    ASSERT_TRUE(WaitFor([&] {
        return sX->Capture().Count({600, 300, 660, 340}, Opaque(kRed)) == 60 * 40;
    }));

    // Half a pass: the flush of showing the window again, done before
    // ShowWindow returns, and those of the exposes that mapping it brings,
    // wait for the rest. Each round of two commands lets the display
    // thread handle its events and flush once more.
    kit::PixelBuffer lent = sDisplay->LockPixels(id);
    ASSERT_EQ(lent.width, 60);
    ASSERT_EQ(lent.height, 40);
    ASSERT_GE(lent.stride, 60);
    // The upper half only; the lower half keeps the red presented before.
    Fill(lent, {0, 0, 60, 20}, kBlue);
    sDisplay->HideWindow(id);
    sDisplay->ShowWindow(id);
    for (int round = 0; round < 10; round++) {
        EXPECT_EQ(sX->Capture().Count({600, 300, 660, 340}, Opaque(kBlue)), 0) << round;
        // Called only for the trip to the display thread; the frame it returns is not used.
        sDisplay->ScreenFrame();
        sDisplay->ScreenFrame();
    }

    // A resize moves lent pixels, keeping what fits; SDL's news of the new
    // size comes while they are still lent.
    sDisplay->ResizeWindow(id, 90, 40);
    // Fetched again because the resize may have moved the buffer, which leaves the earlier pointer
    // and stride out of date.
    lent = sDisplay->LockPixels(id);
    ASSERT_EQ(lent.width, 90);
    ASSERT_EQ(lent.height, 40);
    // Three samples of the 90 by 40 buffer: row 10 holds the blue just filled, row 30 the older
    // red, and column 80 lies beyond the old width of 60, where new pixels start out opaque white.
    EXPECT_EQ(lent.pixels[10 * lent.stride + 10], kBlue);
    EXPECT_EQ(lent.pixels[30 * lent.stride + 10], kRed);
    EXPECT_EQ(lent.pixels[30 * lent.stride + 80], 0xffffffffu);
    // Waits for the new width on the server, so that the resize has taken effect there while the
    // pixels are still lent.
    ASSERT_TRUE(
        WaitFor([&] { return sX->FindMapped("lent").value_or(XWindowInfo{}).width == 90; }));
    Fill(lent, {0, 0, 90, 20}, kBlue);
    Fill(lent, {0, 20, 90, 40}, kGreen);
    // Green was never presented to this window, so a single green pixel would mean that unfinished
    // drawing got out.
    EXPECT_EQ(sX->Capture().Count({600, 300, 690, 340}, Opaque(kGreen)), 0);

    // Gives the pixels back and names the whole window as changed, so both halves must appear: 90
    // by 20 is 1800 pixels each.
    sDisplay->UnlockPixels(id, {0, 0, 90, 40});
    Screenshot shot;
    ASSERT_TRUE(WaitFor([&] {
        shot = sX->Capture();
        return shot.Count({600, 320, 690, 340}, Opaque(kGreen)) == 90 * 20;
    }));
    EXPECT_EQ(shot.Count({600, 300, 690, 320}, Opaque(kBlue)), 90 * 20);
}

// Outside the fixture, so it runs even where Xvfb is not installed.
TEST(SdlDisplayOpenTest, NoDisplayMeansNoSdlDisplay)
{
    const char* saved = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv need not survive the changes to the environment
    // below.
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(kit::OpenSdlDisplay(), nullptr);

    // A display that nobody serves.
    setenv("DISPLAY", ":9876", 1);
    EXPECT_EQ(kit::OpenSdlDisplay(), nullptr);

    // The environment belongs to the whole process, so DISPLAY is put back for whatever runs next.
    // If it was unset or empty, the made-up value stays.
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
