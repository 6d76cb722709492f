/*
 * Holds the point operations that are not inline; the two operators change the point in place and
 * return it so that calls can be chained.
 */
#include <Point.h>

#include <Rect.h>

#include <algorithm>
#include <cstdio>

void BPoint::ConstrainTo(BRect rect)
{
    // For edges 0 and 9, 12 becomes 9 and -3 becomes 0. The outer max makes left win if the
    // rectangle is invalid.
    x = std::max(rect.left, std::min(x, rect.right));
    y = std::max(rect.top, std::min(y, rect.bottom));
}

void BPoint::PrintToStream() const
{
    std::printf("BPoint(x:%.1f, y:%.1f)\n", x, y);
}

BPoint& BPoint::operator+=(const BPoint& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

BPoint& BPoint::operator-=(const BPoint& other)
{
    x -= other.x;
    y -= other.y;
    return *this;
}
