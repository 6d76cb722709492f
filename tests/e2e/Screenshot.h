// A picture read back from the X server: 0xRRGGBB pixels, rows top to bottom.
#ifndef ZENTREL_TESTS_SCREENSHOT_H
#define ZENTREL_TESTS_SCREENSHOT_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const Rgb& other) const = default;
};

// The rectangle of pixels left <= x < right, top <= y < bottom.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class Screenshot {
public:
    Screenshot() = default;
    Screenshot(int width, int height, std::vector<uint32_t> pixels);

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    bool IsEmpty() const { return fPixels.empty(); }
    // Black outside the picture.
    Rgb At(int x, int y) const;
    // How many pixels of `box` have exactly `color`.
    int Count(const PixelBox& box, Rgb color) const;

    // Writes an 8-bit RGB PNG; false when the file cannot be written.
    bool SavePng(const std::string& path) const;

private:
    int fWidth = 0;
    int fHeight = 0;
    std::vector<uint32_t> fPixels;
};

#endif
