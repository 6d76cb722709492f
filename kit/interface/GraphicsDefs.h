// Colours, patterns and colour spaces.
#ifndef KIT_GRAPHICS_DEFS_H
#define KIT_GRAPHICS_DEFS_H

#include <SupportDefs.h>

// A colour with an alpha byte. The kit draws in copy mode, which ignores
// alpha: a colour with alpha < 255 is drawn opaque. The one colour that means
// "nothing" is B_TRANSPARENT_COLOR, compared by value.
struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    bool operator==(const rgb_color& other) const
    {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

// An 8 x 8 pattern: bit set draws the high colour, bit clear the low colour.
struct pattern {
    uint8 data[8];
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

enum color_space : uint32 {
    B_NO_COLOR_SPACE = 0x0000,
    B_RGB32 = 0x0008,  // 32-bit words 0xAARRGGBB (alpha ignored when drawing)
    B_RGBA32 = 0x2008, // the same layout, alpha meaningful
    B_RGB24 = 0x0003,
    B_RGB16 = 0x0005,
    B_RGB15 = 0x0010,
    B_CMAP8 = 0x0004, // 8-bit indices into the kit's 256-colour palette
    B_GRAY8 = 0x0002,
    B_GRAY1 = 0x0001,
};

enum drawing_mode {
    B_OP_COPY,
    B_OP_OVER,
};

#endif
