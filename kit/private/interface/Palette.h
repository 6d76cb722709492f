// The kit's 256-colour palette of B_CMAP8 pictures.
//
// Indices 0..215 are a 6 x 6 x 6 colour cube (levels 0, 51, ..., 255; index
// 36 r + 6 g + b), 216..246 greys 8, 16, ..., 248 (the panel grey 216 among
// them), 247..254 eight half-tones, and 255 is B_TRANSPARENT_MAGIC_CMAP8,
// which colour mapping never picks. A colour maps to the palette entry
// nearest to it (squared distance in RGB, alpha ignored; ties to the lower
// index); mappings are cached.
#ifndef KIT_PRIVATE_INTERFACE_PALETTE_H
#define KIT_PRIVATE_INTERFACE_PALETTE_H

#include <GraphicsDefs.h>

#include <array>
#include <atomic>

namespace kit {

class Palette {
public:
    static const Palette& Kit();

    rgb_color Color(uint8 index) const { return fColors[index]; }
    // The entry as a 32-bit word, 0xFFRRGGBB.
    const uint32& Word(uint8 index) const { return fWords[index]; }
    uint8 IndexFor(rgb_color color) const;

private:
    Palette();
    uint8 Nearest(uint32 rgb) const;

    std::array<rgb_color, 256> fColors;
    std::array<uint32, 256> fWords;
    // Direct-mapped cache: bit 32 set when filled, bits 8..31 the colour,
    // bits 0..7 its index.
    static constexpr int32 kCacheSize = 4096;
    mutable std::array<std::atomic<uint64>, kCacheSize> fCache;
};

// 0xFFRRGGBB for a colour, drawn opaque.
inline uint32 ColorWord(rgb_color color)
{
    return 0xff000000u | (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

inline rgb_color WordColor(uint32 word)
{
    return {uint8(word >> 16), uint8(word >> 8), uint8(word), 255};
}

} // namespace kit

#endif
