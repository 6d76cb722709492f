/*
 * Lends a window's pixels to drawing code and returns them with the area to show. Borrow and
 * GiveBack are the two ends of each loan, and fBorrowed tells whether one is open. A bitmap's
 * canvas never sets it, so its own bits stay in place.
 */
#include "kit/private/interface/Canvas.h"

namespace kit {

void Canvas::SetSurface(const Surface& surface)
{
    fSurface = surface;
}

void Canvas::SetWindow(NativeWindowId id)
{
    if (id == 0)
        GiveBack(PixelBox());
    fWindow = id;
}

bool Canvas::Borrow()
{
    if (fSurface.bits != nullptr)
        return true;
    if (fWindow == 0)
        return false;
    const PixelBuffer buffer = Display::Get().LockPixels(fWindow);
    if (buffer.pixels == nullptr)
        return false;
    // Set before the size check, because GiveBack unlocks only what is marked as borrowed.
    fBorrowed = true;
    if (buffer.width < fSurface.width || buffer.height < fSurface.height) {
        GiveBack(PixelBox()); // not the size drawn at: nothing is drawn
        return false;
    }
    fSurface.bits = reinterpret_cast<uint8*>(buffer.pixels);
    fSurface.bytesPerRow = buffer.stride * int32(sizeof(uint32));
    return true;
}

void Canvas::DoneWithPixels()
{
    if (!fInPass)
        GiveBack(PixelBox());
}

void Canvas::EndPass(const PixelBox& shown)
{
    fInPass = false;
    // Only an unlock can report an area to show, so pixels already returned are borrowed again for
    // it.
    if (!shown.IsEmpty() && !fBorrowed)
        Borrow();
    GiveBack(shown);
}

void Canvas::GiveBack(const PixelBox& shown)
{
    if (!fBorrowed)
        return;
    fBorrowed = false;
    fSurface.bits = nullptr;
    const PixelBox area = shown & fSurface.Box();
    Display::Get().UnlockPixels(
        fWindow,
        area.IsEmpty() ? PixelRect() : PixelRect{area.left, area.top, area.Width(), area.Height()});
}

PixelBox Canvas::DrawableBox() const
{
    PixelBox box = fSurface.KitBox();
    if (fUpdateClip)
        box = box & *fUpdateClip;
    return box;
}

PixelBox Canvas::TakeChanged()
{
    // The surface may have shrunk since the boxes were added.
    PixelBox changed = fChanged & fSurface.Box();
    fChanged = PixelBox();
    return changed;
}

} // namespace kit
