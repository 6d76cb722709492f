/*
 * Checks how the application keeps one window per id: which messages open a window, which reach an
 * existing one, which are refused, and how a window leaves. Tests queue messages with Post, wait
 * until the registry or a window shows the expected state, then read it through the inspectors.
 * Handling is asynchronous, so an assertion holds only after such a wait. Where both locks are
 * taken, the application's comes before the window's, and they are released in reverse.
 */
#include "AppFixture.h"

#include <Messenger.h>

#include <string>
#include <vector>

namespace {

class Registry : public AppFixture {
protected:
    // The window, once it is the only one in the registry; null when that
    // does not come.
    ZentrelWin* OnlyWindow()
    {
        ZentrelWin* window = nullptr;
        Eventually([&](ZentrelAppInspector& in) {
            // Set anew on each attempt, so a window seen alone earlier is not returned once a
            // second one has joined it. The caller gets a bare pointer, good only until that
            // window quits.
            window = in.CountWindows() == 1 ? in.WindowAt(0) : nullptr;
            return window != nullptr;
        });
        return window;
    }
};

// Titles in registry order. The windows themselves stay unlocked, since a title is set once,
// before the window's thread starts.
std::vector<std::string> Titles(ZentrelAppInspector& in)
{
    std::vector<std::string> titles;
    for (int32 i = 0; i < in.CountWindows(); i++)
        titles.push_back(in.WindowAt(i)->Title());
    return titles;
}

TEST_F(Registry, OneShownWindowPerIdInOrderOfAppearance)
{
    // Seven messages with four distinct ids: case matters, and the empty string is an id like the
    // others.
    for (const char* id : {"cpu", "net", "cpu", "", "CPU", "net", ""})
        Post(Stat(id, "x", 1));
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 4; }));
    app->Lock();
    ZentrelAppInspector in(*app);
    EXPECT_EQ(Titles(in), (std::vector<std::string>{"cpu", "net", "", "CPU"}));
    for (int32 i = 0; i < in.CountWindows(); i++) {
        ZentrelWin* window = in.WindowAt(i);
        window->Lock();
        EXPECT_FALSE(window->IsHidden());
        auto* first = dynamic_cast<Probe*>(window->FindView("graph_view")->ChildAt(0));
        ASSERT_NE(first, nullptr);
        // "cpu", "net" and "" occur twice in the list above and "CPU", at index 3, once.
        EXPECT_EQ(ProbeInspector(*first).Count(), i < 3 ? 2 : 1);
        window->Unlock();
    }
    app->Unlock();
}

TEST_F(Registry, MessageWithoutStringIdIsReportedAndDropped)
{
    testing::internal::CaptureStdout();
    Post(Stat(nullptr, "x", 1));
    BMessage numeric = Stat(nullptr, "x", 1);
    // An id of another type counts as no id, so this message earns the same line of output as the
    // one before.
    numeric.AddInt32("id", 7);
    Post(numeric);
    // Posted last: once its window is there, both messages before it have been handled and their
    // lines written.
    Post(Stat("valid", "x", 1));
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 1; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "received stat-msg without id\nreceived stat-msg without id\n");
    app->Lock();
    ZentrelAppInspector in(*app);
    EXPECT_EQ(Titles(in), std::vector<std::string>{"valid"});
    app->Unlock();
}

TEST_F(Registry, AWindowHiddenFromOutsideIsShownAgain)
{
    Post(Stat("cpu"));
    ZentrelWin* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    window->Lock();
    window->Hide();
    window->Unlock();
    Post(Stat("cpu"));
    Drain();
    window->Lock();
    EXPECT_FALSE(window->IsHidden());
    window->Unlock();
}

TEST_F(Registry, AWindowThatQuitsLeavesAndItsIdOpensAFreshOne)
{
    Post(Stat("cpu", "load", 1));
    ZentrelWin* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->PostMessage(B_QUIT_REQUESTED), B_OK);
    // The next message must wait for this, or it could still find the old window under the same
    // id. The old pointer is not used again.
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 0; }));

    Post(Stat("cpu", "load", 2));
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 1; }));
    app->Lock();
    ZentrelAppInspector in(*app);
    ZentrelWin* fresh = in.WindowAt(0);
    fresh->Lock();
    EXPECT_STREQ(fresh->Title(), "cpu");
    auto* probe = dynamic_cast<Probe*>(fresh->FindView("graph_view")->ChildAt(0));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(ProbeInspector(*probe).Count(), 1); // nothing of the old window
    fresh->Unlock();
    app->Unlock();
}

TEST_F(Registry, NewIdsBeyondTheWindowCapAreRefusedUntilAWindowCloses)
{
    // The cap is a static member that later tests share; the destructor puts it back even when an
    // ASSERT leaves the test early.
    struct Cap {
        const int32 kept = ZentrelApp::MaxWindows;
        Cap() { ZentrelApp::MaxWindows = 2; }
        ~Cap() { ZentrelApp::MaxWindows = kept; }
    } cap;
    testing::internal::CaptureStderr();
    // With a cap of 2, "a" and "b" open windows and "c" and "d" are refused; the second "a" still
    // gets through because its window exists.
    for (const char* id : {"a", "b", "c", "d", "a"})
        Post(Stat(id, "x", 1));
    // The second message for "a" comes last: all before it were handled.
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) {
        // The first polls may run before any window has opened, when there is no index 0 to read.
        if (in.CountWindows() == 0)
            return false;
        ZentrelWin* first = in.WindowAt(0);
        first->Lock();
        auto* probe = dynamic_cast<Probe*>(first->FindView("graph_view")->ChildAt(0));
        const bool both = probe != nullptr && ProbeInspector(*probe).Count() == 2;
        first->Unlock();
        return both;
    }));
    app->Lock();
    ZentrelAppInspector registry(*app);
    EXPECT_EQ(Titles(registry), (std::vector<std::string>{"a", "b"}));
    ZentrelWin* b = registry.WindowAt(1);
    app->Unlock();
    // One report for the first refusal; the next waits out its 10 s.
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string report = "zentrel: 1 message for new windows refused: 2 windows open\n";
    EXPECT_NE(told.find(report), std::string::npos) << told;
    // First and last position agree only if the word occurs once, so the refusal of "d" added no
    // report of its own.
    EXPECT_EQ(told.find("refused"), told.rfind("refused")) << told;

    ASSERT_EQ(b->PostMessage(B_QUIT_REQUESTED), B_OK);
    // "c" is posted only after the place is free; sent earlier, it would be refused again.
    ASSERT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 1; }));
    Post(Stat("c", "x", 1));
    EXPECT_TRUE(Eventually([](ZentrelAppInspector& in) {
        return Titles(in) == std::vector<std::string>{"a", "c"};
    }));
}

// The notice of a window that ends while the application's queue is full
// still reaches the registry.
TEST_F(Registry, AWindowThatEndsWhileTheQueueIsFullLeaves)
{
    Post(Stat("short-lived", "x", 1));
    ZentrelWin* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    // Held by this thread, the application takes nothing from its queue.
    app->Lock();
    BMessage filler('fill');
    // Posts until the queue takes no more. This ends only because the lock above keeps the
    // application from emptying it.
    while (app->PostMessage(&filler) == B_OK) {
    }
    // Unlike the bare pointer, the messenger can still be asked once the window is gone.
    const BMessenger messenger(window);
    ASSERT_EQ(window->PostMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
    app->Unlock();
    ASSERT_TRUE(WaitFor([&] { return app->CountQueuedMessages() == 0; }));
    // Counted, not read: the ended window must not be touched.
    Post(Stat("after"));
    // Two new ids make two windows; a leftover entry for the ended one would make three.
    Post(Stat("later"));
    EXPECT_TRUE(Eventually([](ZentrelAppInspector& in) { return in.CountWindows() == 2; }));
    app->Lock();
    ZentrelAppInspector in(*app);
    // The EXPECT above does not end the test, so the count is checked again before any title is
    // read.
    if (in.CountWindows() == 2) {
        EXPECT_EQ(Titles(in), (std::vector<std::string>{"after", "later"}));
    }
    app->Unlock();
}

// A message for one window is handled while another window is held.
TEST_F(Registry, ALookupLocksOnlyTheWindowItFinds)
{
    Post(Stat("busy", "x", 1));
    Post(Stat("free", "x", 1));
    ZentrelWin* busy = nullptr;
    ZentrelWin* idle = nullptr;
    ASSERT_TRUE(Eventually([&](ZentrelAppInspector& in) {
        if (in.CountWindows() != 2)
            return false;
        busy = in.WindowAt(0);
        idle = in.WindowAt(1);
        return true;
    }));
    // If a lookup locked each window in turn, the application would block here on "busy" and the
    // second sample for "free" would not arrive.
    busy->Lock();
    Post(Stat("free", "x", 2));
    auto* probe = dynamic_cast<Probe*>(idle->FindView("graph_view")->ChildAt(0));
    EXPECT_TRUE(WaitFor(
        [&] {
            // Locked only for the moment of reading, so that the window can take its message
            // between two polls.
            idle->Lock();
            const int32 count = ProbeInspector(*probe).Count();
            idle->Unlock();
            return count == 2;
        },
        std::chrono::milliseconds(5000)));
    busy->Unlock();
}

TEST_F(Registry, MessagesForOneIdLeaveOtherWindowsAlone)
{
    Post(Stat("a", "x", 1));
    BMessage rate = Stat("b", "x", 1);
    rate.AddFloat("pulse_rate", 100000);
    Post(rate);
    Post(Stat("b", "x", 2));
    Drain();
    app->Lock();
    ZentrelAppInspector in(*app);
    ZentrelWin* a = in.WindowAt(0);
    a->Lock();
    // The 100000 sent to "b" must not show here: "a" keeps 500000, the default pulse rate of a
    // window.
    EXPECT_EQ(a->PulseRate(), 500000);
    auto* probe = dynamic_cast<Probe*>(a->FindView("graph_view")->ChildAt(0));
    EXPECT_EQ(ProbeInspector(*probe).Count(), 1);
    a->Unlock();
    app->Unlock();
}

} // namespace
