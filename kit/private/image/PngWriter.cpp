/*
 * Builds a PNG in memory: the pixels become rows of bytes, zlib packs them, and the result is
 * wrapped in chunks. Encode reports failure as an empty string, which Write checks before it
 * touches the disk. The whole picture is held unpacked and packed at once.
 */
#include "kit/private/image/PngWriter.h"

#include "kit/private/image/AtomicFile.h"

#include <zlib.h>

#include <vector>

namespace kit {

namespace {

void AppendBigEndian(std::string& out, uint32 value)
{
    for (int32 shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
}

void AppendChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers the type and the data.
    AppendBigEndian(out, uint32(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    AppendBigEndian(
        out, uint32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string PngWriter::Encode(const uint32* pixels, int32 width, int32 height, int32 stride,
                              bool keepAlpha)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width)
        return std::string();
    std::vector<Bytef> raw;
    const size_t channels = keepAlpha ? 4 : 3;
    // The extra byte per row is the filter type: a 2 x 2 RGB picture takes 2 * (2 * 3 + 1) = 14
    // bytes.
    raw.reserve(size_t(height) * (size_t(width) * channels + 1));
    for (int32 y = 0; y < height; y++) {
        raw.push_back(0); // no filter
        const uint32* row = pixels + size_t(y) * size_t(stride);
        for (int32 x = 0; x < width; x++) {
            // The shifts take red, green and blue out of 0xAARRGGBB; alpha comes last, as PNG
            // orders it.
            raw.push_back(Bytef(row[x] >> 16));
            raw.push_back(Bytef(row[x] >> 8));
            raw.push_back(Bytef(row[x]));
            if (keepAlpha)
                raw.push_back(Bytef(row[x] >> 24));
        }
    }
    // The bound is the worst case; compress2 replaces packedSize with the size used, and only that
    // much goes into IDAT.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return std::string();

    std::string header;
    AppendBigEndian(header, uint32(width));
    AppendBigEndian(header, uint32(height));
    // 8-bit RGB or RGBA, no interlace.
    header += std::string(keepAlpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    AppendChunk(png, "IEND", std::string());
    return png;
}

bool PngWriter::Write(const std::string& path, const uint32* pixels, int32 width, int32 height,
                      int32 stride)
{
    std::string png = Encode(pixels, width, height, stride);
    return !png.empty() && AtomicFile::Write(path, png);
}

} // namespace kit
