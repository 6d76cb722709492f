// The software rasteriser behind the views' drawing calls: whole-pixel
// primitives on one surface, clipped to one box. Nothing is antialiased but
// text coverage masks; every colour is written opaque.
#ifndef KIT_PRIVATE_INTERFACE_RASTERIZER_H
#define KIT_PRIVATE_INTERFACE_RASTERIZER_H

#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/Surface.h"

#include <GraphicsDefs.h>

#include <vector>

namespace kit {

struct IntPoint {
    int32 x;
    int32 y;
};

class Rasterizer {
public:
    // Drawing is limited to `clip` within the surface.
    Rasterizer(const Surface& surface, PixelBox clip);

    // The pattern picks the high colour where its bit is set, the low one
    // elsewhere; the pattern repeats every 8 surface pixels.
    void SetColors(rgb_color high, rgb_color low, const pattern& fill);

    void Plot(int32 x, int32 y);
    // Every pixel of the Bresenham line, both ends included.
    void Line(IntPoint from, IntPoint to);
    // A one-pixel outline of the box.
    void StrokeBox(const PixelBox& box);
    void FillBox(const PixelBox& box);
    // Fills the box but for the parts that lie in any of the holes.
    void FillBoxAround(const PixelBox& box, const std::vector<PixelBox>& holes);
    // The polyline through the points, back to the first when closed.
    void Polyline(const std::vector<IntPoint>& points, bool closed);
    // The pixels whose centres are inside (even-odd), and the outline.
    void FillPolygon(const std::vector<IntPoint>& points);
    // Blends `color` over the pixels with the mask's coverage (0..255).
    void BlendMask(IntPoint leftTop, const uint8* coverage, int32 width, int32 height, int32 pitch,
                   rgb_color color);
    // Copies `from` (pixels of `source`) onto `to`, scaled to fit
    // (nearest pixel), converting between colour spaces.
    void Copy(const Surface& source, const PixelBox& from, const PixelBox& to);

    // The box of every pixel written so far.
    PixelBox Touched() const { return fTouched; }

private:
    bool HighAt(int32 x, int32 y) const;
    void Put(int32 x, int32 y);
    void Span(int32 y, int32 x0, int32 x1);
    uint32 SolidValue() const;
    void CopyIndexed(const Surface& source, const uint32* palette, IntPoint shift,
                     const PixelBox& area);
    uint32 ReadWord(const Surface& surface, int32 x, int32 y) const;
    void WriteWord(int32 x, int32 y, uint32 word);
    uint32 Value(rgb_color color) const;
    void Touch(const PixelBox& box) { fTouched = fTouched | (box & fClip); }
    template <typename Write> void Walk(IntPoint from, IntPoint to, Write write);

    Surface fSurface;
    PixelBox fClip;
    uint32 fHigh = 0; // palette index or 32-bit word, as the surface stores it
    uint32 fLow = 0;
    pattern fPattern = B_SOLID_HIGH;
    bool fSolid = true;
    PixelBox fTouched;
};

} // namespace kit

#endif
