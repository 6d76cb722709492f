// Whole-pixel rectangles and the kit's one rounding rule.
//
// A float coordinate v names the pixel floor(v + 0.5): pixel centres lie on
// integers, and a half-way coordinate goes to the pixel right or below. A
// rectangle (l, t, r, b) covers the pixels round(l)..round(r) and
// round(t)..round(b), both inclusive.
#ifndef KIT_PRIVATE_INTERFACE_PIXEL_BOX_H
#define KIT_PRIVATE_INTERFACE_PIXEL_BOX_H

#include <Rect.h>
#include <SupportDefs.h>

#include <algorithm>
#include <cmath>

namespace kit {

// How far from the origin a window may be placed: window systems keep
// positions in 16 bits, and a frame that far still has its size to a
// fraction of a pixel.
inline constexpr float kCoordLimit = 32767;

// The pixels of any coordinate stay this close to the origin, so that a
// box's width and height cannot overflow; not a number is pixel 0.
inline constexpr double kPixelLimit = 1 << 29;

// floor(v + 0.5), clamped; the floor by truncation, since the library call
// would cost more than the rest of a trace's stroke.
inline int32 RoundCoord(float v)
{
    if (std::isnan(v))
        return 0;
    const double shifted = std::clamp(static_cast<double>(v) + 0.5, -kPixelLimit, kPixelLimit);
    const auto toward_zero = static_cast<int32>(shifted);
    return toward_zero - int32(static_cast<double>(toward_zero) > shifted);
}

inline float ClampCoord(float v)
{
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// Inclusive on every side; empty when right < left or bottom < top.
struct PixelBox {
    int32 left = 0;
    int32 top = 0;
    int32 right = -1;
    int32 bottom = -1;

    bool IsEmpty() const { return right < left || bottom < top; }
    int32 Width() const { return right - left + 1; }
    int32 Height() const { return bottom - top + 1; }
    bool Contains(int32 x, int32 y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }

    PixelBox operator&(const PixelBox& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    // The smallest box holding both; an empty operand is ignored.
    PixelBox operator|(const PixelBox& other) const
    {
        if (IsEmpty())
            return other;
        if (other.IsEmpty())
            return *this;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    bool operator==(const PixelBox& other) const = default;
};

// The pixels a rectangle covers; empty for an invalid rectangle.
inline PixelBox ToPixelBox(BRect rect)
{
    if (!rect.IsValid())
        return PixelBox();
    return {RoundCoord(rect.left), RoundCoord(rect.top), RoundCoord(rect.right),
            RoundCoord(rect.bottom)};
}

} // namespace kit

#endif
