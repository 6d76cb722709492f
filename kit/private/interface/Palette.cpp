/*
 * Fills one shared colour table and answers nearest-colour queries against it. The constructor
 * lays out the colours, derives the opaque words from them and empties the cache. IndexFor tries a
 * single cache slot and falls back on Nearest, a linear search whose result replaces whatever the
 * slot held.
 */
#include "kit/private/interface/Palette.h"

namespace kit {

namespace {

constexpr rgb_color kHalfTones[8] = {
    {0, 0, 128, 255},   {0, 128, 0, 255},   {128, 0, 0, 255},   {128, 128, 0, 255},
    {0, 128, 128, 255}, {128, 0, 128, 255}, {255, 128, 0, 255}, {128, 192, 255, 255},
};

int32 Distance(rgb_color a, uint32 rgb)
{
    int32 dr = int32(a.red) - int32((rgb >> 16) & 0xff);
    int32 dg = int32(a.green) - int32((rgb >> 8) & 0xff);
    int32 db = int32(a.blue) - int32(rgb & 0xff);
    return dr * dr + dg * dg + db * db;
}

} // namespace

const Palette& Palette::Kit()
{
    static const Palette palette;
    return palette;
}

Palette::Palette()
{
    int32 index = 0;
    for (int32 r = 0; r < 6; r++) {
        for (int32 g = 0; g < 6; g++) {
            for (int32 b = 0; b < 6; b++)
                fColors[index++] = {uint8(r * 51), uint8(g * 51), uint8(b * 51), 255};
        }
    }
    for (int32 grey = 8; grey <= 248; grey += 8)
        fColors[index++] = {uint8(grey), uint8(grey), uint8(grey), 255};
    for (const rgb_color& color : kHalfTones)
        fColors[index++] = color;
    // The runs above end at 216 + 31 + 8 = 255, so this fills the one entry left.
    fColors[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;
    for (int32 i = 0; i < 256; i++)
        fWords[i] = ColorWord(fColors[i]);
    // Zero has bit 32 clear, which marks a slot as empty; black would otherwise look cached.
    for (auto& entry : fCache)
        entry.store(0, std::memory_order_relaxed);
}

uint8 Palette::IndexFor(rgb_color color) const
{
    uint32 rgb = ColorWord(color) & 0xffffff;
    // A multiplicative hash: black and white, both in constant use, must not
    // share a slot (as they did with rgb ^ rgb >> 12).
    static_assert(kCacheSize == 1 << 12);
    // The top 12 bits of the 32-bit product give a slot in 0..4095: black lands in 0, white in
    // 300.
    uint32 slot = uint32(rgb * 2654435761u) >> 20;
    // Colour and index share one atomic word, so a racing thread sees a matching pair or a miss,
    // and relaxed order is enough.
    uint64 entry = fCache[slot].load(std::memory_order_relaxed);
    if ((entry >> 32) != 0 && uint32((entry >> 8) & 0xffffff) == rgb)
        return uint8(entry);
    uint8 index = Nearest(rgb);
    fCache[slot].store((uint64(1) << 32) | (uint64(rgb) << 8) | index, std::memory_order_relaxed);
    return index;
}

uint8 Palette::Nearest(uint32 rgb) const
{
    uint8 best = 0;
    int32 bestDistance = Distance(fColors[0], rgb);
    // Index 255 is left out, and the strict comparison below keeps the lower index on a tie. For
    // (100, 100, 100), cube entry 86 (102 each) is at distance 12 and the greys 96 and 104 at 48,
    // so 86 wins.
    for (int32 i = 1; i < 255; i++) {
        int32 distance = Distance(fColors[i], rgb);
        if (distance < bestDistance) {
            best = uint8(i);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace kit
