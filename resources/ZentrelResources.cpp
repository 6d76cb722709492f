// Zentrel's resources: signature, launch flags, version record, file types
// and icons, compiled into the program and read by the kit.
#include <AppResources.h>

#include <array>

namespace {

// The icons as pictures, one character per pixel, turned into palette
// indices of the kit's B_CMAP8 palette at compile time.
//   .  transparent     K  black frame     D  dark panel
//   g  grey grid       G  green trace
// clang-format off
constexpr const char* kLargeIconArt[] = {
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDGDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDGGDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgGGGDDDDgDDDDDDK",
    "KggggggggggggggggGgGGgggggggggGK",
    "KDDDDDDDgDDDDDDDGGDDGGDDgDDDGGGK",
    "KDDDDDDDgDDDDDDDGDDDDGGDgDGGGGDK",
    "KDDDDDDDgDDDDDDGGDDDDDGDGGGGDDDK",
    "KDDDDDDDgDDDDDDGgDDDDDGGGGDDDDDK",
    "KDDDDDDDgDDDDDDGgDDDDDDGgDDDDDDK",
    "KDDDDDDGgDDDDDGGgDDDDDDDgDDDDDDK",
    "KDDDDDGGGDDDDDGDgDDDDDDDgDDDDDDK",
    "KgggggGgGGgggGGggggggggggggggggK",
    "KDDDDGGDgGGDDGDDgDDDDDDDgDDDDDDK",
    "KDDDGGDDgDGGGGDDgDDDDDDDgDDDDDDK",
    "KDDGGDDDgDDGGDDDgDDDDDDDgDDDDDDK",
    "KDGGDDDDgDDDGDDDgDDDDDDDgDDDDDDK",
    "KDGDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KGGDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KGDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KggggggggggggggggggggggggggggggK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDDgDDDDDDDgDDDDDDK",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
};
constexpr const char* kMiniIconArt[] = {
    ".KKKKKKKKKKKKKK.",
    "KDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDK",
    "KDDDDDDDgGDDDDDK",
    "KDDDDDDDgGGDDDGK",
    "KDDDDDDDGDDGDGDK",
    "KDDDDDDDGDDDGDDK",
    "KDDDGDDGgDDDDDDK",
    "KggGgGgGgggggggK",
    "KDGDDGGDgDDDDDDK",
    "KDGDDDGDgDDDDDDK",
    "KGDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDK",
    "KDDDDDDDgDDDDDDK",
    ".KKKKKKKKKKKKKK.",
};
// clang-format on
constexpr uint8 IndexFor(char pixel)
{
    switch (pixel) {
    case 'K':
        return 0; // black
    case 'D':
        return 43; // (51, 51, 51)
    case 'g':
        return 239; // grey 192
    case 'G':
        return 31; // (0, 255, 51)
    default:
        return 255; // B_TRANSPARENT_MAGIC_CMAP8
    }
}

template <int Size> constexpr std::array<uint8, Size * Size> Icon(const char* const (&rows)[Size])
{
    std::array<uint8, Size * Size> bits{};
    for (int y = 0; y < Size; y++) {
        for (int x = 0; x < Size; x++)
            bits[y * Size + x] = IndexFor(rows[y][x]);
    }
    return bits;
}

constexpr auto kLargeIcon = Icon<B_LARGE_ICON>(kLargeIconArt);
constexpr auto kMiniIcon = Icon<B_MINI_ICON>(kMiniIconArt);

} // namespace

extern const app_resources kit_app_resources = {
    "application/x-vnd.tolvek-zentrel",
    B_SINGLE_LAUNCH,
    {0, 0, 0, B_APPV_BETA, 1, "Beta 1", "Beta 1 https://zentrel.example"},
    B_APP_MIME_TYPE,
    nullptr, // no supported types
    kMiniIcon.data(),
    kLargeIcon.data(),
};
