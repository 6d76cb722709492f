// The pointer and the pieces built on it, on the headless screen: transit
// codes as the pointer crosses views, a held press that follows the
// pointer, dragging a window (at scale 1 and 2), BPopUpMenu::Go at a point,
// BMessageRunner, and a window's picture.
#include "InterfaceTestSupport.h"

#include <AppDefs.h>
#include <Looper.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageRunner.h>
#include <PopUpMenu.h>
#include <View.h>
#include <WindowDrag.h>
#include <WindowPicture.h>

#include "kit/private/interface/MenuView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using test::Headless;

namespace {

// A view that writes down what the pointer does to it.
class Recorder : public BView {
public:
    // The log and its mutex belong to the fixture and are shared by several views, so entries from
    // different views keep their true order. Both must outlive the window that holds the views.
    Recorder(BRect frame, const char* name, std::vector<std::string>* log, std::mutex* lock)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fLog(log), fLock(lock)
    {
    }
    // A press notes its count and modifiers when they are not 1 and none.
    void MouseDown(BPoint) override
    {
        // The defaults describe a plain single press and are kept when the window has no current
        // message. The position passed to MouseDown does not carry these two values, so they are
        // read from the message.
        int32 clicks = 1;
        int32 modifiers = 0;
        if (BMessage* current = Window()->CurrentMessage()) {
            current->FindInt32("clicks", &clicks);
            current->FindInt32("modifiers", &modifiers);
        }
        // A second click with shift, for example, gives "down x2 mod 1", and a plain one just
        // "down".
        std::string note = "down";
        if (clicks != 1)
            note += " x" + std::to_string(clicks);
        if (modifiers != 0)
            note += " mod " + std::to_string(modifiers);
        Note(note);
    }
    void MessageReceived(BMessage* message) override
    {
        BPoint where;
        float dx = 0;
        float dy = 0;
        int32 modifiers = 0;
        // A wheel message is noted when the four fields are there, and anything else goes to
        // BView. That forwarding matters, since this hook also receives messages meant for the
        // base class.
        if (message->what != B_MOUSE_WHEEL_CHANGED || message->FindPoint("where", &where) != B_OK ||
            message->FindFloat("be:wheel_delta_x", &dx) != B_OK ||
            message->FindFloat("be:wheel_delta_y", &dy) != B_OK ||
            message->FindInt32("modifiers", &modifiers) != B_OK) {
            BView::MessageReceived(message);
            return;
        }
        char note[96];
        // The %g format drops trailing zeros, so 2.5 prints as "2.5" and 60 as "60". The buffer's
        // size is passed along, so a long note would be cut rather than overrun it.
        std::snprintf(note, sizeof note, "wheel %g,%g at %g,%g mod %d", double(dx), double(dy),
                      double(where.x), double(where.y), int(modifiers));
        Note(note);
    }
    void MouseUp(BPoint) override { Note("up"); }
    void MouseMoved(BPoint, uint32 transit, const BMessage*) override
    {
        // The transit code is used directly as the index, so the words must stay in the order of
        // the codes 0 to 3: B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW.
        static const char* const kTransits[] = {"entered", "inside", "exited", "outside"};
        Note(kTransits[transit]);
    }

private:
    void Note(const std::string& what)
    {
        // Notes are written on the window's thread and taken on the test's thread, so both go
        // through the same mutex.
        std::lock_guard<std::mutex> guard(*fLock);
        fLog->push_back(std::string(Name()) + " " + what);
    }

    std::vector<std::string>* fLog;
    std::mutex* fLock;
};

class Pointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window has no border and spans 200 to 399 by 200 to 299. View a is its left half and
        // b its right, so screen (250, 250) is (50, 50) in a, and (350, 250) is (50, 50) in b.
        window = new BWindow(BRect(200, 200, 399, 299), "pointer", B_NO_BORDER_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0);
        window->AddChild(new Recorder(BRect(0, 0, 99, 99), "a", &log, &lock));
        auto* b = new Recorder(BRect(100, 0, 199, 99), "b", &log, &lock);
        // A plain view in b's corner, which leaves wheels to its parent.
        b->AddChild(new BView(BRect(80, 80, 99, 99), "c", B_FOLLOW_NONE, 0));
        window->AddChild(b);
        test::ShowAndWait(window);
    }
    // The window goes first, while the log and mutex its views point to still exist.
    void TearDown() override { test::QuitWindow(window); }

    // Waits until the log has `count` entries; then they are taken.
    std::vector<std::string> Take(size_t count)
    {
        // The result of the wait is ignored on purpose of the comparison that follows: after a
        // timeout the caller gets a short list, and the failure shows what did arrive. Entries
        // beyond the count are taken as well.
        test::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return log.size() >= count;
        });
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> taken;
        // Swapping with an empty list hands over the entries and clears the log in one step, so a
        // later call starts afresh.
        taken.swap(log);
        return taken;
    }

    BWindow* window = nullptr;
    std::vector<std::string> log;
    std::mutex lock;
};

TEST_F(Pointer, MovesCrossViewsWithTransitCodes)
{
    // Four moves make five entries, because going from a to b tells the old view "exited" before
    // the new one "entered".
    Headless().MoveMouse(250, 250);
    Headless().MoveMouse(260, 250);
    Headless().MoveMouse(350, 250);
    Headless().MoveMouse(10, 10); // off the window
    EXPECT_EQ(Take(5), (std::vector<std::string>{"a entered", "a inside", "a exited", "b entered",
                                                 "b exited"}));
}

TEST_F(Pointer, AHeldPressStaysWithItsView)
{
    Headless().MoveMouse(250, 250);
    Headless().Press(250, 250, B_PRIMARY_MOUSE_BUTTON);
    // This point lies in b, yet b hears nothing: while the button is down the moves go to a, as
    // "outside". The same holds for the point off the window, and "exited" comes after the
    // release.
    Headless().MoveMouse(350, 250, B_PRIMARY_MOUSE_BUTTON);
    Headless().MoveMouse(10, 10, B_PRIMARY_MOUSE_BUTTON);
    Headless().Release(10, 10);
    // Released off the window, the view hears that the pointer has left it.
    EXPECT_EQ(Take(6), (std::vector<std::string>{"a entered", "a down", "a outside", "a outside",
                                                 "a up", "a exited"}));
}

TEST_F(Pointer, DoubleClicksAndWheelsCarryTheirCountsAndModifiers)
{
    // The double click makes five entries: "entered", then two pairs of down and up. The second
    // press carries count 2, and both carry shift, whose value is 1.
    Headless().DoubleClick(250, 250, B_SHIFT_KEY);
    // Control is 4 and command 2, hence "mod 6". The position is (260 - 200, 250 - 200) = (60,
    // 50).
    Headless().Wheel(260, 250, 0, 2.5f, B_CONTROL_KEY | B_COMMAND_KEY);
    // Over c, which does not take it: b hears it in its own coordinates.
    Headless().Wheel(390, 290, -1, 0);
    // The last wheel is at x 390 - 200 - 100 = 90 and y 290 - 200 = 90 in b, within c's 80 to 99.
    // The list has no "b entered", so a wheel on its own does not count as a move.
    EXPECT_EQ(Take(7), (std::vector<std::string>{
                           "a entered", "a down mod 1", "a up", "a down x2 mod 1", "a up",
                           "a wheel 0,2.5 at 60,50 mod 6", "b wheel -1,0 at 90,90 mod 0"}));
}

TEST(WindowActivate, RaisesAShownWindowAboveTheOthers)
{
    auto* low =
        new BWindow(BRect(10, 10, 59, 59), "low", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    auto* high = new BWindow(BRect(30, 30, 79, 79), "high", B_NO_BORDER_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0);
    test::ShowAndWait(low);
    test::ShowAndWait(high);
    // The lookup is dereferenced at once, so this may be called only while a window with that
    // title exists.
    auto order = [](const char* title) { return Headless().FindWindow(title)->order; };
    ASSERT_LT(order("low"), order("high"));
    // A call on a shown window from another thread needs its lock. The order is compared straight
    // after the unlock, so the raise must have taken effect by then.
    low->Lock();
    low->Activate();
    low->Unlock();
    EXPECT_GT(order("low"), order("high"));
    test::QuitWindow(low);
    test::QuitWindow(high);
}

// A view that drags its window.
class Handle : public BView {
public:
    // No window is known while the view is being constructed, so the drag starts with none and
    // gets its real one on attachment.
    explicit Handle(BRect frame) : BView(frame, "handle", B_FOLLOW_ALL_SIDES, 0), fDrag(nullptr) {}
    void AttachedToWindow() override { fDrag = BWindowDrag(Window()); }
    // The window moves under the pointer, so a point in view coordinates would shift along with
    // it. Screen coordinates give the drag a fixed start.
    void MouseDown(BPoint where) override { fDrag.Begin(ConvertToScreen(where)); }
    // The move's own position is not passed on, because it is relative to the moving view. Track
    // therefore works without one from here.
    void MouseMoved(BPoint, uint32, const BMessage*) override { fDrag.Track(); }
    void MouseUp(BPoint) override { fDrag.End(); }

private:
    BWindowDrag fDrag;
};

// At scale 2 the pointer's pixels are twice as many, and the window moves
// by as many kit units.
TEST(WindowDrag, TheWindowFollowsThePointerPastASmallWiggle)
{
    // The scale is set afresh on each pass and must be in force before the window is made.
    // Positions given to the headless screen are device pixels and are multiplied by n; the frames
    // given to BWindow are kit units and are not.
    for (const char* factor : {"1", "2"}) {
        SCOPED_TRACE(factor);
        test::ScopedScale scale(factor);
        const int32 n = Headless().Scale().ToDevice(1);
        auto* window = new BWindow(BRect(500, 400, 599, 449), "dragged", B_NO_BORDER_WINDOW_LOOK,
                                   B_NORMAL_WINDOW_FEEL, 0);
        window->AddChild(new Handle(window->Bounds()));
        test::ShowAndWait(window);
        auto frame = [&] { return Headless().FindWindow("dragged")->frame; };

        // The window starts at (500, 400), so the press takes hold of it 20 units in from the left
        // and 20 from the top.
        Headless().Press(520 * n, 420 * n, B_PRIMARY_MOUSE_BUTTON);
        Headless().MoveMouse(522 * n, 421 * n, B_PRIMARY_MOUSE_BUTTON); // a click that shook
        // From the press the pointer has gone -40 and +40, so the window goes from (500, 400) to
        // (460, 440). Measuring from the wiggle at (522, 421) instead would give (458, 439), so
        // this also checks that the small move is not lost.
        Headless().MoveMouse(480 * n, 460 * n, B_PRIMARY_MOUSE_BUTTON);
        EXPECT_TRUE(
            test::WaitUntil([&] { return frame().left == 460 * n && frame().top == 440 * n; }));
        // The same hold of 20 units gives 400 - 20 = 380 and 300 - 20 = 280.
        Headless().MoveMouse(400 * n, 300 * n, B_PRIMARY_MOUSE_BUTTON);
        EXPECT_TRUE(
            test::WaitUntil([&] { return frame().left == 380 * n && frame().top == 280 * n; }));
        Headless().Release(400 * n, 300 * n);
        // Released, the window stays.
        Headless().MoveMouse(600 * n, 600 * n);
        window->Lock();
        window->UpdateIfNeeded();
        // Frame is in kit units, so the expected corner is the same at both scales, unlike the
        // device frames checked above.
        EXPECT_EQ(window->Frame().LeftTop(), BPoint(380, 280));
        window->Unlock();
        test::QuitWindow(window);
    }
}

// A view that notes where presses reach it.
class Spot : public BView {
public:
    Spot(BRect frame, const char* name, std::vector<std::string>* log, std::mutex* lock)
        : BView(frame, name, B_FOLLOW_NONE, 0), fLog(log), fLock(lock)
    {
    }
    void MouseDown(BPoint where) override
    {
        // Converting to int drops a fraction, so a position such as 99.5 is logged as pixel 99. At
        // a scale above 1 this names the kit pixel the press fell in.
        std::lock_guard<std::mutex> guard(*fLock);
        fLog->push_back(std::string(Name()) + " " + std::to_string(int(where.x)) + "," +
                        std::to_string(int(where.y)));
    }

private:
    std::vector<std::string>* fLog;
    std::mutex* fLock;
};

// At a scale above 1 the display's pixels reach the views as the kit pixels
// they lie in.
TEST(ScaledPointer, PressesLandInTheKitPixelTheyLieIn)
{
    // Both a whole and a fractional factor are tried. At 2, kit column 300 starts at device pixel
    // 600, so 599 belongs to column 299; at 1.5 it starts at 450, and 449 / 1.5 = 299.33 also lies
    // in 299.
    for (const char* factor : {"2", "1.5"}) {
        SCOPED_TRACE(factor);
        test::ScopedScale scale(factor);
        const kit::PixelScale at = Headless().Scale();
        std::vector<std::string> log;
        std::mutex lock;
        auto* window = new BWindow(BRect(200, 200, 399, 299), "spots", B_NO_BORDER_WINDOW_LOOK,
                                   B_NORMAL_WINDOW_FEEL, 0);
        window->AddChild(new Spot(BRect(0, 0, 99, 99), "a", &log, &lock));
        window->AddChild(new Spot(BRect(100, 0, 199, 99), "b", &log, &lock));
        test::ShowAndWait(window);
        // The last pixel of kit column 299, then the first of column 300.
        Headless().Click(at.ToDevice(300) - 1, at.ToDevice(250));
        Headless().Click(at.ToDevice(300), at.ToDevice(251) - 1);
        EXPECT_TRUE(test::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return log.size() == 2;
        }));
        // Columns 299 and 300 are the last of a and the first of b, as 299 - 200 = 99 and 300 -
        // 300 = 0. One device pixel therefore decides which view gets the press.
        EXPECT_EQ(log, (std::vector<std::string>{"a 99,50", "b 0,50"}));
        // Quit before the end of the pass, since the views point to the log and mutex declared in
        // it.
        test::QuitWindow(window);
    }
}

// A looper that counts what it receives.
class Catcher : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        // Stored before the counter is raised, so a thread woken by the counter reads this
        // message's code.
        last = message->what;
        caught.Raise();
    }
    std::atomic<uint32> last{0};
    test::Counter caught;
};

TEST(PopUpMenuGo, OpensAtThePointAndReportsTheChoice)
{
    auto* catcher = new Catcher();
    catcher->Run();
    // Both options are off, so choosing an item leaves no mark and changes no label. The menu is a
    // local object, so each opening has to be over before the test returns.
    BPopUpMenu menu("context", false, false);
    menu.AddItem(new BMenuItem("first", new BMessage('frst')));
    menu.AddSeparatorItem();
    menu.AddItem(new BMenuItem("last", new BMessage('last')));
    menu.SetTargetForItems(catcher);

    // Asynchronous: the chosen item's message reaches its target.
    EXPECT_EQ(menu.Go(BPoint(300, 320), true, false, true), nullptr);
    std::optional<kit::WindowInfo> popup;
    ASSERT_TRUE(test::WaitUntil([&] {
        popup = Headless().FindWindow("context");
        return popup && popup->visible && Headless().PresentCount(popup->id) > 0;
    }));
    EXPECT_EQ(popup->frame.left, 300);
    EXPECT_EQ(popup->frame.top, 320);
    // "last" has index 2, as the separator counts. The width of 50 is arbitrary, because just the
    // entry's top is used; 5 pixels below that top lands inside it.
    const BRect last = kit::MenuView::EntryFrame(kit::MenuView::Snapshot(&menu), 2, 50);
    Headless().Click(310, 320 + int32(last.top) + 5);
    ASSERT_TRUE(catcher->caught.WaitFor(1));
    EXPECT_EQ(catcher->last.load(), uint32('last'));
    // Gone before it opens again, or the click below could find it instead.
    ASSERT_TRUE(test::WaitUntil([&] {
        popup = Headless().FindWindow("context");
        return !popup || !popup->visible;
    }));

    // Synchronous, near the screen's corner: the menu moves onto the
    // screen, and a click outside chooses nothing.
    std::thread clicker([] {
        std::optional<kit::WindowInfo> open;
        test::WaitUntil([&] {
            open = Headless().FindWindow("context");
            return open && open->visible;
        });
        // The point (1020, 760) leaves 4 by 8 pixels on a 1024 by 768 screen. Left plus width is
        // one past the last column, so a menu that just touches the edge gives exactly 1024.
        EXPECT_LE(open->frame.left + open->frame.width, 1024);
        EXPECT_LE(open->frame.top + open->frame.height, 768);
        Headless().Click(5, 5);
    });
    EXPECT_EQ(menu.Go(BPoint(1020, 760)), nullptr);
    // The helper is joined before the menu and the catcher go away. The count is still 1 from the
    // first choice, so the outside click sent nothing.
    clicker.join();
    EXPECT_EQ(catcher->caught.Count(), 1);
    // Quitting needs the lock and deletes the looper, so this comes last.
    catcher->Lock();
    catcher->Quit();
}

TEST(MessageRunner, SendsCountTimesAndStartsAgainOnRequest)
{
    auto* catcher = new Catcher();
    catcher->Run();
    BMessage tick('tick');
    // Three messages are sent, 2000 microseconds apart.
    BMessageRunner runner(BMessenger(catcher), &tick, 2000, 3);
    ASSERT_EQ(runner.InitCheck(), B_OK);
    ASSERT_TRUE(catcher->caught.WaitFor(3));
    // Starting from -1 makes the 0 below proof that GetInfo wrote the value. The interval is not
    // wanted, so null is passed for it.
    int32 left = -1;
    ASSERT_EQ(runner.GetInfo(nullptr, &left), B_OK);
    EXPECT_EQ(left, 0);
    // The count has run out, and setting a new one starts the runner again: 3 sent before plus 2
    // more make the 5 awaited next.
    EXPECT_EQ(runner.SetCount(2), B_OK);
    ASSERT_TRUE(catcher->caught.WaitFor(5));
    EXPECT_EQ(catcher->last.load(), uint32('tick'));

    // A runner without a message is constructed but unusable: InitCheck gives the reason, and
    // later calls such as SetInterval return the same error.
    BMessageRunner broken(BMessenger(catcher), nullptr, 2000);
    EXPECT_EQ(broken.InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(broken.SetInterval(10), B_BAD_VALUE);
    catcher->Lock();
    catcher->Quit();
}

TEST(WindowPicture, CopiesThePixelsAsDrawn)
{
    // Both edges of a BRect are included, so 50 to 69 by 50 to 59 is 20 by 10 pixels. The red view
    // covers columns 0 to 9, leaving the right half to the window's own background.
    auto* window = new BWindow(BRect(50, 50, 69, 59), "picture", B_NO_BORDER_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
    auto* view = new BView(BRect(0, 0, 9, 9), "red", B_FOLLOW_NONE, B_WILL_DRAW);
    view->SetViewColor(255, 0, 0);
    window->AddChild(view);
    test::ShowAndWait(window);
    window->Lock();
    // The picture is taken under the lock so that the window cannot draw meanwhile. It is read
    // after the unlock, so it must hold its own pixels.
    const BWindowPicture picture(window);
    window->Unlock();
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 10);
    // The mask drops the top byte, so colour is compared without alpha.
    EXPECT_EQ(picture.PixelAt(5, 5) & 0xffffff, 0xff0000u);
    EXPECT_EQ(picture.PixelAt(15, 5) & 0xffffff, 0xffffffu);
    // Column 20 is one past the last of 20 columns and reads as 0 instead of failing.
    EXPECT_EQ(picture.PixelAt(20, 0), 0u);
    EXPECT_EQ(picture.Png().substr(0, 4), "\x89PNG");
    test::QuitWindow(window);
}

} // namespace
