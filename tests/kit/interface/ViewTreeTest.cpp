// The view tree without a window: ownership, order, lookup, geometry and
// resizing modes.
#include <View.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its destructions in a shared tally.
class CountedView : public BView {
public:
    // The tally is borrowed and must outlive the view, since the destructor writes to it.
    CountedView(BRect frame, const char* name, int32* deaths, uint32 mode = B_FOLLOW_NONE,
                uint32 flags = 0)
        : BView(frame, name, mode, flags), fDeaths(deaths)
    {
    }
    ~CountedView() override { (*fDeaths)++; }

private:
    int32* fDeaths;
};

// Records the arguments of both hooks in call order. The flags are left to the caller, so that
// views with and without B_FRAME_EVENTS can be compared.
class ResizeWatcher : public BView {
public:
    ResizeWatcher(BRect frame, uint32 mode, uint32 flags) : BView(frame, "w", mode, flags) {}
    void FrameResized(float width, float height) override { sizes.emplace_back(width, height); }
    void FrameMoved(BPoint where) override { moves.push_back(where); }
    std::vector<std::pair<float, float>> sizes;
    std::vector<BPoint> moves;
};

} // namespace

// Covers both ways a child can die: along with its parent, and on its own before the parent does.
TEST(ViewTree, ADeletedViewDeletesEachChildOnce)
{
    int32 deaths = 0;
    auto* root = new CountedView(BRect(0, 0, 100, 100), "root", &deaths);
    auto* middle = new CountedView(BRect(0, 0, 50, 50), "middle", &deaths);
    root->AddChild(middle);
    middle->AddChild(new CountedView(BRect(0, 0, 5, 5), "leaf", &deaths));
    root->AddChild(new CountedView(BRect(0, 0, 5, 5), "second", &deaths));
    delete root;
    // Root, middle, leaf and second. The leaf shows that deletion goes down more than one level.
    EXPECT_EQ(deaths, 4);

    // A child deleted on its own leaves its parent's list.
    deaths = 0;
    // On the stack, so it dies at the end of the test, after the tally was checked and before
    // `deaths` itself goes away.
    CountedView parent(BRect(0, 0, 10, 10), "parent", &deaths);
    auto* child = new CountedView(BRect(0, 0, 5, 5), "child", &deaths);
    parent.AddChild(child);
    // The child has to take itself out of the parent's list here, or the parent's destructor would
    // delete it a second time.
    delete child;
    EXPECT_EQ(parent.CountChildren(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(ViewTree, OrderLookupAndSiblings)
{
    BView root(BRect(0, 0, 100, 100), "root", B_FOLLOW_NONE, 0);
    auto* a = new BView(BRect(0, 0, 5, 5), "a", B_FOLLOW_NONE, 0);
    auto* b = new BView(BRect(0, 0, 5, 5), "b", B_FOLLOW_NONE, 0);
    auto* c = new BView(BRect(0, 0, 5, 5), "c", B_FOLLOW_NONE, 0);
    // Goes under b, not root, so finding it from root takes a search below the direct children.
    auto* deep = new BView(BRect(0, 0, 1, 1), "deep", B_FOLLOW_NONE, 0);
    root.AddChild(a);
    root.AddChild(c);
    root.AddChild(b, c); // before c
    b->AddChild(deep);
    ASSERT_EQ(root.CountChildren(), 3);
    EXPECT_EQ(root.ChildAt(0), a);
    EXPECT_EQ(root.ChildAt(1), b);
    EXPECT_EQ(root.ChildAt(2), c);
    EXPECT_EQ(root.ChildAt(3), nullptr);
    // An index outside the list gives null at either end.
    EXPECT_EQ(root.ChildAt(-1), nullptr);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(c->NextSibling(), nullptr);
    EXPECT_EQ(b->PreviousSibling(), a);
    EXPECT_EQ(deep->Parent(), b);
    EXPECT_EQ(root.FindView("deep"), deep);
    // The search includes the view it starts from.
    EXPECT_EQ(root.FindView("root"), &root);
    EXPECT_EQ(root.FindView("none"), nullptr);
    EXPECT_EQ(root.FindView(nullptr), nullptr);
    EXPECT_EQ(a->Window(), nullptr);

    // A view with a parent cannot be added again; removal hands it back.
    testing::internal::CaptureStderr();
    // a still belongs to root, so this call must be refused with a message on stderr. The null
    // child that follows is in the same capture, and the check needs output from only one of them.
    c->AddChild(a);
    root.AddChild(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // The refused call left a where it was.
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_TRUE(root.RemoveChild(b));
    EXPECT_FALSE(root.RemoveChild(b));
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(root.CountChildren(), 2);
    // After its removal b is no longer root's to delete. Deleting it takes deep along, while a and
    // c go with root.
    delete b;
}

// A child's coordinates start at its own left top corner, so converting to the parent adds the
// frame's origin and converting back subtracts it.
TEST(ViewTree, CoordinatesConvertThroughParents)
{
    BView root(BRect(0, 0, 100, 100), "root", B_FOLLOW_NONE, 0);
    auto* child = new BView(BRect(10, 20, 50, 60), "child", B_FOLLOW_NONE, 0);
    root.AddChild(child);
    // Width and height are differences between edges: 50 - 10 and 60 - 20.
    EXPECT_EQ(child->Bounds(), BRect(0, 0, 40, 40));
    EXPECT_EQ(child->Frame(), BRect(10, 20, 50, 60));
    EXPECT_EQ(child->ConvertToParent(BPoint(1, 2)), BPoint(11, 22));
    EXPECT_EQ(child->ConvertFromParent(BPoint(11, 22)), BPoint(1, 2));
    EXPECT_EQ(child->ConvertToParent(BRect(0, 0, 1, 1)), BRect(10, 20, 11, 21));
    child->MoveBy(1, 1);
    child->ResizeBy(-10, 5);
    // The move shifts all four edges, to (11, 21, 51, 61); the resize then changes only the right
    // and bottom ones, to 41 and 66.
    EXPECT_EQ(child->Frame(), BRect(11, 21, 41, 66));
    child->MoveTo(0, 0);
    child->ResizeTo(5, 6);
    EXPECT_EQ(child->Frame(), BRect(0, 0, 5, 6));
}

// Each case resizes one parent holding three children with equal frames, whose modes were given at
// construction, set after adding, or cleared again. It shows that the mode in force at the time of
// the resize decides.
TEST(ViewTree, ChildrenFollowTheirResizingModes)
{
    struct Case {
        uint32 mode;
        BRect after; // the child (10, 10, 20, 20) once its parent grew by (20, 10)
    };
    // Following the right and bottom shifts the child by the full (20, 10), following opposite
    // sides stretches it by that much, and centring shifts it by half, (10, 5).
    const std::vector<Case> cases = {
        {B_FOLLOW_NONE, BRect(10, 10, 20, 20)},
        {B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 20, 20)},
        {B_FOLLOW_ALL_SIDES, BRect(10, 10, 40, 30)},
        {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(30, 20, 40, 30)},
        {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 40, 20)},
        {B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 20, 30)},
        {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(20, 15, 30, 25)},
    };
    // The cases compare frames only and would pass with other mode values, so the numbers
    // themselves are pinned here.
    EXPECT_EQ(B_FOLLOW_ALL_SIDES, 0x1234u);
    EXPECT_EQ(B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x1212u);
    for (const Case& c : cases) {
        BView parent(BRect(0, 0, 100, 50), "parent", B_FOLLOW_NONE, 0);
        auto* child = new BView(BRect(10, 10, 20, 20), "child", c.mode, 0);
        parent.AddChild(child);
        // A mode given once the child has its parent counts the same.
        auto* later = new BView(BRect(10, 10, 20, 20), "later", B_FOLLOW_NONE, 0);
        parent.AddChild(later);
        later->SetResizingMode(c.mode);
        auto* undone = new BView(BRect(10, 10, 20, 20), "undone", c.mode, 0);
        parent.AddChild(undone);
        undone->SetResizingMode(B_FOLLOW_NONE);
        // The one resize comes after all the mode changes, so the three children see the same
        // growth.
        parent.ResizeBy(20, 10);
        EXPECT_EQ(child->Frame(), c.after) << std::hex << c.mode;
        EXPECT_EQ(later->Frame(), c.after) << std::hex << c.mode;
        EXPECT_EQ(undone->Frame(), BRect(10, 10, 20, 20)) << std::hex << c.mode;
    }
}

// Both watchers follow all sides and are resized alike; only the flag differs. The hooks have run
// by the time the resize or move returns, so nothing has to be waited for.
TEST(ViewTree, FrameEventsReachOnlyViewsThatAskForThem)
{
    BView parent(BRect(0, 0, 100, 50), "parent", B_FOLLOW_NONE, 0);
    auto* asking = new ResizeWatcher(BRect(0, 0, 10, 10), B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
    auto* silent = new ResizeWatcher(BRect(0, 0, 10, 10), B_FOLLOW_ALL_SIDES, 0);
    parent.AddChild(asking);
    parent.AddChild(silent);
    // Grows the children from 10 by 10 to 15 by 16 with their origin unchanged, so this reports a
    // size and no move.
    parent.ResizeBy(5, 6);
    // Moves without resizing, which is why one size and one move are expected in total.
    asking->MoveBy(1, 0);
    ASSERT_EQ(asking->sizes.size(), 1u);
    EXPECT_EQ(asking->sizes[0], std::make_pair(15.0f, 16.0f));
    ASSERT_EQ(asking->moves.size(), 1u);
    EXPECT_EQ(asking->moves[0], BPoint(1, 0));
    EXPECT_TRUE(silent->sizes.empty());
    EXPECT_TRUE(silent->moves.empty());
}

TEST(ViewTree, DefaultColours)
{
    BView view(BRect(0, 0, 1, 1), "v", B_FOLLOW_NONE, 0);
    EXPECT_EQ(view.ViewColor(), (rgb_color{255, 255, 255, 255}));
    EXPECT_EQ(view.HighColor(), (rgb_color{0, 0, 0, 255}));
    EXPECT_EQ(view.LowColor(), (rgb_color{255, 255, 255, 255}));
    // The transparent colour must read back unchanged, not replaced by the default or by a
    // parent's colour.
    view.SetViewColor(B_TRANSPARENT_COLOR);
    EXPECT_EQ(view.ViewColor(), B_TRANSPARENT_COLOR);
}
