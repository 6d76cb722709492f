/*
 * Stores points in the order they are added and works out their frame on request, so nothing has
 * to be kept in step when points are added.
 */
#include <Polygon.h>

#include <algorithm>
#include <cstdio>

BPolygon::BPolygon() = default;

BPolygon::BPolygon(const BPoint* points, int32 count)
{
    AddPoints(points, count);
}

BPolygon::BPolygon(const BPolygon& other) = default;

BPolygon& BPolygon::operator=(const BPolygon& other) = default;

BPolygon::~BPolygon() = default;

void BPolygon::AddPoints(const BPoint* points, int32 count)
{
    if (points == nullptr || count <= 0)
        return;
    // Appends, so earlier points stay; growing the vector may move them and end the life of a
    // pointer from Points().
    fPoints.insert(fPoints.end(), points, points + count);
}

int32 BPolygon::CountPoints() const
{
    return int32(fPoints.size());
}

BRect BPolygon::Frame() const
{
    if (fPoints.empty())
        return BRect();
    // Starts from the first point, not from a default rectangle, whose corner (0, 0) would be
    // counted as a point.
    BRect frame(fPoints[0], fPoints[0]);
    for (const BPoint& point : fPoints) {
        frame.left = std::min(frame.left, point.x);
        frame.top = std::min(frame.top, point.y);
        frame.right = std::max(frame.right, point.x);
        frame.bottom = std::max(frame.bottom, point.y);
    }
    return frame;
}

void BPolygon::PrintToStream() const
{
    for (const BPoint& point : fPoints)
        point.PrintToStream();
}

const BPoint* BPolygon::Points() const
{
    return fPoints.empty() ? nullptr : fPoints.data();
}
