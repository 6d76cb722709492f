// The software rasteriser behind the views' drawing calls: whole-pixel
// primitives on one surface, clipped to one box. Nothing is antialiased but
// text coverage masks; every colour is written opaque.
//
// Lines, boxes and polygons are drawn in kit pixels, each of which fills its
// block of surface pixels (see Surface::scale): at scale 2 they are the
// picture of scale 1 with every pixel doubled. Masks and copies are placed
// in surface pixels, so that text and bitmaps keep the surface's detail.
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
    // Drawing is limited to `clip` (kit pixels) within the surface.
    Rasterizer(const Surface& surface, PixelBox clip);

    // The first surface pixel of a kit pixel.
    IntPoint ToDevice(IntPoint kitPixel) const
    {
        return {fSurface.scale.ToDevice(kitPixel.x), fSurface.scale.ToDevice(kitPixel.y)};
    }

    // The pattern picks the high colour where its bit is set, the low one
    // elsewhere; the pattern repeats every 8 kit pixels.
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
    // Blends `color` over the pixels with the mask's coverage (0..255);
    // `leftTop` is a surface pixel.
    void BlendMask(IntPoint leftTop, const uint8* coverage, int32 width, int32 height, int32 pitch,
                   rgb_color color);
    // Copies `from` (pixels of `source`) onto the surface pixels of `kitTo`
    // (kit pixels), scaled to fit (nearest pixel), converting between
    // colour spaces.
    void Copy(const Surface& source, const PixelBox& from, const PixelBox& kitTo);

    // The box of every surface pixel written so far.
    PixelBox Touched() const { return fTouched; }

private:
    bool HighAt(int32 x, int32 y) const;
    // Kit pixel (x, y), in the pattern's colour there.
    void Put(int32 x, int32 y);
    void Store(int32 x, int32 y, uint32 value);
    void Span(int32 y, int32 x0, int32 x1);
    uint32 SolidValue() const;
    void CopyIndexed(const Surface& source, const uint32* palette, IntPoint shift,
                     const PixelBox& area);
    uint32 ReadWord(const Surface& surface, int32 x, int32 y) const;
    void WriteWord(int32 x, int32 y, uint32 word);
    uint32 Value(rgb_color color) const;
    // Kit pixels, and surface pixels, written.
    void Touch(const PixelBox& box) { fTouched = fTouched | fSurface.ToDevice(box & fClip); }
    void TouchDevice(const PixelBox& box) { fTouched = fTouched | (box & fDeviceClip); }
    template <typename Write> void Walk(IntPoint from, IntPoint to, Write write);

    Surface fSurface;
    PixelBox fClip;       // kit pixels
    PixelBox fDeviceClip; // the same in surface pixels
    uint32 fHigh = 0;     // palette index or 32-bit word, as the surface stores it
    uint32 fLow = 0;
    pattern fPattern = B_SOLID_HIGH;
    bool fSolid = true;
    PixelBox fTouched;
};

} // namespace kit

#endif
