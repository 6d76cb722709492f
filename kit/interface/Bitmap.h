// BBitmap: an offscreen picture, B_RGB32 (32-bit 0xAARRGGBB words) or B_CMAP8
// (8-bit indices into the kit's 256-colour palette). A bitmap created to
// accept views has a top view of its bounds; views added to it draw into its
// pixels while the bitmap is locked.
//
// The bitmap has the pixels its bounds cover by the kit's rounding rule,
// floor(v + 0.5): round(right) - round(left) + 1 columns and round(bottom) -
// round(top) + 1 rows, so bounds (0, 0, 292, 93.5) give 293 x 95 pixels. Rows
// are padded to a multiple of 4 bytes. A new bitmap is white.
#ifndef KIT_BITMAP_H
#define KIT_BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BView;

namespace kit {
class Canvas;
} // namespace kit

class BBitmap {
public:
    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needsContiguous = false);
    // Deletes the views added to the bitmap.
    virtual ~BBitmap();

    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    // False for an invalid bounds rectangle or an unsupported colour space.
    bool IsValid() const;
    status_t InitCheck() const;

    void* Bits() const;
    int32 BitsLength() const;
    int32 BytesPerRow() const;
    BRect Bounds() const;
    color_space ColorSpace() const;

    // Views; only for a bitmap that accepts views.
    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;

    // A recursive lock; each Lock is matched by one Unlock. IsLocked tells
    // whether any thread holds it.
    bool Lock();
    void Unlock();
    bool IsLocked() const;

    int32 PixelWidth() const;
    int32 PixelHeight() const;

private:
    BRect fBounds;
    color_space fSpace;
    int32 fBytesPerRow = 0;
    std::vector<uint8> fBits;
    std::unique_ptr<kit::Canvas> fCanvas;
    BView* fTopView = nullptr;
    std::recursive_mutex fLock;
    std::atomic<int32> fLockCount{0};
};

#endif
