// A picture to draw into: a window's pixels or a bitmap's.
#ifndef KIT_PRIVATE_INTERFACE_SURFACE_H
#define KIT_PRIVATE_INTERFACE_SURFACE_H

#include "kit/backend/Display.h"
#include "kit/private/interface/PixelBox.h"

#include <GraphicsDefs.h>

namespace kit {

// B_RGB32 rows hold 0xAARRGGBB words, B_CMAP8 rows palette indices. The
// views draw in kit pixels, each of which is `scale` surface pixels wide and
// high: a window's pixels have the display's scale, a bitmap's scale 1.
struct Surface {
    uint8* bits = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 bytesPerRow = 0;
    color_space space = B_RGB32;
    PixelScale scale;

    // In surface pixels.
    PixelBox Box() const { return {0, 0, width - 1, height - 1}; }
    // The kit pixels that the surface holds.
    PixelBox KitBox() const { return {0, 0, scale.ToKit(width - 1), scale.ToKit(height - 1)}; }
    // The surface pixels of a box of kit pixels.
    PixelBox ToDevice(const PixelBox& box) const
    {
        if (scale.IsUnit())
            return box;
        return {scale.ToDevice(box.left), scale.ToDevice(box.top),
                scale.ToDevice(box.right + 1) - 1, scale.ToDevice(box.bottom + 1) - 1};
    }
    uint32* Row32(int32 y) const
    {
        return reinterpret_cast<uint32*>(bits + ptrdiff_t(y) * bytesPerRow);
    }
    uint8* Row8(int32 y) const { return bits + ptrdiff_t(y) * bytesPerRow; }
};

} // namespace kit

#endif
