/*
 * Looks up, counts and exports the pixels of a captured picture. Count and SavePng both read
 * through At, so its bounds check and channel order hold for all three. SavePng packs the rows
 * with zlib, then builds the whole PNG in memory with the two Put helpers before it opens the
 * file.
 */
#include "Screenshot.h"

#include <zlib.h>

#include <fstream>

namespace {

// Most significant byte first, as PNG wants its integers: 1024 becomes 00 00 04 00.
void PutBig32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers type and data, so the two are joined
// first. `type` must have four characters.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBig32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

} // namespace

Screenshot::Screenshot(int width, int height, std::vector<uint32_t> pixels)
    : fWidth(width), fHeight(height), fPixels(std::move(pixels))
{
}

Rgb Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return {};
    // Widened before multiplying so that a large picture does not overflow int. The top byte of
    // the pixel is dropped.
    const uint32_t pixel = fPixels[static_cast<size_t>(y) * fWidth + x];
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
            static_cast<uint8_t>(pixel)};
}

// Parts of the box outside the picture count as black; an empty or reversed box gives 0.
int Screenshot::Count(const PixelBox& box, Rgb color) const
{
    int count = 0;
    for (int y = box.top; y < box.bottom; y++) {
        for (int x = box.left; x < box.right; x++)
            count += At(x, y) == color ? 1 : 0;
    }
    return count;
}

bool Screenshot::SavePng(const std::string& path) const
{
    std::string raw;
    for (int y = 0; y < fHeight; y++) {
        raw += '\0'; // no filter
        for (int x = 0; x < fWidth; x++) {
            const Rgb pixel = At(x, y);
            raw += static_cast<char>(pixel.red);
            raw += static_cast<char>(pixel.green);
            raw += static_cast<char>(pixel.blue);
        }
    }
    // Room for the worst case; compress then sets packedSize to the bytes really used, and the
    // string is cut to that.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    PutBig32(header, static_cast<uint32_t>(fWidth));
    PutBig32(header, static_cast<uint32_t>(fHeight));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    std::ofstream file(path, std::ios::binary);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}
