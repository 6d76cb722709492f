// What the views of one window or bitmap draw into: the surface, the area an
// update pass is limiting drawing to (kit pixels), and the surface pixels
// changed since they were last presented.
//
// A bitmap's canvas has pixels of its own. A window's has none: it borrows
// the display's pixels of its native window while it draws (see
// Display::LockPixels), each drawing on its own, or a whole pass between
// BeginPass and EndPass, so that the screen never shows a pass half drawn.
#ifndef KIT_PRIVATE_INTERFACE_CANVAS_H
#define KIT_PRIVATE_INTERFACE_CANVAS_H

#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/Surface.h"

#include <optional>

namespace kit {

class Canvas {
public:
    // A surface without bits is a window's, drawn into once SetWindow
    // names its native window; a bitmap's always has its bits.
    explicit Canvas(const Surface& surface) : fSurface(surface) {}

    // The surface's size and scale; its bits only while borrowed.
    const Surface& GetSurface() const { return fSurface; }
    // A new size: borrowed pixels stay borrowed, at the place that the
    // next Borrow learns.
    void SetSurface(const Surface& surface);
    // The native window whose pixels to borrow; 0 (the window is about to
    // go) gives borrowed pixels back first.
    void SetWindow(NativeWindowId id);

    // Makes the surface's bits valid to draw into or read, borrowing the
    // window's pixels if need be; false when there are none.
    bool Borrow();
    // Done with the bits: outside a pass, borrowed pixels go back.
    void DoneWithPixels();
    // Keeps borrowed pixels until EndPass.
    void BeginPass() { fInPass = true; }
    // Gives the pixels back, `shown` (surface pixels) to be put on the
    // screen, borrowing them first if a drawing outside the pass left
    // them.
    void EndPass(const PixelBox& shown);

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
    void GiveBack(const PixelBox& shown);

    Surface fSurface;
    NativeWindowId fWindow = 0;
    bool fBorrowed = false;
    bool fInPass = false;
    std::optional<PixelBox> fUpdateClip;
    PixelBox fChanged;
    uint64 fChanges = 0;
};

} // namespace kit

#endif
