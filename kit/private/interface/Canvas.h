// What the views of one window or bitmap draw into: the surface, the area an
// update pass is limiting drawing to (kit pixels), and the surface pixels
// changed since they were last presented.
#ifndef KIT_PRIVATE_INTERFACE_CANVAS_H
#define KIT_PRIVATE_INTERFACE_CANVAS_H

#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/Surface.h"

#include <optional>

namespace kit {

class Canvas {
public:
    explicit Canvas(const Surface& surface) : fSurface(surface) {}

    const Surface& GetSurface() const { return fSurface; }
    void SetSurface(const Surface& surface) { fSurface = surface; }

    // While an update pass runs, drawing is limited to the area it updates.
    void SetUpdateClip(std::optional<PixelBox> clip) { fUpdateClip = clip; }
    // The surface's kit pixels, within the update area if one is set.
    PixelBox DrawableBox() const;

    void AddChanged(const PixelBox& box)
    {
        fChanged = fChanged | box;
        fChanges++;
    }
    // How often pixels were changed so far.
    uint64 Changes() const { return fChanges; }
    // The pixels changed since the last call; empty when none.
    PixelBox TakeChanged();

private:
    Surface fSurface;
    std::optional<PixelBox> fUpdateClip;
    PixelBox fChanged;
    uint64 fChanges = 0;
};

} // namespace kit

#endif
