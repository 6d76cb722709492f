// Reads the PNG files that the headless display writes (8-bit RGB, one
// unfiltered row after another) back into 0xRRGGBB pixels, for tests.
#ifndef ZENTREL_TEST_PNG_READER_H
#define ZENTREL_TEST_PNG_READER_H

#include "ReadFile.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels lie row by row from the top, so At(1, 2) in a picture 10 wide reads index 21. At checks
// no bounds: x and y must lie inside the picture.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Needs four bytes from `at` on. The uint8_t casts keep a byte of 0x80 or more from being
// sign-extended into the higher ones.
inline uint32_t BigEndian(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// An empty picture when the file is not such a PNG.
inline RgbPicture ReadPng(const std::string& path)
{
    const std::string png = ReadFile(path);
    RgbPicture picture;
    std::string packed;
    // Starts behind the 8-byte signature. A chunk is length, type, data and CRC, 12 bytes besides
    // the data: one with 13 bytes of data moves `at` by 25.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size())
            return {};
        if (type == "IHDR") {
            picture.width = int(BigEndian(png, at + 8));
            picture.height = int(BigEndian(png, at + 12));
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // unpacking.
            packed += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    // Each row has a filter byte ahead of its RGB triples: 2 pixels take 7 bytes.
    const size_t rowBytes = size_t(picture.width) * 3 + 1;
    std::vector<Bytef> raw(rowBytes * size_t(picture.height));
    uLongf rawSize = uLongf(raw.size());
    // Without an IHDR the height stays 0 and `raw` is empty. uncompress sets rawSize to what it
    // wrote, so too short a stream is refused too.
    if (raw.empty() ||
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   uLong(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return {};
    for (int y = 0; y < picture.height; y++) {
        const Bytef* row = raw.data() + size_t(y) * rowBytes;
        if (row[0] != 0)
            return {};
        for (int x = 0; x < picture.width; x++) {
            const Bytef* p = row + 1 + 3 * x;
            picture.pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return picture;
}

#endif
