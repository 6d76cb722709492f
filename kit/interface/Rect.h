// BRect: a rectangle (left, top, right, bottom) in float coordinates. Pixel
// centres lie on integers and a rectangle covers the pixels left..right and
// top..bottom inclusive, so Width() is right - left while the pixel count is
// one more. A rectangle with right < left or bottom < top is invalid (empty).
// A plain value.
#ifndef KIT_RECT_H
#define KIT_RECT_H

#include <Point.h>
#include <SupportDefs.h>

class BRect {
public:
    float left;
    float top;
    float right;
    float bottom;

    // The default rectangle is invalid: (0, 0, -1, -1).
    constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    void Set(float l, float t, float r, float b);
    void PrintToStream() const;

    BPoint LeftTop() const { return BPoint(left, top); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    BPoint LeftBottom() const { return BPoint(left, bottom); }
    BPoint RightTop() const { return BPoint(right, top); }
    void SetLeftTop(BPoint point);
    void SetRightBottom(BPoint point);

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Width and height rounded to whole pixels, as the kit's rounding rule
    // (floor(v + 0.5)) gives them: the pixel count minus one.
    int32 IntegerWidth() const;
    int32 IntegerHeight() const;
    bool IsValid() const { return left <= right && top <= bottom; }

    // In place; each returns *this.
    BRect& InsetBy(float dx, float dy);
    BRect& InsetBy(BPoint delta);
    BRect& OffsetBy(float dx, float dy);
    BRect& OffsetBy(BPoint delta);
    BRect& OffsetTo(float x, float y);
    BRect& OffsetTo(BPoint point);

    BRect InsetByCopy(float dx, float dy) const;
    BRect InsetByCopy(BPoint delta) const;
    BRect OffsetByCopy(float dx, float dy) const;
    BRect OffsetByCopy(BPoint delta) const;
    BRect OffsetToCopy(float x, float y) const;
    BRect OffsetToCopy(BPoint point) const;

    bool Contains(BPoint point) const;
    bool Contains(BRect rect) const;
    bool Intersects(BRect rect) const;

    // Intersection; invalid when the two do not meet.
    BRect operator&(BRect other) const;
    // Union: the smallest rectangle holding both; an invalid operand is ignored.
    BRect operator|(BRect other) const;
    bool operator==(BRect other) const;
    bool operator!=(BRect other) const { return !(*this == other); }
};

#endif
