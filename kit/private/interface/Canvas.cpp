#include "kit/private/interface/Canvas.h"

namespace kit {

PixelBox Canvas::DrawableBox() const
{
    PixelBox box = fSurface.KitBox();
    if (fUpdateClip)
        box = box & *fUpdateClip;
    return box;
}

PixelBox Canvas::TakeChanged()
{
    PixelBox changed = fChanged & fSurface.Box();
    fChanged = PixelBox();
    return changed;
}

} // namespace kit
