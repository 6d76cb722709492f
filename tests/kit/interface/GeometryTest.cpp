/*
 * Checks the rectangle, point and polygon types with tables of cases and short runs of changes,
 * then the helpers that turn float coordinates into pixels. A rectangle's right and bottom edges
 * belong to it, so its sizes are one less than the pixels it covers, and rectangles that merely
 * touch still intersect. The integer sizes agree with the half-up rounding that the last test pins
 * down for RoundCoord, so a change to that rule has to keep both in step. The tests share no state
 * and can run in any order.
 */
#include <Point.h>
#include <Polygon.h>
#include <Rect.h>

#include "kit/private/interface/PixelBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(Rect, SizesCountPixelsMinusOne)
{
    struct Case {
        BRect rect;
        float width, height;
        int32 integerWidth, integerHeight;
        bool valid;
    };
    // The integer sizes match the distance between rounded edges, not a rounded size. From 100.5
    // to 198 the height is 97.5, but 100.5 rounds to 101, which leaves 97. From 0 to 93.5 the
    // lower edge rounds to 94.
    const std::vector<Case> cases = {
        {BRect(0, 0, 300, 200), 300, 200, 300, 200, true},
        {BRect(0, 0, 292, 93.5), 292, 93.5, 292, 94, true},
        {BRect(2, 100.5, 293, 198), 291, 97.5, 291, 97, true},
        {BRect(5, 5, 5, 5), 0, 0, 0, 0, true},
        {BRect(), -1, -1, -1, -1, false},
        {BRect(10, 0, 9, 5), -1, 5, -1, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.rect.Width(), c.width);
        EXPECT_FLOAT_EQ(c.rect.Height(), c.height);
        EXPECT_EQ(c.rect.IntegerWidth(), c.integerWidth);
        EXPECT_EQ(c.rect.IntegerHeight(), c.integerHeight);
        EXPECT_EQ(c.rect.IsValid(), c.valid);
    }
}

TEST(Rect, InPlaceOperationsAndTheirCopies)
{
    BRect r(0, 0, 300, 200);
    // Both calls return the rectangle itself, so the chain changes r and not a temporary.
    BRect& same = r.OffsetTo(0, 0).InsetBy(2, 2);
    EXPECT_EQ(&same, &r);
    EXPECT_EQ(r, BRect(2, 2, 298, 198));
    r.OffsetBy(0, 5);
    EXPECT_EQ(r, BRect(2, 7, 298, 203));
    r.OffsetTo(BPoint(10, 20));
    // Moving keeps the size of 296 by 196: 10 + 296 is 306 and 20 + 196 is 216.
    EXPECT_EQ(r, BRect(10, 20, 306, 216));

    const BRect base(1, 2, 11, 22);
    EXPECT_EQ(base.OffsetByCopy(1, -2), BRect(2, 0, 12, 20));
    EXPECT_EQ(base.OffsetToCopy(0, 0), BRect(0, 0, 10, 20));
    // A negative inset grows the rectangle: left goes from 1 to 0 and right from 11 to 12, while
    // top and bottom close in by 3.
    EXPECT_EQ(base.InsetByCopy(-1, 3), BRect(0, 5, 12, 19));
    EXPECT_EQ(base, BRect(1, 2, 11, 22));
    EXPECT_EQ(base.LeftTop(), BPoint(1, 2));
    EXPECT_EQ(base.RightBottom(), BPoint(11, 22));
}

TEST(Rect, ContainmentIntersectionAndUnion)
{
    const BRect a(0, 0, 10, 10);
    struct Case {
        BRect b;
        bool intersects;
        BRect intersection;
        BRect united;
    };
    // An intersection takes the larger left and top and the smaller right and bottom. For the
    // third case that is left 11 and right 10, an invalid rectangle, which is how having nothing
    // in common shows.
    const std::vector<Case> cases = {
        {BRect(5, 5, 15, 15), true, BRect(5, 5, 10, 10), BRect(0, 0, 15, 15)},
        {BRect(10, 10, 20, 20), true, BRect(10, 10, 10, 10), BRect(0, 0, 20, 20)}, // a corner
        {BRect(11, 0, 20, 10), false, BRect(11, 0, 10, 10), BRect(0, 0, 20, 10)},
        {BRect(2, 2, 3, 3), true, BRect(2, 2, 3, 3), BRect(0, 0, 10, 10)},
        {BRect(), false, BRect(0, 0, -1, -1), BRect(0, 0, 10, 10)}, // invalid is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.Intersects(a), c.intersects);
        EXPECT_EQ(a & c.b, c.intersection);
        EXPECT_EQ(a | c.b, c.united);
        EXPECT_EQ((a & c.b).IsValid(), c.intersects);
    }
    EXPECT_TRUE(a.Contains(BPoint(10, 10)));
    EXPECT_FALSE(a.Contains(BPoint(10.5f, 0)));
    EXPECT_TRUE(a.Contains(BRect(0, 0, 10, 10)));
    EXPECT_FALSE(a.Contains(BRect(0, 0, 10, 11)));
    EXPECT_FALSE(a.Contains(BRect()));
    EXPECT_NE(a, BRect(0, 0, 10, 10.5f));
}

TEST(Point, ArithmeticAndComparison)
{
    BPoint p(1.5f, 2);
    EXPECT_EQ(p + BPoint(1, 1), BPoint(2.5f, 3));
    EXPECT_EQ(p - BPoint(1.5f, 2), B_ORIGIN);
    EXPECT_TRUE(p != BPoint(1.5f, 2.5f));
    EXPECT_TRUE(p != BPoint(0, 2));
    EXPECT_FALSE(p != BPoint(1.5f, 2));
    // Each coordinate is clamped by itself: 1.5 and 2 both come down to 1.
    p.ConstrainTo(BRect(0, 0, 1, 1));
    EXPECT_EQ(p, BPoint(1, 1));
}

TEST(Polygon, CopiesItsPointsAndKnowsItsFrame)
{
    std::vector<BPoint> points = {{1, 4}, {3, 2}, {5, 6}};
    BPolygon polygon(points.data(), int32(points.size()));
    points[0] = BPoint(100, 100);
    EXPECT_EQ(polygon.CountPoints(), 3);
    EXPECT_EQ(polygon.Points()[0], BPoint(1, 4));
    EXPECT_EQ(polygon.Frame(), BRect(1, 2, 5, 6));
    const BPoint more[] = {{-1, 9}};
    polygon.AddPoints(more, 1);
    // The new point moves only the left edge, to -1, and the bottom, to 9. The frame has to follow
    // points added after it was first asked for.
    EXPECT_EQ(polygon.Frame(), BRect(-1, 2, 5, 9));

    // Without an array the count of 4 is ignored and the polygon is empty, with an invalid frame.
    BPolygon empty(nullptr, 4);
    EXPECT_EQ(empty.CountPoints(), 0);
    EXPECT_FALSE(empty.Frame().IsValid());
    EXPECT_EQ(empty.Points(), nullptr);
}

TEST(PixelBox, ACoordinateRoundsHalfUpOnBothSidesOfZero)
{
    // floor(v + 0.5): halves go up, towards +infinity, also below zero.
    const std::vector<std::pair<float, int32>> cases = {
        {-2.5f, -2}, {-1.5f, -1}, {-0.5f, 0},  {-0.51f, -1}, {-0.49f, 0}, {0.5f, 1},
        {1.5f, 2},   {2.5f, 3},   {93.5f, 94}, {-1e-7f, 0},  {-3.0f, -3},
    };
    for (const auto& [coordinate, pixel] : cases)
        EXPECT_EQ(kit::RoundCoord(coordinate), pixel) << coordinate;
    // Far from the origin, pixels stop at the limit; not a number is 0.
    const float infinity = std::numeric_limits<float>::infinity();
    // The first value is still within the limit: -1000000.75 plus 0.5 is -1000000.25, whose floor
    // is -1000001.
    const std::vector<std::pair<float, int32>> far = {
        {-1e6f - 0.75f, -1000001}, {1e30f, 1 << 29},        {-1e30f, -(1 << 29)},
        {infinity, 1 << 29},       {-infinity, -(1 << 29)}, {std::nanf(""), 0},
    };
    for (const auto& [coordinate, pixel] : far)
        EXPECT_EQ(kit::RoundCoord(coordinate), pixel) << coordinate;
    // Each edge is rounded by itself, and nothing is added to right or bottom.
    EXPECT_EQ(kit::ToPixelBox(BRect(-1.5f, -0.5f, 0.5f, 1.5f)), (kit::PixelBox{-1, 0, 1, 2}));
}
