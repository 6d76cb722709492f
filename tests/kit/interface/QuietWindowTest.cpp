// Windows at rest cost nothing: pulses that changed nothing stop when the
// window asks for that, and a window off the screen presents nothing until
// it is back.
#include "InterfaceTestSupport.h"

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>

using test::Headless;

namespace {

// The words are laid out as alpha, red, green, blue, so this is the opaque form of SetHighColor(0,
// 255, 0).
constexpr uint32 kGreen = 0xff00ff00;

// Counts its pulses; fills itself green on the pulse after Paint().
class PulsedView : public BView {
public:
    explicit PulsedView(BRect frame)
        : BView(frame, "pulsed", B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED)
    {
    }
    void Pulse() override
    {
        pulses.Raise();
        // The exchange reads and clears the flag in one step, so a request paints once. The
        // counter has already been raised by then, so a test that wants the green must also wait
        // for a present.
        if (paint.exchange(false)) {
            SetHighColor(0, 255, 0);
            FillRect(Bounds());
        }
    }

    test::Counter pulses;
    std::atomic<bool> paint{false};
};

struct PulsedWindow {
    explicit PulsedWindow(const char* title, bool skipIdle, BRect frame = BRect(10, 10, 59, 39))
        : window(new BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)),
          view(new PulsedView(BRect(0, 0, 49, 29)))
    {
        // The rate is in microseconds, so 20000 means about 50 pulses a second. Rate and idle rule
        // are set before the window is shown, so they hold from the first pulse.
        window->SetPulseRate(20000);
        window->SetSkipIdlePulses(skipIdle);
        window->AddChild(view);
        id = test::ShowAndWait(window);
    }
    ~PulsedWindow() { test::QuitWindow(window); }

    BWindow* window;
    PulsedView* view;
    kit::NativeWindowId id = 0;
};

TEST(QuietWindow, IdlePulsesStopUntilAnotherThreadLocksTheWindow)
{
    PulsedWindow skipping("skipping", true);
    PulsedWindow pulsing("pulsing", false);
    ASSERT_TRUE(skipping.view->pulses.WaitFor(1));
    const int32 parked = skipping.view->pulses.Count();
    // The second window serves as a clock: ten of its pulses are about 200 ms, ample time for the
    // first window to pulse again if it had not stopped.
    ASSERT_TRUE(pulsing.view->pulses.WaitFor(pulsing.view->pulses.Count() + 10));
    EXPECT_EQ(skipping.view->pulses.Count(), parked) << "an idle pulse was followed by more";

    // Another thread may have changed what the next pulse draws.
    const uint64 presents = Headless().PresentCount(skipping.id);
    // The flag is atomic and needs no lock; taking the lock is what sets the pulses going again.
    // The present count is read beforehand so that the new picture cannot be missed.
    ASSERT_TRUE(skipping.window->Lock());
    skipping.view->paint = true;
    skipping.window->Unlock();
    ASSERT_TRUE(skipping.view->pulses.WaitFor(parked + 1));
    ASSERT_TRUE(Headless().WaitForPresent(skipping.id, presents, test::kTimeout));
    EXPECT_EQ(Headless().WindowPixels(skipping.id).At(20, 20), kGreen);
}

TEST(QuietWindow, AWindowOffTheScreenPresentsWhenItIsBack)
{
    PulsedWindow window("away", false);
    const kit::PixelRect screen = Headless().ScreenFrame();
    ASSERT_TRUE(window.window->Lock());
    // The window is 50 pixels wide, so a left edge 100 past the screen's width puts it wholly
    // outside.
    window.window->MoveTo(float(screen.width + 100), 10);
    window.view->paint = true;
    window.window->Unlock();
    const uint64 presents = Headless().PresentCount(window.id);
    // Within these pulses the view paints and clears its flag, yet nothing may be presented.
    ASSERT_TRUE(window.view->pulses.WaitFor(window.view->pulses.Count() + 3));
    EXPECT_EQ(Headless().PresentCount(window.id), presents);

    ASSERT_TRUE(window.window->Lock());
    // No new paint is requested, so the green seen below was drawn while the window was away and
    // is presented on its return.
    window.window->MoveTo(10, 10);
    window.window->Unlock();
    ASSERT_TRUE(Headless().WaitForPresent(window.id, presents, test::kTimeout));
    EXPECT_EQ(Headless().WindowPixels(window.id).At(20, 20), kGreen);
}

} // namespace
