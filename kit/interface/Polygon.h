// BPolygon: an ordered list of points, owned by the polygon. Stroked as an
// open or closed polyline, or filled (even-odd rule).
#ifndef KIT_POLYGON_H
#define KIT_POLYGON_H

#include <Point.h>
#include <Rect.h>

#include <vector>

class BPolygon {
public:
    BPolygon();
    // Copies `count` points; a null `points` or count <= 0 gives an empty polygon.
    BPolygon(const BPoint* points, int32 count);
    BPolygon(const BPolygon& other);
    BPolygon& operator=(const BPolygon& other);
    virtual ~BPolygon();

    void AddPoints(const BPoint* points, int32 count);
    int32 CountPoints() const;
    // The smallest rectangle holding every point; invalid when empty.
    BRect Frame() const;
    void PrintToStream() const;

    // The points in order; null when there are none.
    const BPoint* Points() const;

private:
    std::vector<BPoint> fPoints;
};

#endif
