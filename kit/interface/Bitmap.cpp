/*
 * Allocates a block of pixels, paints it white and, when views are accepted, attaches a top view
 * to a canvas that draws into those same pixels. The constructor does all the set-up; if it
 * refuses its arguments the buffer stays empty, and that emptiness is what marks the bitmap
 * invalid afterwards. The child calls forward to the top view, and without one they change nothing
 * and find nothing. Locking is left to the caller: no other method here takes the lock.
 */
#include <Bitmap.h>

#include <View.h>

#include "kit/private/interface/Canvas.h"
#include "kit/private/interface/Palette.h"
#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/UiColors.h"

#include <cstdio>
#include <cstring>

namespace {

bool SupportedSpace(color_space space)
{
    return space == B_CMAP8 || space == B_RGB32 || space == B_RGBA32;
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool /*needsContiguous*/)
    : fBounds(bounds), fSpace(space)
{
    // Returning here leaves fBits empty, so IsValid is false, Bits gives null and no top view
    // exists.
    if (!bounds.IsValid() || !SupportedSpace(space))
        return;
    int32 bytesPerPixel = space == B_CMAP8 ? 1 : 4;
    // Rounds up to a multiple of 4: 293 one-byte pixels take 296 bytes a row, 293 four-byte pixels
    // exactly 1172.
    fBytesPerRow = (PixelWidth() * bytesPerPixel + 3) & ~3;
    fBits.resize(size_t(fBytesPerRow) * size_t(PixelHeight()));
    // The surface holds a raw pointer into fBits, so the vector must not be resized once a canvas
    // uses it.
    kit::Surface surface{fBits.data(),
                         PixelWidth(),
                         PixelHeight(),
                         fBytesPerRow,
                         space == B_CMAP8 ? B_CMAP8 : B_RGB32,
                         kit::PixelScale()};
    if (space == B_CMAP8) {
        std::memset(fBits.data(), kit::Palette::Kit().IndexFor(kit::ui::kWhite), fBits.size());
    } else {
        for (int32 y = 0; y < surface.height; y++)
            std::fill(surface.Row32(y), surface.Row32(y) + surface.width,
                      kit::ColorWord(kit::ui::kWhite));
    }
    if (!acceptsViews)
        return;
    fCanvas = std::make_unique<kit::Canvas>(surface);
    fTopView = new BView(bounds.OffsetToCopy(0, 0), "top view", B_FOLLOW_NONE, 0);
    fTopView->fTopLevel = true;
    fTopView->_Attach(nullptr, fCanvas.get());
}

BBitmap::~BBitmap()
{
    // The view is attached to the canvas, so it must go first; the members fCanvas and fBits are
    // destroyed after this body.
    delete fTopView;
}

bool BBitmap::IsValid() const
{
    return !fBits.empty();
}

status_t BBitmap::InitCheck() const
{
    return IsValid() ? B_OK : B_BAD_VALUE;
}

void* BBitmap::Bits() const
{
    return IsValid() ? const_cast<uint8*>(fBits.data()) : nullptr;
}

int32 BBitmap::BitsLength() const
{
    return int32(fBits.size());
}

int32 BBitmap::BytesPerRow() const
{
    return fBytesPerRow;
}

BRect BBitmap::Bounds() const
{
    return fBounds;
}

color_space BBitmap::ColorSpace() const
{
    return fSpace;
}

int32 BBitmap::PixelWidth() const
{
    return kit::ToPixelBox(fBounds).Width();
}

int32 BBitmap::PixelHeight() const
{
    return kit::ToPixelBox(fBounds).Height();
}

void BBitmap::AddChild(BView* view)
{
    if (fTopView == nullptr) {
        std::fprintf(stderr, "BBitmap::AddChild: the bitmap does not accept views\n");
        return;
    }
    fTopView->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view)
{
    return fTopView != nullptr && fTopView->RemoveChild(view);
}

int32 BBitmap::CountChildren() const
{
    return fTopView != nullptr ? fTopView->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
    return fTopView != nullptr ? fTopView->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* name) const
{
    if (fTopView == nullptr || name == nullptr)
        return nullptr;
    for (int32 i = 0; i < fTopView->CountChildren(); i++) {
        if (BView* found = fTopView->ChildAt(i)->FindView(name))
            return found;
    }
    return nullptr;
}

bool BBitmap::Lock()
{
    fLock.lock();
    // Counted after the mutex is taken, and uncounted in Unlock before it is released, so the
    // count changes only under the lock. It is atomic because IsLocked reads it without the mutex.
    fLockCount++;
    return true;
}

void BBitmap::Unlock()
{
    fLockCount--;
    fLock.unlock();
}

bool BBitmap::IsLocked() const
{
    return fLockCount.load() > 0;
}
