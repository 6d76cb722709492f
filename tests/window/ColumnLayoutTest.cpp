// The column of statistics windows: placements on the screen sizes people
// use, growth, closing and windows that leave the column.
#include "ColumnLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace {

const float kWidth = 300;
const float kBuiltHeight = 200;

// A window's height once it holds `rows` probe rows.
float RowsHeight(int rows)
{
    return 107.5f + 23.0f * rows;
}

// Windows as the viewer makes them: placed at the construction size, then
// grown to their rows; every move the column asks for is applied.
class Column {
public:
    Column(float screenWidth, float screenHeight)
        : screen(0, 0, screenWidth - 1, screenHeight - 1),
          layout([this](const void* key, BPoint where, bool raise) {
              frames[Key(key)].OffsetTo(where);
              const auto at = std::find(stack.begin(), stack.end(), Key(key));
              if (raise && at != stack.end())
                  std::rotate(at, at + 1, stack.end());
          })
    {
        layout.Restart(screen, kWidth, kBuiltHeight);
    }

    int Open(int rows)
    {
        const int key = next++;
        const BPoint where = layout.Place(Pointer(key), kBuiltHeight);
        frames[key] = BRect(where.x, where.y, where.x + kWidth, where.y + kBuiltHeight);
        stack.push_back(key);
        Grow(key, rows);
        return key;
    }
    // As the window does: it tells the column the height its rows want,
    // and takes no more than its height limit wherever it is.
    void Grow(int key, int rows)
    {
        wanted[key] = RowsHeight(rows);
        layout.Resize(Pointer(key), wanted[key]);
        for (auto& [other, frame] : frames) {
            const float limit = layout.HeightLimit(Pointer(other), frame.top);
            frame.bottom = frame.top + std::min(wanted[other], limit);
        }
    }
    void Close(int key)
    {
        layout.Leave(Pointer(key));
        frames.erase(key);
        wanted.erase(key);
        stack.erase(std::find(stack.begin(), stack.end(), key));
    }

    // Every pair of windows apart, every left-top corner on the screen.
    void ExpectTidy(const std::string& what) const
    {
        for (const auto& [key, frame] : frames) {
            EXPECT_TRUE(screen.Contains(frame.LeftTop())) << what << ": window " << key;
            for (const auto& [other, otherFrame] : frames) {
                if (other > key) {
                    EXPECT_FALSE(frame.Intersects(otherFrame))
                        << what << ": windows " << key << " and " << other;
                }
            }
        }
    }

    BRect screen;
    std::map<int, BRect> frames;
    std::map<int, float> wanted;
    std::vector<int> stack; // bottom to top
    ColumnLayout layout;

private:
    static const void* Pointer(int key) { return reinterpret_cast<const void*>(intptr_t(key)); }
    static int Key(const void* key) { return int(reinterpret_cast<intptr_t>(key)); }
    int next = 1;
};

// Where windows went before the column knew about heights: one x, tops
// 210 apart from a tenth of the screen's height, each step added in float.
BPoint OldPlace(float screenWidth, float screenHeight, int index)
{
    BPoint where((screenWidth - 1) * 8 / 10 - kWidth, (screenHeight - 1) / 10);
    for (int i = 0; i < index; i++)
        where.y = (kBuiltHeight + 10) + where.y;
    return where;
}

// Frames carry the float rounding of a move: compare to a thousandth.
void ExpectAt(BRect frame, BPoint where, const std::string& what = "")
{
    EXPECT_NEAR(frame.left, where.x, 1e-3) << what;
    EXPECT_NEAR(frame.top, where.y, 1e-3) << what;
}

struct Placement {
    const char* name;
    float width;
    float height;
    std::vector<int> rows;
};

TEST(ColumnLayout, WindowsOfAnyHeightNeverOverlapAndStayReachable)
{
    const Placement table[] = {
        {"small windows, 1024x768", 1024, 768, {1, 4, 1, 4, 1, 4}},
        {"small windows, 1280x1024", 1280, 1024, {4, 4, 4, 4, 1, 1, 1, 1}},
        {"the demo, 1280x1024", 1280, 1024, {3, 3, 16, 2, 2}},
        {"the demo with 12 cpus, 1024x768", 1024, 768, {3, 3, 13, 2, 2}},
        {"mixed, 1024x768", 1024, 768, {5, 1, 16}},
        {"mixed, 1280x1024", 1280, 1024, {5, 16, 1, 40, 4}},
        {"taller than the screen, 1024x768", 1024, 768, {40, 40}},
    };
    for (const Placement& p : table) {
        Column column(p.width, p.height);
        for (int rows : p.rows)
            column.Open(rows);
        column.ExpectTidy(p.name);
    }
}

TEST(ColumnLayout, SmallWindowsGoWhereTheyAlwaysWent)
{
    for (auto [width, height, fit] :
         {std::tuple{1024.f, 768.f, 3}, std::tuple{1280.f, 1024.f, 4}}) {
        Column column(width, height);
        for (int i = 0; i < fit; i++) {
            const int key = column.Open(i % 2 == 0 ? 1 : 4);
            ExpectAt(column.frames[key], OldPlace(width, height, i), std::to_string(i));
        }
        // The next one would pass the bottom: a new column to the left.
        const int next = column.Open(1);
        const BPoint first = OldPlace(width, height, 0);
        ExpectAt(column.frames[next], BPoint(first.x - kWidth - 10, first.y));
    }
}

TEST(ColumnLayout, TallWindowsTakeWholeSteps)
{
    Column column(1280, 1024);
    const int first = column.Open(5); // 222.5 high: two steps
    const int second = column.Open(1);
    ExpectAt(column.frames[second], OldPlace(1280, 1024, 2));
    const int tall = column.Open(16); // 475.5 high: three steps, no room below
    ExpectAt(column.frames[tall],
             BPoint(OldPlace(1280, 1024, 0).x - kWidth - 10, OldPlace(1280, 1024, 0).y));
    column.ExpectTidy("tall");
    ExpectAt(column.frames[first], OldPlace(1280, 1024, 0));
}

TEST(ColumnLayout, GrowthPushesTheWindowsBelowByWholeSteps)
{
    Column column(1280, 1024);
    const int top = column.Open(1);
    const int middle = column.Open(1);
    const int bottom = column.Open(1);
    column.Grow(top, 5); // now two steps
    ExpectAt(column.frames[top], OldPlace(1280, 1024, 0));
    ExpectAt(column.frames[middle], OldPlace(1280, 1024, 2));
    ExpectAt(column.frames[bottom], OldPlace(1280, 1024, 3));
    column.ExpectTidy("after one growth");

    // Pushed past the bottom, a window moves to the next free place.
    column.Grow(top, 16);
    column.ExpectTidy("after a second growth");
    ExpectAt(column.frames[middle], OldPlace(1280, 1024, 3));
    EXPECT_EQ(column.frames[bottom].left, OldPlace(1280, 1024, 0).x - kWidth - 10);
}

TEST(ColumnLayout, ClosedPlacesAreTakenAgainFromTheTop)
{
    Column column(1024, 768);
    const int first = column.Open(1);
    const int second = column.Open(1);
    column.Open(1);
    const BPoint place = column.frames[second].LeftTop();
    column.Close(second);
    EXPECT_NEAR(column.layout.NextPlace().y, place.y, 1e-3);
    ExpectAt(column.frames[column.Open(2)], place);
    column.Close(first);
    ExpectAt(column.frames[column.Open(1)], OldPlace(1024, 768, 0));
}

TEST(ColumnLayout, WindowsThatLeftAreNeverPushed)
{
    Column column(1280, 1024);
    const int top = column.Open(1);
    const int moved = column.Open(1);
    column.layout.Leave(reinterpret_cast<const void*>(intptr_t(moved)));
    const BRect kept = column.frames[moved];
    column.Grow(top, 16);
    EXPECT_EQ(column.frames[moved], kept);
    EXPECT_FALSE(column.layout.Holds(reinterpret_cast<const void*>(intptr_t(moved))));
}

// Whether a newer window covers part of an older one's caption strip (or,
// with `start`, of the strip's first 24 px, where the caption begins).
bool CoversCaption(BRect newer, BRect older, bool start = false)
{
    BRect strip = older;
    strip.bottom = strip.top + ColumnLayout::kCaptionStrip - 1;
    if (start)
        strip.right = strip.left + ColumnLayout::kCaptionStrip - 1;
    return newer.Intersects(strip);
}

// Once the columns are full, windows stack as cards: each new one on top,
// covering no caption strip (past the room for that, no caption's start),
// and every window on the screen, no taller than the room below its top
// less 20.
TEST(ColumnLayout, FullColumnsStackCardsThatCoverNoCaption)
{
    const struct {
        float width, height;
        int windows;
        std::vector<int> rows; // taken in turn
        int whole;             // how many windows keep their whole caption strip clear
    } cases[] = {
        {1024, 768, 40, {1}, 26},
        {1024, 768, 16, {1, 4, 16}, 16},
        {1024, 768, 40, {64}, 40},
        {1280, 1024, 40, {1, 2}, 40},
        {1280, 1024, 40, {4, 64}, 40},
        {1280, 1024, 25, {1, 17, 6, 64, 3}, 25}, // the demo, vmstat, iostat, node, statsd
    };
    for (const auto& c : cases) {
        Column column(c.width, c.height);
        std::vector<int> keys;
        for (int i = 0; i < c.windows; i++)
            keys.push_back(column.Open(c.rows[size_t(i) % c.rows.size()]));
        const std::string what = std::to_string(int(c.width)) + "x" +
                                 std::to_string(int(c.height)) + ", " + std::to_string(c.windows) +
                                 " windows";
        for (size_t i = 0; i < keys.size(); i++) {
            const BRect frame = column.frames[keys[i]];
            EXPECT_TRUE(column.screen.Contains(frame.LeftTop())) << what << ": " << i;
            EXPECT_LE(frame.bottom, column.screen.bottom - 20 + 1e-3) << what << ": " << i;
            EXPECT_GE(frame.Height(), ColumnLayout::kLeastHeight - 1e-3) << what << ": " << i;
            for (size_t j = i + 1; j < keys.size(); j++) {
                EXPECT_FALSE(CoversCaption(column.frames[keys[j]], frame, j >= size_t(c.whole)))
                    << what << ": window " << j << " covers the caption of " << i;
            }
        }
    }
}

// A card lands on a window 24 px below its top, and one that lands on a
// window above another stops short of that one's caption.
TEST(ColumnLayout, ACardLandsOnAWindowBelowItsCaption)
{
    Column column(1024, 768); // two columns of three steps
    for (int i = 0; i < 6; i++)
        column.Open(1);
    const BRect first = column.frames[1];
    const BRect second = column.frames[2];
    const int card = column.Open(16);
    ExpectAt(column.frames[card], BPoint(first.left, first.top + 24));
    EXPECT_NEAR(column.frames[card].bottom, second.top - 1, 1e-3);
    const int next = column.Open(1);
    ExpectAt(column.frames[next], BPoint(first.left, first.top + 48));
    // A closed place in the grid is taken again, on top of no card's caption.
    column.Close(3);
    const int again = column.Open(1);
    ExpectAt(column.frames[again], OldPlace(1024, 768, 2));
}

// A window placed early that grows past the bottom of a full column moves
// to a card's place: it goes on top, as a new card does, so that the cards
// placed after it cover neither its caption nor all of it.
TEST(ColumnLayout, AWindowThatGrowsIntoTheCardsGoesOnTop)
{
    Column column(1024, 768); // two columns of three steps
    for (int i = 0; i < 6; i++)
        column.Open(1);
    column.Open(1); // cards on the first window
    column.Open(1);
    column.Grow(6, 16); // the last in the grid, past the screen's bottom
    EXPECT_EQ(column.stack.back(), 6);
    for (size_t i = 0; i < column.stack.size(); i++)
        for (size_t j = i + 1; j < column.stack.size(); j++)
            EXPECT_FALSE(
                CoversCaption(column.frames[column.stack[j]], column.frames[column.stack[i]]))
                << "window " << column.stack[j] << " covers the caption of " << column.stack[i];
}

} // namespace
