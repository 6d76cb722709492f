// Menus: item bookkeeping, radio marking, and a menu field driven through
// simulated clicks on the headless screen.
#include "InterfaceTestSupport.h"

#include <Looper.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <View.h>

#include "kit/private/interface/MenuView.h"
#include "kit/private/looper/ThreadId.h"

#include <gtest/gtest.h>

#include <atomic>

using test::Headless;

namespace {

// These four codes are the message constants of the items AddModes makes, and Row::MessageReceived
// accepts exactly these. A mode added to the menu must be added to that filter too, or its message
// goes to BView and the row's counter never rises.
constexpr uint32 kOff = 'm_of';
constexpr uint32 kScroll = 'm_sc';
constexpr uint32 kAll = 'm_al';
constexpr uint32 kAverage = 'm_av';

class CountedItem : public BMenuItem {
public:
    // The counter belongs to the test and is held by pointer, so it must outlive the item. Items
    // built here share the message constant 'cnt ', which lets a lookup by command match several
    // of them.
    CountedItem(const char* label, int32* deaths)
        : BMenuItem(label, new BMessage('cnt ')), fDeaths(deaths)
    {
    }
    // Counting in the destructor shows who deletes an item: the count moves when the menu deletes
    // it or when the test does.
    ~CountedItem() override { (*fDeaths)++; }

private:
    int32* fDeaths;
};

// The order fixes the indexes the click tests use: "off" 0, the separator 1, "scroll" 2, "all" 3,
// "average" 4. Moving an entry here changes what ClickEntry(popup, 3) chooses.
void AddModes(BMenu* menu)
{
    menu->AddItem(new BMenuItem("off", new BMessage(kOff)));
    menu->AddItem(new BSeparatorItem());
    menu->AddItem(new BMenuItem("scroll", new BMessage(kScroll)));
    menu->AddItem(new BMenuItem("all", new BMessage(kAll)));
    menu->AddItem(new BMenuItem("average", new BMessage(kAverage)));
}

BPopUpMenu* ModeMenu()
{
    // The two true arguments turn on radio mode and the label taken from the marked item. The
    // title "mode" is also the name by which the fixture finds the pop-up window.
    auto* menu = new BPopUpMenu("mode", true, true, B_ITEMS_IN_COLUMN);
    AddModes(menu);
    return menu;
}

// The same menu, its items made only when first needed, with "scroll" marked.
class OnDemandMenu : public BPopUpMenu {
public:
    OnDemandMenu() : BPopUpMenu("mode", true, true, B_ITEMS_IN_COLUMN) {}
    std::atomic<int32> made{0};

protected:
    // The items are added and looked up from inside the hook that makes them, so those nested
    // calls must not start it again. Counting on entry would show such a second run as made == 2.
    void MakeItems() override
    {
        made++;
        AddModes(this);
        FindItem("scroll")->SetMarked(true);
    }
};

// FindMarked returns a single item and so could not reveal a second mark. Counting over the whole
// menu can.
int32 CountMarked(const BMenu* menu)
{
    int32 marked = 0;
    for (int32 i = 0; i < menu->CountItems(); i++)
        marked += menu->ItemAt(i)->IsMarked() ? 1 : 0;
    return marked;
}

// A row like the viewer's: it holds a menu field and is the target of its
// items, set through a messenger once attached.
class Row : public BView {
public:
    // An on-demand menu is left unmade: the row gives the field its label.
    explicit Row(OnDemandMenu* onDemand = nullptr)
        : BView(BRect(0, 0, 200, 30), "row", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        // A plain row gets a menu that already has its items; the on-demand one is passed in
        // empty.
        menu = onDemand != nullptr ? onDemand : ModeMenu();
        // OpenMenu clicks at a point worked out from this frame's left 20 and top 5, so the two
        // must change together.
        field = new BMenuField(BRect(20, 5, 85, 23), "Mode", "", menu, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                               B_WILL_DRAW | B_NAVIGABLE);
        field->SetDivider(0);
        // FindItem would make an on-demand menu's items right here, before the field is opened.
        // Setting the label by hand shows the same text and leaves the menu unmade.
        if (onDemand != nullptr)
            field->MenuItem()->SetLabel("scroll");
        else
            menu->FindItem("scroll")->SetMarked(true);
        AddChild(field);
    }
    // A messenger finds its handler through the looper the handler belongs to. In the constructor
    // the row has no window yet, so the targets wait for this hook.
    void AttachedToWindow() override { menu->SetTargetForItems(BMessenger(this)); }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kOff && message->what != kScroll && message->what != kAll &&
            message->what != kAverage) {
            BView::MessageReceived(message);
            return;
        }
        // The three values are stored before the counter is raised. A test that has waited on the
        // counter can then read them and knows they belong to the message it waited for.
        received = message->what;
        thread = kit::CurrentThreadId();
        // Noted here because the answer concerns the thread that is handling the message; asking
        // later from the test's thread would say nothing about it.
        locked = Window()->IsLocked();
        messages.Raise();
    }

    BPopUpMenu* menu;
    BMenuField* field;
    std::atomic<uint32> received{0};
    std::atomic<thread_id> thread{0};
    std::atomic<bool> locked{false};
    test::Counter messages;
};

// A window with one row, shown on the headless screen.
class MenuFieldClicks : public ::testing::Test {
protected:
    // The row goes into the window before it is shown, so its items have their target before a
    // click can reach them. With onDemand still null the row builds the ordinary menu.
    void SetUp() override
    {
        window = new BWindow(BRect(100, 100, 300, 140), "menus", B_TITLED_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0);
        row = new Row(onDemand);
        window->AddChild(row);
        test::ShowAndWait(window);
    }
    void TearDown() override { test::QuitWindow(window); }

    // Clicks the field's button and waits for its pop-up.
    kit::WindowInfo OpenMenu()
    {
        // Window left 100, field left 20 and 30 more give x 150; 100 + 5 + 9 gives y 114. The
        // field covers x 120 to 185 and y 105 to 123 on the screen, so the click falls inside it.
        EXPECT_TRUE(Headless().Click(100 + 20 + 30, 100 + 5 + 9));
        std::optional<kit::WindowInfo> popup;
        // A window can be visible before its first picture is out, so the wait also asks for one
        // present. These checks are EXPECT because ASSERT cannot return from a function with a
        // result; after a timeout the caller gets the last window found, or a default one.
        EXPECT_TRUE(test::WaitUntil([&] {
            popup = Headless().FindWindow("mode");
            return popup && popup->visible && Headless().PresentCount(popup->id) > 0;
        }));
        return popup.value_or(kit::WindowInfo());
    }

    // Clicks the centre of the menu's entry at `index`.
    void ClickEntry(const kit::WindowInfo& popup, int32 index)
    {
        // Entry frames are relative to the pop-up, so its left and top are added to the centre.
        // The right edge is width - 1 because a BRect includes its last pixel: a width of 80 runs
        // from 0 to 79.
        BRect entry = kit::MenuView::EntryFrame(Entries(), index, float(popup.frame.width - 1));
        ASSERT_TRUE(Headless().Click(popup.frame.left + int32(entry.left + entry.Width() / 2),
                                     popup.frame.top + int32(entry.top + entry.Height() / 2)));
    }

    std::vector<kit::MenuEntry> Entries()
    {
        // The window's thread may change marks and items, so the menu is read under the window's
        // lock. The result is a separate list of entries, which is used after the unlock.
        window->Lock();
        std::vector<kit::MenuEntry> entries = kit::MenuView::Snapshot(row->menu);
        window->Unlock();
        return entries;
    }

    bool MenuClosed()
    {
        // Closing happens on another thread, so the window's absence is polled for. The result is
        // false if it is still there when the wait ends.
        return test::WaitUntil([] { return !Headless().FindWindow("mode"); });
    }

    BWindow* window = nullptr;
    OnDemandMenu* onDemand = nullptr; // set before SetUp for a row whose menu is made on demand
    Row* row = nullptr;
};

class OnDemandMenuClicks : public MenuFieldClicks {
protected:
    void SetUp() override
    {
        // The menu must exist before the base SetUp runs, because that is where Row is constructed
        // from onDemand.
        onDemand = new OnDemandMenu();
        MenuFieldClicks::SetUp();
    }
};

} // namespace

TEST(Menu, ItemsAreKeptInOrderAndOwned)
{
    int32 deaths = 0;
    auto* menu = new BMenu("m");
    auto* a = new CountedItem("a", &deaths);
    auto* b = new CountedItem("b", &deaths);
    auto* c = new CountedItem("c", &deaths);
    EXPECT_TRUE(menu->AddItem(a));
    EXPECT_TRUE(menu->AddItem(c));
    // Index 1 puts b between a and c although it was added last, giving a, b, c.
    EXPECT_TRUE(menu->AddItem(b, 1));
    EXPECT_FALSE(menu->AddItem(a)) << "already in a menu";
    EXPECT_FALSE(menu->AddItem(nullptr));
    // This item lives on the stack. Since the menu refuses it, the menu will not delete it later;
    // index 9 lies well past the two or three places a new item could take.
    BMenuItem stray("x", nullptr);
    EXPECT_FALSE(menu->AddItem(&stray, 9)) << "index out of range";
    EXPECT_EQ(menu->CountItems(), 3);
    EXPECT_EQ(menu->ItemAt(1), b);
    EXPECT_EQ(menu->ItemAt(3), nullptr);
    EXPECT_EQ(menu->IndexOf(c), 2);
    EXPECT_EQ(b->Menu(), menu);
    EXPECT_EQ(menu->FindItem("c"), c);
    // The three items carry 'cnt ', so the result also shows that the first match wins.
    EXPECT_EQ(menu->FindItem('cnt '), a);
    // Removing an item hands it back to the caller: its menu pointer is cleared, it is not
    // deleted, and the test must delete b itself. Removal by index returns the item instead, or
    // null when the index is out of range.
    EXPECT_TRUE(menu->RemoveItem(b));
    EXPECT_EQ(b->Menu(), nullptr);
    EXPECT_EQ(menu->IndexOf(b), -1);
    EXPECT_EQ(menu->RemoveItem(5), nullptr);
    EXPECT_EQ(deaths, 0);
    delete menu;
    EXPECT_EQ(deaths, 2) << "the menu deletes its items, not the removed one";
    delete b;
    EXPECT_EQ(deaths, 3);
}

TEST(Menu, RadioModeKeepsOneItemMarked)
{
    BPopUpMenu* menu = ModeMenu();
    EXPECT_TRUE(menu->IsRadioMode());
    EXPECT_TRUE(menu->IsLabelFromMarked());
    EXPECT_EQ(menu->FindMarked(), nullptr);
    // Nothing is marked at first, even in radio mode. Marking "scroll" and then "all" must clear
    // the first mark, leaving one.
    menu->FindItem("scroll")->SetMarked(true);
    menu->FindItem("all")->SetMarked(true);
    EXPECT_EQ(menu->FindMarked(), menu->FindItem("all"));
    EXPECT_EQ(CountMarked(menu), 1);
    // Leaving radio mode keeps the mark on "all" and stops new marks from clearing others, so
    // marking "off" brings the count to 2.
    menu->SetRadioMode(false);
    menu->FindItem("off")->SetMarked(true);
    EXPECT_EQ(CountMarked(menu), 2);
    EXPECT_TRUE(menu->ItemAt(1)->IsSeparator());
    EXPECT_FALSE(menu->ItemAt(1)->IsEnabled());
    EXPECT_EQ(menu->FindItem("all")->Message()->what, kAll);
    delete menu;
}

TEST(Menu, AFieldShowsTheMarkedLabelOrTheTitle)
{
    BPopUpMenu* menu = ModeMenu();
    BMenuField field(BRect(0, 0, 65, 18), "Mode", "", menu);
    EXPECT_EQ(field.Menu(), menu);
    // With no item marked the field falls back to the menu's title. Marking an item through the
    // menu then changes the label without any call on the field.
    EXPECT_STREQ(field.MenuItem()->Label(), "mode");
    menu->FindItem("scroll")->SetMarked(true);
    EXPECT_STREQ(field.MenuItem()->Label(), "scroll");
    field.SetDivider(0);
    EXPECT_EQ(field.Divider(), 0);
    EXPECT_STREQ(field.Label(), "");
}

// Made once, before anything counts, finds or adds items.
TEST(Menu, AMenuMakesItsItemsOnDemandOnceAndBeforeAnyAdded)
{
    OnDemandMenu menu;
    EXPECT_EQ(menu.made.load(), 0);
    // AddItem makes the five mode entries first and then appends, so "extra" lands at index 5 of
    // 6. Had it been added first, it would sit at index 0 instead of "off".
    ASSERT_TRUE(menu.AddItem(new BMenuItem("extra", nullptr)));
    EXPECT_EQ(menu.made.load(), 1);
    ASSERT_EQ(menu.CountItems(), 6);
    EXPECT_STREQ(menu.ItemAt(0)->Label(), "off");
    EXPECT_STREQ(menu.ItemAt(5)->Label(), "extra");
    EXPECT_STREQ(menu.FindMarked()->Label(), "scroll");
    EXPECT_EQ(menu.made.load(), 1);
}

TEST(Menu, InvokingWithoutAMessageOrTargetFails)
{
    BMenuItem bare("bare", nullptr);
    // A missing message has its own error code. For an item with a message but no target, the test
    // asks just that the call does not report success.
    EXPECT_EQ(bare.Invoke(), B_BAD_VALUE);
    BMenuItem untargeted("x", new BMessage('x   '));
    EXPECT_NE(untargeted.Invoke(), B_OK);
}

TEST_F(MenuFieldClicks, ChoosingAnItemMarksItRenamesTheFieldAndTellsTheTarget)
{
    kit::WindowInfo popup = OpenMenu();
    EXPECT_TRUE(popup.style.popupMenu);
    // Orders count from 0 at the bottom, so with two windows the topmost has order 1, which is
    // Windows().size() - 1.
    EXPECT_EQ(popup.order, int32(Headless().Windows().size()) - 1) << "above every window";
    ClickEntry(popup, 3); // "all"
    // The message is handled on the window's thread, so the recorded values mean something only
    // after this wait.
    ASSERT_TRUE(row->messages.WaitFor(1));
    EXPECT_EQ(row->received.load(), kAll);
    EXPECT_EQ(row->thread.load(), window->Thread());
    EXPECT_TRUE(row->locked.load());
    EXPECT_TRUE(MenuClosed());

    // Labels and marks belong to the window's thread, and the lock keeps it out while the test
    // thread reads them.
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(row->field->MenuItem()->Label(), "all");
    EXPECT_EQ(row->menu->FindMarked(), row->menu->FindItem("all"));
    EXPECT_EQ(CountMarked(row->menu), 1);
    window->Unlock();
    // The pop-up can leave the screen before the field has noted that it is closed. Each try takes
    // the lock and releases it again, so that the window's thread can get on between tries; the
    // second opening relies on the field being ready.
    EXPECT_TRUE(test::WaitUntil([&] {
        window->Lock();
        bool open = row->field->IsMenuOpen();
        window->Unlock();
        return !open;
    }));

    // Again, to another item.
    popup = OpenMenu();
    ClickEntry(popup, 0); // "off"
    // The counter keeps rising over the test, so the second choice is awaited as a total of 2.
    ASSERT_TRUE(row->messages.WaitFor(2));
    EXPECT_EQ(row->received.load(), kOff);
    EXPECT_TRUE(MenuClosed());
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(row->field->MenuItem()->Label(), "off");
    EXPECT_EQ(CountMarked(row->menu), 1);
    window->Unlock();
}

TEST_F(MenuFieldClicks, AClickOutsideOrOnASeparatorChoosesNothing)
{
    kit::WindowInfo popup = OpenMenu();
    ClickEntry(popup, 1); // the separator: the menu stays open
    // The point (5, 5) is outside the test window, which starts at (100, 100). The menu closing
    // from this click shows that the separator click did not choose anything.
    ASSERT_TRUE(Headless().Click(5, 5));
    EXPECT_TRUE(MenuClosed());
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(row->field->MenuItem()->Label(), "scroll");
    EXPECT_EQ(row->menu->FindMarked(), row->menu->FindItem("scroll"));
    window->Unlock();
    // Read after the menu has closed, so a choice made by either click has had its chance to
    // arrive.
    EXPECT_EQ(row->messages.Count(), 0);

    // The field opens again after an outside click.
    popup = OpenMenu();
    EXPECT_TRUE(popup.visible);
    ASSERT_TRUE(Headless().Click(5, 5));
    EXPECT_TRUE(MenuClosed());
}

TEST_F(MenuFieldClicks, ItemMessagesReachATargetOnAnotherLooper)
{
    class Catcher : public BLooper {
    public:
        void MessageReceived(BMessage* message) override
        {
            // As in Row, the values are stored before the counter is raised, so the waiting thread
            // sees them complete.
            what = message->what;
            thread = kit::CurrentThreadId();
            caught.Raise();
        }
        std::atomic<uint32> what{0};
        std::atomic<thread_id> thread{0};
        test::Counter caught;
    };
    auto* catcher = new Catcher();
    catcher->Run();
    ASSERT_TRUE(window->Lock());
    // This replaces the target the row set for itself when it was attached, which is why the row's
    // own counter must stay at 0 below.
    row->menu->SetTargetForItems(catcher);
    window->Unlock();

    ClickEntry(OpenMenu(), 4); // "average"
    ASSERT_TRUE(catcher->caught.WaitFor(1));
    EXPECT_EQ(catcher->what.load(), kAverage);
    EXPECT_EQ(catcher->thread.load(), catcher->Thread());
    EXPECT_EQ(row->messages.Count(), 0);
    // A looper is quit with its lock held and deletes itself in doing so. The pointer must not be
    // used or deleted after this, so the checks on it come first.
    catcher->Lock();
    catcher->Quit();
}

// Showing the field and targeting the items leave the menu unmade; opening it
// makes the items, which then reach the target given before they existed.
TEST_F(OnDemandMenuClicks, TheItemsAreMadeWhenTheFieldOpensAndKeepTheTarget)
{
    ASSERT_TRUE(window->Lock());
    // By now the row is attached and SetTargetForItems has run on the empty menu. A count of 0
    // shows that neither this nor drawing the field made the items.
    EXPECT_EQ(onDemand->made.load(), 0);
    EXPECT_STREQ(row->field->MenuItem()->Label(), "scroll");
    window->Unlock();

    const kit::WindowInfo popup = OpenMenu();
    EXPECT_EQ(onDemand->made.load(), 1);
    ClickEntry(popup, 3); // "all"
    ASSERT_TRUE(row->messages.WaitFor(1));
    EXPECT_EQ(row->received.load(), kAll);
    EXPECT_TRUE(MenuClosed());
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(row->field->MenuItem()->Label(), "all");
    EXPECT_EQ(CountMarked(row->menu), 1);
    // Choosing, marking and counting use the items made at opening; a second run of MakeItems
    // would double the entries and raise this to 2.
    EXPECT_EQ(onDemand->made.load(), 1);
    window->Unlock();
}
