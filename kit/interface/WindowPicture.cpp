/*
 * Copies the canvas's pixels once, at construction, so that PixelAt and Png read only the copy.
 */
#include <WindowPicture.h>

#include <Window.h>

#include "kit/private/image/PngWriter.h"
#include "kit/private/interface/Canvas.h"
#include "kit/private/interface/Palette.h"
#include "kit/private/interface/UiColors.h"

#include <algorithm>

// A window not shown yet has drawn nothing: it is white.
BWindowPicture::BWindowPicture(const BWindow* window)
{
    kit::Canvas& canvas = *window->fCanvas;
    fWidth = canvas.GetSurface().width;
    fHeight = canvas.GetSurface().height;
    // Filled before borrowing, so that a failed Borrow leaves a white picture of full size.
    fPixels.assign(size_t(fWidth) * size_t(fHeight), kit::ColorWord(kit::ui::kWhite));
    if (!canvas.Borrow())
        return;
    const kit::Surface& surface = canvas.GetSurface();
    // Surface rows can lie farther apart than their width, while the copy is packed; Png therefore
    // passes fWidth as its stride.
    for (int32 y = 0; y < fHeight; y++)
        std::copy_n(surface.Row32(y), fWidth, fPixels.data() + size_t(y) * size_t(fWidth));
    canvas.DoneWithPixels();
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
