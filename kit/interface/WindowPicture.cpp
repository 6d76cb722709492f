#include <WindowPicture.h>

#include <Window.h>

#include "kit/private/image/PngWriter.h"
#include "kit/private/interface/Canvas.h"

BWindowPicture::BWindowPicture(const BWindow* window)
{
    const kit::Surface& surface = window->fCanvas->GetSurface();
    fWidth = surface.width;
    fHeight = surface.height;
    fPixels = window->fBacking;
}

uint32 BWindowPicture::PixelAt(int32 x, int32 y) const
{
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return 0;
    return fPixels[size_t(y) * size_t(fWidth) + size_t(x)];
}

std::string BWindowPicture::Png() const
{
    return kit::PngWriter::Encode(fPixels.data(), fWidth, fHeight, fWidth);
}
