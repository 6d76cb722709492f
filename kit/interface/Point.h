// BPoint: a point in a float coordinate system whose pixel centres lie on
// integers. A plain value.
#ifndef KIT_POINT_H
#define KIT_POINT_H

#include <SupportDefs.h>

class BRect;

class BPoint {
public:
    float x;
    float y;

    constexpr BPoint() : x(0), y(0) {}
    constexpr BPoint(float newX, float newY) : x(newX), y(newY) {}

    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    // Moves the point into `rect` (each coordinate clamped to its edges).
    void ConstrainTo(BRect rect);
    void PrintToStream() const;

    BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
    BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
    BPoint operator-() const { return BPoint(-x, -y); }
    BPoint& operator+=(const BPoint& other);
    BPoint& operator-=(const BPoint& other);
    bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const BPoint& other) const { return !(*this == other); }
};

constexpr BPoint B_ORIGIN(0, 0);

#endif
