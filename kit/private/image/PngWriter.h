// Encodes 32-bit pictures as 8-bit RGB PNG files (alpha dropped), or RGBA
// ones that keep it.
#ifndef KIT_PRIVATE_IMAGE_PNG_WRITER_H
#define KIT_PRIVATE_IMAGE_PNG_WRITER_H

#include <SupportDefs.h>

#include <string>

namespace kit {

class PngWriter {
public:
    // The PNG bytes of a width x height picture of 0xAARRGGBB words whose
    // rows are `stride` words apart; empty on failure.
    static std::string Encode(const uint32* pixels, int32 width, int32 height, int32 stride,
                              bool keepAlpha = false);
    // Encodes and writes the file atomically.
    static bool Write(const std::string& path, const uint32* pixels, int32 width, int32 height,
                      int32 stride);
};

} // namespace kit

#endif
