// Windows on the headless screen: visibility, pixel geometry, the update
// pass, hooks on the window's thread, pulses, mouse routing, closing.
#include "InterfaceTestSupport.h"

#include <AppDefs.h>
#include <Message.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "kit/private/looper/ThreadId.h"

#include <gtest/gtest.h>

#include <atomic>

using test::Headless;

namespace {

constexpr uint32 kWhite = 0xffffffff;
constexpr uint32 kRed = 0xffff0000;
constexpr uint32 kBlue = 0xff0000ff;
constexpr uint32 kMsgPaint = 'tpnt';

BWindow* NewWindow(const char* title, BRect frame = BRect(100, 100, 199, 149))
{
    return new BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
}

// Records on which thread, and whether under the window's lock, its hooks run.
class ProbeView : public BView {
public:
    // B_FOLLOW_NONE keeps the probe where it was placed. The flags are left to each test, since
    // they decide whether the probe is drawn or pulsed.
    ProbeView(BRect frame, uint32 flags) : BView(frame, "probe", B_FOLLOW_NONE, flags) {}

    void AttachedToWindow() override { Record(attachThread, attached); }
    void Draw(BRect) override { Record(drawThread, draws); }
    void Pulse() override { Record(pulseThread, pulses); }
    void MouseDown(BPoint where) override
    {
        downAt = where;
        Record(mouseThread, downs);
    }
    void MouseUp(BPoint where) override
    {
        upAt = where;
        Record(mouseThread, ups);
    }
    // Paints the whole view blue, but only for kMsgPaint. Draw() itself paints nothing, so blue
    // pixels can only come from this message and red or white ones from the view colours.
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgPaint) {
            BView::MessageReceived(message);
            return;
        }
        SetHighColor(0, 0, 255);
        FillRect(Bounds());
        Record(messageThread, messages);
    }

    // Atomic because the hooks store them on the window's thread while the test reads them from
    // its own. Presses and releases share mouseThread, which holds the thread of the latest of the
    // two.
    std::atomic<thread_id> attachThread{0}, drawThread{0}, pulseThread{0}, mouseThread{0},
        messageThread{0};
    // Goes from true to false and never back, so a single hook run without the lock is still seen
    // at the end of a test.
    std::atomic<bool> alwaysLocked{true};
    test::Counter attached, draws, pulses, downs, ups, messages;
    // Plain points, unlike the atomics above: each is stored before its counter is raised, so read
    // them only after waiting on that counter or a later one.
    BPoint downAt, upAt;

private:
    // The counter must be raised last. A test that waits on it then finds the thread, the lock
    // result and the mouse position of that hook already stored.
    void Record(std::atomic<thread_id>& thread, test::Counter& counter)
    {
        thread = kit::CurrentThreadId();
        if (Window() == nullptr || !Window()->IsLocked())
            alwaysLocked = false;
        counter.Raise();
    }
};

} // namespace

// A window starts hidden, and hides nest. After the first show, two Hide() calls need two Show()
// calls: the first leaves the window hidden, the second brings it back, and the native window
// follows at each step.
TEST(Window, ShowAndHideAreCounted)
{
    BWindow* window = NewWindow("counted");
    EXPECT_TRUE(window->IsHidden());
    kit::NativeWindowId id = test::ShowAndWait(window);
    ASSERT_NE(id, 0);
    EXPECT_FALSE(window->IsHidden());
    EXPECT_TRUE(Headless().FindWindow("counted")->visible);
    window->Hide();
    window->Hide();
    window->Show();
    EXPECT_TRUE(window->IsHidden());
    EXPECT_FALSE(Headless().FindWindow("counted")->visible);
    window->Show();
    EXPECT_FALSE(window->IsHidden());
    EXPECT_TRUE(Headless().FindWindow("counted")->visible);
    test::QuitWindow(window);
    EXPECT_FALSE(Headless().FindWindow("counted"));
}

// Each edge is rounded by itself and the size is counted from the rounded edges. Across, 100.4 and
// 400.4 become 100 and 400, so the width is 400 - 100 + 1 = 301. Down, 50.6 and 250.6 become 51
// and 251, so the height is 201.
TEST(Window, TheNativeWindowCoversTheFrameByTheRoundingRule)
{
    BWindow* window = NewWindow("pixels", BRect(100.4f, 50.6f, 400.4f, 250.6f));
    kit::NativeWindowId id = test::ShowAndWait(window);
    kit::PixelRect frame = Headless().FindWindow("pixels")->frame;
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 51);
    EXPECT_EQ(frame.width, 301);
    EXPECT_EQ(frame.height, 201);

    ASSERT_TRUE(window->Lock());
    window->ResizeTo(300, 130.5f); // bottom 181.1 -> 181
    window->MoveTo(10, 20);
    EXPECT_EQ(window->Frame(), BRect(10, 20, 310, 150.5f));
    // Read while the lock is still held, so that a present made after the unlock counts as a new
    // one and the wait below cannot miss it.
    uint64 presents = Headless().PresentCount(id);
    window->Unlock();
    ASSERT_TRUE(Headless().WaitForPresent(id, presents, test::kTimeout));
    frame = Headless().FindWindow("pixels")->frame;
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 20);
    EXPECT_EQ(frame.width, 301);
    EXPECT_EQ(frame.height, 132); // 20..151
    test::QuitWindow(window);
}

// The red probe never paints in Draw(), so its red pixels show that the update pass fills the view
// colour. The transparent child lies inside it, at 12..14 both ways in the window, and must leave
// the red there unbroken.
TEST(Window, TheUpdatePassFillsViewColoursAndDrawsOnlyWillDrawViews)
{
    BWindow* window = NewWindow("update");
    auto* red = new ProbeView(BRect(10, 10, 20, 15), B_WILL_DRAW);
    red->SetViewColor(255, 0, 0);
    auto* clear = new ProbeView(BRect(2, 2, 4, 4), 0);
    clear->SetViewColor(B_TRANSPARENT_COLOR);
    red->AddChild(clear);
    window->AddChild(red);
    kit::NativeWindowId id = test::ShowAndWait(window);
    ASSERT_TRUE(red->draws.WaitFor(1));
    kit::Picture picture = Headless().WindowPixels(id);
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 50);
    for (int32 y = 0; y < picture.height; y++) {
        for (int32 x = 0; x < picture.width; x++) {
            // Both edges belong to the view, so BRect(10, 10, 20, 15) is 11 by 6 pixels.
            bool inRed = x >= 10 && x <= 20 && y >= 10 && y <= 15;
            ASSERT_EQ(picture.At(x, y), inRed ? kRed : kWhite) << x << "," << y;
        }
    }
    // The child lies in the area just drawn, but it was made without B_WILL_DRAW, so its Draw()
    // must not have been called.
    EXPECT_EQ(clear->draws.Count(), 0);
    test::QuitWindow(window);
}

TEST(Window, HooksRunOnTheWindowThreadWithTheWindowLocked)
{
    BWindow* window = NewWindow("hooks");
    // The rate is in microseconds: a pulse each 20 ms keeps the wait for the first one short.
    window->SetPulseRate(20000);
    auto* view = new ProbeView(BRect(0, 0, 99, 49), B_WILL_DRAW | B_PULSE_NEEDED);
    window->AddChild(view);
    kit::NativeWindowId id = test::ShowAndWait(window);
    ASSERT_TRUE(view->pulses.WaitFor(1));
    ASSERT_TRUE(view->draws.WaitFor(1));
    thread_id windowThread = window->Thread();
    EXPECT_EQ(view->drawThread.load(), windowThread);
    EXPECT_EQ(view->pulseThread.load(), windowThread);

    // A message reaches the view through the window's queue; what it draws
    // is presented after it.
    uint64 presents = Headless().PresentCount(id);
    BMessage paint(kMsgPaint);
    ASSERT_EQ(window->PostMessage(&paint, view), B_OK);
    ASSERT_TRUE(view->messages.WaitFor(1));
    ASSERT_TRUE(Headless().WaitForPresent(id, presents, test::kTimeout));
    EXPECT_EQ(view->messageThread.load(), windowThread);
    // Polls for the pixel instead of reading it once, so the check does not depend on which
    // present ended the wait above.
    EXPECT_TRUE(test::WaitUntil([&] { return Headless().WindowPixels(id).At(50, 25) == kBlue; }));

    // A view added while the window runs is attached at once, on the adding
    // thread, which holds the lock.
    auto* late = new ProbeView(BRect(0, 0, 5, 5), 0);
    // The window's thread is running by now, so the view tree may be changed only under the lock.
    // The hook also checks for the lock, on this thread.
    ASSERT_TRUE(window->Lock());
    view->AddChild(late);
    // Needs no wait: AddChild() has run the hook by the time it returns.
    EXPECT_EQ(late->attached.Count(), 1);
    EXPECT_EQ(late->attachThread.load(), kit::CurrentThreadId());
    EXPECT_EQ(late->Window(), window);
    EXPECT_EQ(late->Looper(), window);
    window->Unlock();
    EXPECT_TRUE(view->alwaysLocked.load());
    EXPECT_TRUE(late->alwaysLocked.load());
    test::QuitWindow(window);
}

// Both windows have the same rate and differ only in the flag of their one view, so the flag alone
// must decide who gets pulses.
TEST(Window, PulsesReachOnlyWindowsWithViewsThatNeedThem)
{
    BWindow* clock = NewWindow("clock");
    BWindow* quiet = NewWindow("quiet");
    clock->SetPulseRate(20000);
    quiet->SetPulseRate(20000);
    EXPECT_EQ(clock->PulseRate(), 20000);
    auto* ticking = new ProbeView(BRect(0, 0, 5, 5), B_PULSE_NEEDED);
    clock->AddChild(ticking);
    auto* still = new ProbeView(BRect(0, 0, 5, 5), B_WILL_DRAW);
    quiet->AddChild(still);
    kit::NativeWindowId clockId = test::ShowAndWait(clock);
    kit::NativeWindowId quietId = test::ShowAndWait(quiet);
    ASSERT_TRUE(ticking->pulses.WaitFor(5));
    EXPECT_TRUE(Headless().WaitForPulse(clockId, 4, test::kTimeout));
    EXPECT_EQ(still->pulses.Count(), 0);
    // Looks at the screen's own count as well: the quiet window must get no native pulse at all,
    // not merely keep one from its view.
    EXPECT_EQ(Headless().PulseCount(quietId), 0u);
    test::QuitWindow(clock);
    test::QuitWindow(quiet);
}

TEST(Window, SettingTheSameRateAgainKeepsThePulsesComing)
{
    BWindow* window = NewWindow("steady");
    window->SetPulseRate(50000);
    auto* view = new ProbeView(BRect(0, 0, 5, 5), B_PULSE_NEEDED);
    window->AddChild(view);
    test::ShowAndWait(window);
    // Pulses may already have come while the window was being shown, so the test counts on from
    // here.
    const int32 before = view->pulses.Count();
    // A client that repeats its rate with every message, far more often
    // than the window pulses.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            // If setting an equal rate started the interval anew, calls closer together than 50 ms
            // would put off the next pulse again and again, and the count would never reach before
            // + 3.
            window->SetPulseRate(50000);
            return view->pulses.Count() >= before + 3;
        },
        5000000));
    test::QuitWindow(window);
}

TEST(Window, TheDefaultPulseRateIsHalfASecond)
{
    BWindow* window = NewWindow("rate");
    // The rate is in microseconds and can be read without the window ever being shown.
    EXPECT_EQ(window->PulseRate(), 500000);
    test::QuitWindow(window);
}

TEST(Window, ClicksGoToTheViewUnderThePointerInItsCoordinates)
{
    BWindow* window = NewWindow("clicks", BRect(200, 300, 299, 349));
    auto* outer = new ProbeView(BRect(10, 10, 60, 40), 0);
    auto* inner = new ProbeView(BRect(5, 5, 20, 20), 0);
    outer->AddChild(inner);
    window->AddChild(outer);
    test::ShowAndWait(window);
    // The sum goes through the nested origins: window at (200, 300), outer at (10, 10) in it,
    // inner at (5, 5) in outer, then the point (3, 4) in inner.
    ASSERT_TRUE(Headless().Click(200 + 10 + 5 + 3, 300 + 10 + 5 + 4));
    // The release comes after the press, so once it is counted, the press and both positions are
    // recorded too.
    ASSERT_TRUE(inner->ups.WaitFor(1));
    EXPECT_EQ(inner->downs.Count(), 1);
    EXPECT_EQ(inner->downAt, BPoint(3, 4));
    EXPECT_EQ(inner->upAt, BPoint(3, 4));
    EXPECT_EQ(inner->mouseThread.load(), window->Thread());

    // This is (50, 30) in the window and (40, 20) in outer. The inner view ends at x = 20 there,
    // so the click belongs to outer and the inner count stays at 1.
    ASSERT_TRUE(Headless().Click(200 + 50, 300 + 30));
    ASSERT_TRUE(outer->ups.WaitFor(1));
    EXPECT_EQ(outer->downAt, BPoint(40, 20));
    EXPECT_EQ(inner->downs.Count(), 1);
    EXPECT_FALSE(Headless().Click(5, 5)) << "no window there";
    test::QuitWindow(window);
}

// The window is never shown: ResizeBy() must lay out the children before it returns. Growing by 50
// and 20 moves only the right and bottom edges of "all" (97 to 147 and 117), but shifts the whole
// of "corner" by that much.
TEST(Window, ChildrenFollowWhenTheWindowIsResized)
{
    BWindow* window = NewWindow("grow", BRect(0, 0, 100, 100));
    auto* all = new BView(BRect(3, 3, 97, 97), "all", B_FOLLOW_ALL_SIDES, 0);
    auto* corner = new BView(BRect(80, 80, 90, 90), "corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
    auto* fixed = new BView(BRect(1, 1, 2, 2), "fixed", B_FOLLOW_NONE, 0);
    window->AddChild(all);
    window->AddChild(corner);
    all->AddChild(fixed);
    window->ResizeBy(50, 20);
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 150, 120));
    EXPECT_EQ(all->Frame(), BRect(3, 3, 147, 117));
    EXPECT_EQ(corner->Frame(), BRect(130, 100, 140, 110));
    // Its parent grew, but B_FOLLOW_NONE keeps a view's frame within the parent as it was.
    EXPECT_EQ(fixed->Frame(), BRect(1, 1, 2, 2));
    EXPECT_EQ(window->CountChildren(), 2);
    EXPECT_EQ(window->ChildAt(1), corner);
    EXPECT_EQ(window->FindView("fixed"), fixed);
    EXPECT_EQ(all->Parent(), nullptr) << "the window's own top view is not a parent";
    // The window sits at (0, 0), so only the view origins add up: 3 from "all" and 1 from "fixed".
    EXPECT_EQ(fixed->ConvertToScreen(BPoint(0, 0)), BPoint(4, 4));
    test::QuitWindow(window);
}

namespace {

// Counts how often it is asked to quit and gives the same answer each time. The counter belongs to
// the test and must outlive the window.
class CloseWatcher : public BWindow {
public:
    CloseWatcher(const char* title, bool agree, test::Counter* asked)
        : BWindow(BRect(0, 0, 50, 50), title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
          fAgree(agree), fAsked(asked)
    {
    }
    bool QuitRequested() override
    {
        fAsked->Raise();
        return fAgree;
    }

private:
    bool fAgree;
    test::Counter* fAsked;
};

} // namespace

// One counter serves both windows in turn. The final count of 2 also shows that ending the
// stubborn window through test::QuitWindow() did not ask QuitRequested() again.
TEST(Window, ANativeCloseAsksQuitRequested)
{
    test::Counter asked;
    auto* stubborn = new CloseWatcher("stubborn", false, &asked);
    kit::NativeWindowId id = test::ShowAndWait(stubborn);
    ASSERT_TRUE(Headless().RequestClose(id));
    ASSERT_TRUE(asked.WaitFor(1));
    EXPECT_TRUE(Headless().FindWindow("stubborn"));
    test::QuitWindow(stubborn);

    auto* willing = new CloseWatcher("willing", true, &asked);
    id = test::ShowAndWait(willing);
    ASSERT_TRUE(Headless().RequestClose(id));
    // Having agreed, the window goes away by itself, so this test must not call test::QuitWindow()
    // on it.
    EXPECT_TRUE(test::WaitUntil([] { return !Headless().FindWindow("willing"); }));
    EXPECT_EQ(asked.Count(), 2);
}

TEST(Screen, TheMainScreenFrame)
{
    BScreen screen(B_MAIN_SCREEN_ID);
    ASSERT_TRUE(screen.IsValid());
    kit::PixelRect pixels = Headless().ScreenFrame();
    // A BRect names the last pixel, not the size, hence the - 1: a screen 800 pixels wide has the
    // right edge 799.
    EXPECT_EQ(screen.Frame(), BRect(0, 0, float(pixels.width - 1), float(pixels.height - 1)));
    EXPECT_FALSE(BScreen(screen_id{3}).IsValid());
}
