/*
 * Does the arithmetic on rectangles whose edges are all inclusive. The in-place methods return the
 * rectangle itself, and the Copy forms apply them to a temporary copy. Nothing here repairs an
 * invalid rectangle: the edges are kept as they come, and the tests and the union check validity
 * where it matters.
 */
#include <Rect.h>

#include "kit/private/interface/PixelBox.h"

#include <algorithm>
#include <cstdio>

void BRect::Set(float l, float t, float r, float b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void BRect::PrintToStream() const
{
    std::printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}

void BRect::SetLeftTop(BPoint point)
{
    // Moves this corner only, so the size changes and the rectangle may become invalid; OffsetTo()
    // moves it whole.
    left = point.x;
    top = point.y;
}

void BRect::SetRightBottom(BPoint point)
{
    right = point.x;
    bottom = point.y;
}

int32 BRect::IntegerWidth() const
{
    // Each edge is rounded before the subtraction, so the result depends on position: 0.5 to 2.4
    // gives 2 - 1 = 1, though Width() is 1.9.
    return kit::RoundCoord(right) - kit::RoundCoord(left);
}

int32 BRect::IntegerHeight() const
{
    return kit::RoundCoord(bottom) - kit::RoundCoord(top);
}

BRect& BRect::InsetBy(float dx, float dy)
{
    // Negative values grow the rectangle. Too large an inset makes it invalid: (0, 0, 3, 3) inset
    // by 2 is (2, 2, 1, 1).
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
    return *this;
}

BRect& BRect::InsetBy(BPoint delta)
{
    return InsetBy(delta.x, delta.y);
}

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    top += dy;
    right += dx;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetBy(BPoint delta)
{
    return OffsetBy(delta.x, delta.y);
}

BRect& BRect::OffsetTo(float x, float y)
{
    return OffsetBy(x - left, y - top);
}

BRect& BRect::OffsetTo(BPoint point)
{
    return OffsetTo(point.x, point.y);
}

BRect BRect::InsetByCopy(float dx, float dy) const
{
    return BRect(*this).InsetBy(dx, dy);
}

BRect BRect::InsetByCopy(BPoint delta) const
{
    return BRect(*this).InsetBy(delta);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
    return BRect(*this).OffsetBy(dx, dy);
}

BRect BRect::OffsetByCopy(BPoint delta) const
{
    return BRect(*this).OffsetBy(delta);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
    return BRect(*this).OffsetTo(x, y);
}

BRect BRect::OffsetToCopy(BPoint point) const
{
    return BRect(*this).OffsetTo(point);
}

bool BRect::Contains(BPoint point) const
{
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

bool BRect::Contains(BRect rect) const
{
    // An invalid rectangle neither holds another nor is held by one.
    return IsValid() && rect.IsValid() && rect.left >= left && rect.right <= right &&
           rect.top >= top && rect.bottom <= bottom;
}

bool BRect::Intersects(BRect rect) const
{
    // Rectangles that share just an edge meet, as edges are inclusive: 0..9 and 9..20 have 9 in
    // common.
    return (*this & rect).IsValid() && IsValid() && rect.IsValid();
}

BRect BRect::operator&(BRect other) const
{
    return BRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom));
}

BRect BRect::operator|(BRect other) const
{
    // Without these tests a default rectangle would pull (0, 0) into the union.
    if (!IsValid())
        return other;
    if (!other.IsValid())
        return *this;
    return BRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
}

bool BRect::operator==(BRect other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}
