// BWindowPicture: a copy of a window's pixels as last drawn, for saving what
// a window shows. Take it with the window locked.
#ifndef KIT_WINDOW_PICTURE_H
#define KIT_WINDOW_PICTURE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BWindow;

class BWindowPicture {
public:
    explicit BWindowPicture(const BWindow* window);

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    // 0xAARRGGBB; (0, 0) is the window's left-top pixel.
    uint32 PixelAt(int32 x, int32 y) const;
    // The picture as a PNG file's bytes; empty when it cannot be encoded.
    std::string Png() const;

private:
    int32 fWidth = 0;
    int32 fHeight = 0;
    std::vector<uint32> fPixels;
};

#endif
