#include "ColumnLayout.h"
#include "GraphView.h"
#include "MessageCodes.h"
#include "PrivateState.h"
#include "RefusedNames.h"
#include "ZentrelWin.h"

#include <AppDefs.h>
#include <Box.h>
#include <Message.h>
#include <Point.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

// A window placed at (518.4, 76.7) carries float rounding into every frame
// derived from its own: compare to a thousandth of a unit.
void ExpectNear(BRect actual, BRect expected)
{
    EXPECT_NEAR(actual.left, expected.left, 1e-3);
    EXPECT_NEAR(actual.top, expected.top, 1e-3);
    EXPECT_NEAR(actual.right, expected.right, 1e-3);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-3);
}

bool ContainsNear(BRect outer, BRect inner)
{
    return outer.InsetByCopy(-1e-3f, -1e-3f).Contains(inner);
}

// Sets the probes a window holds at most, for one test.
struct ProbeCap {
    explicit ProbeCap(int32 cap) { GraphView::MaxProbes = cap; }
    ~ProbeCap() { GraphView::MaxProbes = kept; }
    const int32 kept = GraphView::MaxProbes;
};

// Windows built the way the application builds them, on a 1024 x 768 screen.
class StatWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ZentrelWin::WinPos = BPoint(0, 0);
        Probe::creation_number = 0;
    }
    void TearDown() override
    {
        for (ZentrelWin* window : windows) {
            window->Lock();
            window->Quit();
        }
    }

    ZentrelWin* NewWindow(const char* title = "w")
    {
        windows.push_back(new ZentrelWin(BRect(100, 100, 400, 300), title));
        return windows.back();
    }
    // A window sent one message of `rows` fields, f0 = 0, f1 = 1, ...
    ZentrelWin* NewWindowWithRows(int32 rows)
    {
        ZentrelWin* window = NewWindow();
        BMessage message = Samples({});
        for (int32 i = 0; i < rows; i++)
            message.AddFloat(("f" + std::to_string(i)).c_str(), float(i));
        Send(window, message);
        return window;
    }

    static void Send(ZentrelWin* window, BMessage message) { window->MessageReceived(&message); }
    static BMessage
    Samples(std::initializer_list<std::pair<const char*, std::vector<float>>> fields)
    {
        BMessage message(STAT_MSG);
        message.AddString("id", "w");
        for (const auto& [name, values] : fields)
            for (float value : values)
                message.AddFloat(name, value);
        return message;
    }

    static GraphView* Graph(ZentrelWin* window)
    {
        return dynamic_cast<GraphView*>(window->FindView("graph_view"));
    }
    static Probe* ProbeAt(ZentrelWin* window, int32 index)
    {
        return dynamic_cast<Probe*>(Graph(window)->ChildAt(index));
    }

    std::vector<ZentrelWin*> windows;
};

TEST_F(StatWindow, ViewTreeGeometry)
{
    ZentrelWin* window = NewWindow();
    BView* box = window->FindView("theBox");
    auto* stat = dynamic_cast<StatView*>(window->FindView("theView"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(stat, nullptr);
    EXPECT_NE(dynamic_cast<BBox*>(box), nullptr);
    ExpectNear(box->Frame(), BRect(0, 0, 301, 201));
    ExpectNear(stat->Frame(), BRect(3, 3, 298, 198));
    EXPECT_EQ(stat->Parent(), box);
    EXPECT_EQ(stat->ViewColor(), box->ViewColor());
    ExpectNear(Graph(window)->Frame(), BRect(2, 100.5, 293, 198));
    EXPECT_EQ(Graph(window)->ViewColor(), box->ViewColor());
    StatViewInspector in(*stat);
    ExpectNear(in.BitmapFrame(), BRect(0, 0, 292, 93.5));
    ExpectNear(in.Bitmap()->Bounds(), BRect(0, 0, 292, 93.5));
    EXPECT_EQ(in.Bitmap()->ColorSpace(), B_CMAP8);
    EXPECT_STREQ(in.BitmapView()->Name(), "bitmap_graph_view");
    EXPECT_EQ(Probe::ProbeFrame, BRect(0, 0, 291, 20));
    EXPECT_STREQ(window->Title(), "w");
    EXPECT_TRUE(window->IsHidden());
}

TEST_F(StatWindow, WindowsStackInColumnsOnTheScreen)
{
    // Three windows fit above the screen's bottom; the next column starts
    // one width plus 10 to the left.
    const BPoint expected[] = {
        {518.4f, 76.7f}, {518.4f, 286.7f}, {518.4f, 496.7f}, {208.4f, 76.7f}, {208.4f, 286.7f}};
    for (const BPoint& where : expected) {
        ZentrelWin* window = NewWindow();
        EXPECT_FLOAT_EQ(window->Frame().left, where.x);
        EXPECT_NEAR(window->Frame().top, where.y, 1e-3);
        EXPECT_FLOAT_EQ(window->Frame().Width(), 300);
        EXPECT_FLOAT_EQ(window->Frame().Height(), 200);
    }
}

TEST_F(StatWindow, PulseRateIsClampedTruncatedAndRemoved)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, bigtime_t> cases[] = {
        {49999.0f, 50000},   {50000.0f, 50000}, {1000000.0f, 1000000}, {1000001.0f, 1000000},
        {123456.7f, 123456}, {-5.0f, 50000},    {1e30f, 1000000},      {nan, 500000},
    };
    for (auto [rate, expected] : cases) {
        ZentrelWin* window = NewWindow();
        BMessage message = Samples({{"pulse_rate", {rate, 7.0f}}});
        window->MessageReceived(&message);
        EXPECT_EQ(window->PulseRate(), expected) << rate;
        // The first value is gone; the second makes a probe of that name.
        float left;
        EXPECT_EQ(message.FindFloat("pulse_rate", 0, &left), B_OK);
        EXPECT_EQ(left, 7.0f);
        EXPECT_EQ(message.FindFloat("pulse_rate", 1, &left), B_BAD_INDEX);
        ASSERT_NE(ProbeAt(window, 0), nullptr);
        EXPECT_STREQ(ProbeAt(window, 0)->Name(), "pulse_rate");
        EXPECT_EQ(ProbeInspector(*ProbeAt(window, 0)).Count(), 1);
    }
}

TEST_F(StatWindow, LonePulseRateMakesNoProbe)
{
    ZentrelWin* window = NewWindow();
    Send(window, Samples({{"pulse_rate", {60000.0f}}}));
    EXPECT_EQ(window->PulseRate(), 60000);
    EXPECT_EQ(Graph(window)->CountChildren(), 0);
    EXPECT_FLOAT_EQ(window->Frame().Height(), 200);
}

TEST_F(StatWindow, PositionMovesOneWindowAndLeavesTheColumn)
{
    ZentrelWin* first = NewWindow();
    const BPoint column = ZentrelWin::WinPos;
    BMessage message = Samples({});
    message.AddPoint("window_position", BPoint(10, 20));
    Send(first, message);
    EXPECT_EQ(first->Frame().LeftTop(), BPoint(10, 20));
    EXPECT_EQ(ZentrelWin::WinPos, column);
    // The moved window's place is free again for the next one.
    ZentrelWin* second = NewWindow();
    EXPECT_FLOAT_EQ(second->Frame().left, 518.4f);
    EXPECT_NEAR(second->Frame().top, 76.7, 1e-3);
    EXPECT_FALSE(ZentrelWin::Column().Holds(first));
}

// Positions that are not numbers are ignored and those too far away are
// brought within reach: the window keeps its size and a later position
// still moves it.
TEST_F(StatWindow, UnreachablePositionsLeaveTheWindowMovable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BPoint cases[] = {{nan, 5},     {5, nan},        {inf, 5},
                            {-inf, -inf}, {1e30f, -1e30f}, {3e38f, 3e38f}};
    for (const BPoint& far : cases) {
        ZentrelWin* window = NewWindow();
        const BPoint before = window->Frame().LeftTop();
        BMessage message = Samples({});
        message.AddPoint("window_position", far);
        Send(window, message);
        const BRect frame = window->Frame();
        EXPECT_TRUE(std::isfinite(frame.left) && std::isfinite(frame.top)) << far.x;
        if (!std::isfinite(far.x) || !std::isfinite(far.y)) {
            EXPECT_EQ(frame.LeftTop(), before) << far.x << "," << far.y;
        }
        EXPECT_FLOAT_EQ(frame.Width(), 300) << far.x;
        EXPECT_FLOAT_EQ(frame.Height(), 200) << far.x;

        BMessage back = Samples({});
        back.AddPoint("window_position", BPoint(40, 50));
        Send(window, back);
        ExpectNear(window->Frame(), BRect(40, 50, 340, 250));
    }
}

TEST_F(StatWindow, FloatFieldsBecomeProbesInMessageOrder)
{
    ZentrelWin* window = NewWindow();
    Send(window, Samples({{"alpha", {1, 2}}, {"beta", {3}}}));
    ASSERT_EQ(Graph(window)->CountChildren(), 2);
    Probe* alpha = ProbeAt(window, 0);
    Probe* beta = ProbeAt(window, 1);
    EXPECT_STREQ(alpha->Name(), "alpha");
    EXPECT_STREQ(beta->Name(), "beta");
    EXPECT_EQ(ProbeInspector(*alpha).Count(), 2);
    EXPECT_EQ(ProbeInspector(*beta).Count(), 1);
    EXPECT_FLOAT_EQ(window->Frame().Height(), 153.5f);
    EXPECT_FLOAT_EQ(window->Frame().Width(), 300);

    Send(window, Samples({{"alpha", {1, 2}}, {"beta", {3}}}));
    EXPECT_EQ(Graph(window)->CountChildren(), 2);
    EXPECT_EQ(ProbeInspector(*alpha).Count(), 4);
    EXPECT_EQ(ProbeInspector(*alpha).Value(2), 1);
    EXPECT_EQ(ProbeInspector(*beta).Count(), 2);
    EXPECT_FLOAT_EQ(window->Frame().Height(), 153.5f);
}

TEST_F(StatWindow, FieldNamesAreCaseSensitiveAndOtherTypesIgnored)
{
    ZentrelWin* window = NewWindow();
    BMessage message = Samples({{"Load", {1}}, {"load", {2}}});
    message.AddInt32("count", 5);
    message.AddDouble("ratio", 0.5);
    Send(window, message);
    ASSERT_EQ(Graph(window)->CountChildren(), 2);
    EXPECT_STREQ(ProbeAt(window, 0)->Name(), "Load");
    EXPECT_STREQ(ProbeAt(window, 1)->Name(), "load");
}

TEST_F(StatWindow, HeightFollowsTheRowsAndEveryRowStaysInside)
{
    ZentrelWin* window = NewWindow();
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int32 n = 1; n <= 6; n++) {
        Send(window, Samples({{names[n - 1], {1}}}));
        EXPECT_NEAR(window->Frame().Height(), 107.5 + 23 * n, 1e-3) << n;
        Probe* row = ProbeAt(window, n - 1);
        ExpectNear(row->Frame(), BRect(0, 23 * (n - 1), 291, 23 * (n - 1) + 20));
        // Visible: inside the probe set and inside the window.
        EXPECT_TRUE(ContainsNear(Graph(window)->Bounds(), row->Frame())) << n;
        BRect inWindow = row->ConvertToScreen(row->Bounds());
        EXPECT_TRUE(ContainsNear(window->Frame(), inWindow)) << n;
    }
}

// The probes of one message are all added before the window grows, once.
TEST_F(StatWindow, ManyNewFieldsGrowTheWindowOnce)
{
    class CountingWin : public ZentrelWin {
    public:
        CountingWin() : ZentrelWin(BRect(100, 100, 400, 300), "w") {}
        void FrameResized(float, float) override { resizes++; }
        int32 resizes = 0;
    };
    auto* window = new CountingWin();
    windows.push_back(window);
    BMessage message = Samples({{"old", {1}}});
    Send(window, message);
    window->resizes = 0;
    const int32 kFields = 20;
    for (int32 i = 0; i < kFields; i++)
        message.AddFloat(("f" + std::to_string(i)).c_str(), float(i));
    Send(window, message);
    EXPECT_EQ(window->resizes, 1);
    EXPECT_EQ(Graph(window)->CountChildren(), kFields + 1);
    EXPECT_NEAR(window->Frame().Height(), 107.5 + 23 * (kFields + 1), 1e-3);
    EXPECT_TRUE(ContainsNear(Graph(window)->Bounds(), ProbeAt(window, kFields)->Frame()));
    EXPECT_EQ(ProbeInspector(*ProbeAt(window, 0)).Count(), 2);
}

// The text of a "+N more" label, or "" when it is out of sight.
std::string More(ZentrelWin* window, const char* name)
{
    auto* label = dynamic_cast<BStringView*>(window->FindView(name));
    if (label == nullptr || !window->FindView("graph_view")->Bounds().Intersects(label->Frame()))
        return "";
    return label->Text();
}

// The rows in sight: their indexes, each inside the probe set and the window.
std::vector<int32> RowsInSight(ZentrelWin* window, GraphView* graph)
{
    std::vector<int32> rows;
    for (int32 i = 0; Probe* probe = graph->ProbeAt(i); i++) {
        if (!graph->Bounds().Intersects(probe->Frame()))
            continue;
        EXPECT_TRUE(ContainsNear(window->Frame(), probe->ConvertToScreen(probe->Bounds()))) << i;
        rows.push_back(i);
    }
    return rows;
}

std::vector<int32> Indexes(int32 first, int32 count)
{
    std::vector<int32> indexes;
    for (int32 i = 0; i < count; i++)
        indexes.push_back(first + i);
    return indexes;
}

// A window never grows past the room below its top less 20: the rows past
// it scroll with the wheel, and "+N more" says how many are hidden where.
TEST_F(StatWindow, RowsPastTheRoomBelowScrollWithTheWheel)
{
    ZentrelWin* window = NewWindowWithRows(30);
    // The screen's bottom row is 767; 24 slots of 23 fit in 670.3.
    EXPECT_NEAR(window->Frame().bottom, 767 - 20, 1e-3);
    GraphView* graph = Graph(window);
    EXPECT_EQ(RowsInSight(window, graph), Indexes(0, 23));
    EXPECT_EQ(More(window, "MoreAbove"), "");
    EXPECT_EQ(More(window, "MoreBelow"), "+7 more");

    const struct {
        float wheel;
        int32 first, shown;
        const char* above;
        const char* below;
    } turns[] = {
        {3, 3, 22, "+3 more", "+5 more"},    // both labels take a slot
        {0.2f, 4, 22, "+4 more", "+4 more"}, // a small turn still moves a row
        {100, 7, 23, "+7 more", ""},         // the end: the last row in sight
        {-2, 5, 22, "+5 more", "+3 more"},   {-100, 0, 23, "", "+7 more"},
    };
    for (const auto& turn : turns) {
        BMessage wheel(B_MOUSE_WHEEL_CHANGED);
        wheel.AddFloat("be:wheel_delta_x", 0);
        wheel.AddFloat("be:wheel_delta_y", turn.wheel);
        graph->MessageReceived(&wheel);
        EXPECT_EQ(graph->FirstShownRow(), turn.first) << turn.wheel;
        EXPECT_EQ(RowsInSight(window, graph), Indexes(turn.first, turn.shown)) << turn.wheel;
        EXPECT_EQ(More(window, "MoreAbove"), turn.above) << turn.wheel;
        EXPECT_EQ(More(window, "MoreBelow"), turn.below) << turn.wheel;
    }
}

// A window with room for one row (a card over the caption strip of
// another) has no slot to spare for "+N more": the label stands under the
// row when the window has the room for it there, and inside the window.
TEST_F(StatWindow, AOneRowWindowSaysHowManyRowsItHides)
{
    ZentrelWin* window = NewWindowWithRows(10);
    GraphView* graph = Graph(window);
    const struct {
        float limit;
        const char* below;
    } cases[] = {
        {ColumnLayout::kLeastHeight, ""}, // the row alone fills it
        {147.5f, "+9 more"},              // the least room for the label
        {149, "+9 more"},
        {153.5f, "+9 more"}, // two slots: the label takes the second
    };
    for (const auto& room : cases) {
        graph->SetHeightLimit(room.limit);
        EXPECT_EQ(RowsInSight(window, graph), Indexes(0, 1)) << room.limit;
        EXPECT_EQ(More(window, "MoreBelow"), room.below) << room.limit;
        if (*room.below != '\0') {
            const BView* label = window->FindView("MoreBelow");
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(ContainsNear(window->Frame(), label->ConvertToScreen(label->Bounds())))
                << room.limit;
        }
    }
}

// Thousands of rows: the window stays as tall as the room below its top.
TEST_F(StatWindow, ThousandsOfRowsKeepTheWindowOnTheScreen)
{
    ProbeCap cap(100000);
    ZentrelWin* window = NewWindowWithRows(2000);
    int32 probes = 0;
    while (Graph(window)->ProbeAt(probes) != nullptr)
        probes++;
    EXPECT_EQ(probes, 2000);
    EXPECT_NEAR(window->Frame().bottom, 767 - 20, 1e-3);
    EXPECT_EQ(More(window, "MoreBelow"), "+1977 more");
}

// Past its cap a window keeps no new name: one last row counts them, and
// the window grows once to hold it.
TEST_F(StatWindow, NamesBeyondTheProbeCapAreCountedInALastRow)
{
    ProbeCap cap(3);
    ZentrelWin* window = NewWindow();
    Send(window, Samples({{"a", {1}}, {"b", {2}}, {"c", {3}}, {"d", {4}}, {"e", {5, 6}}}));
    Send(window, Samples({{"f", {7}}, {"a", {8}}, {"d", {9}}}));
    GraphView* graph = Graph(window);
    ASSERT_EQ(graph->CountChildren(), 4);
    EXPECT_EQ(ProbeInspector(*ProbeAt(window, 0)).Count(), 2);
    EXPECT_EQ(ProbeAt(window, 3), nullptr);
    auto* row = dynamic_cast<BStringView*>(window->FindView("refused_names"));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Text(), "+3 names refused");
    ExpectNear(row->Frame(), BRect(0, 69, 291, 89));
    EXPECT_TRUE(ContainsNear(graph->Bounds(), row->Frame()));
    EXPECT_NEAR(window->Frame().Height(), 107.5 + 23 * 4, 1e-3);
}

TEST(RefusedNames, CountsWithThousandsApartAndStopsAtTenThousand)
{
    const std::pair<size_t, const char*> cases[] = {
        {1, "+1 name refused"},
        {2, "+2 names refused"},
        {999, "+999 names refused"},
        {1000, "+1 000 names refused"},
        {2345, "+2 345 names refused"},
        {9999, "+9 999 names refused"},
        {10000, "+10 000+ names refused"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(RefusedNames::Text(count), text);
}

// Two windows whose probe creations interleave each keep their own rows.
TEST_F(StatWindow, InterleavedWindowsKeepTheirOwnRows)
{
    ZentrelWin* older = NewWindow("older");
    ZentrelWin* newer = NewWindow("newer");
    Send(older, Samples({{"a", {1}}}));
    Send(newer, Samples({{"a", {1}}}));
    Send(newer, Samples({{"b", {1}}}));
    Send(older, Samples({{"b", {1}}}));
    Send(older, Samples({{"c", {1}}}));
    for (int32 k = 0; k < 3; k++)
        EXPECT_EQ(ProbeAt(older, k)->Frame().top, 23 * k) << k;
    for (int32 k = 0; k < 2; k++)
        EXPECT_EQ(ProbeAt(newer, k)->Frame().top, 23 * k) << k;
    EXPECT_FLOAT_EQ(older->Frame().Height(), 107.5f + 23 * 3);
    EXPECT_FLOAT_EQ(newer->Frame().Height(), 107.5f + 23 * 2);
}

TEST_F(StatWindow, OtherMessagesLeaveTheProbesAlone)
{
    ZentrelWin* window = NewWindow();
    BMessage other('xyzw');
    other.AddFloat("a", 1);
    Send(window, other);
    EXPECT_EQ(Graph(window)->CountChildren(), 0);
    EXPECT_FALSE(window->IsLocked());
}

} // namespace
