// zentrel-icons: writes the application's own icon, as the program carries
// it in its resources, for desktops: hicolor PNGs of 16, 32 and 48 pixels and
// a scalable SVG, under the folder given (OUT/16x16/apps/zentrel.png, ...,
// OUT/scalable/apps/zentrel.svg). Run at build time.
#include <AppResources.h>
#include <GraphicsDefs.h>

#include "kit/private/image/PngWriter.h"
#include "kit/private/interface/Palette.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pixels run row by row from the top left, so the one at (x, y) is at y * size + x. Expand and
// Resample both build the vector with exactly size * size entries, which the indexing below relies
// on.
struct Picture {
    int size;
    std::vector<uint32> pixels; // 0xAARRGGBB, transparent black where the icon is clear
};

// `indices` must hold at least size * size bytes, since the length is taken from `size` alone.
// Resources carry the icons as bare pointers, so the caller pairs each one with its matching size
// constant.
Picture Expand(const uint8* indices, int size)
{
    Picture picture{size, std::vector<uint32>(size_t(size) * size_t(size))};
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        // The clear index is tested before the palette is asked, because it stands for "no pixel"
        // and not for a colour. The OR makes the other pixels fully opaque whatever the palette
        // word holds in its top byte.
        picture.pixels[i] = indices[i] == B_TRANSPARENT_MAGIC_CMAP8
                                ? 0
                                : kit::Palette::Kit().Word(indices[i]) | 0xff000000;
    }
    return picture;
}

// The picture resampled to `size` pixels: each new pixel the area-weighted
// mean of the old pixels it covers, in premultiplied alpha.
Picture Resample(const Picture& from, int size)
{
    Picture to{size, std::vector<uint32>(size_t(size) * size_t(size))};
    // Old pixels per new pixel: 32 to 48 gives 2/3, so new column 1 covers old positions 0.667 to
    // 1.333.
    const double scale = double(from.size) / size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = int(y * scale); sy < std::ceil((y + 1) * scale); sy++) {
                const double h =
                    std::min<double>(sy + 1, (y + 1) * scale) - std::max(double(sy), y * scale);
                for (int sx = int(x * scale); sx < std::ceil((x + 1) * scale); sx++) {
                    // The part of the old column that lies inside the new pixel. In the 32 to 48
                    // case, new column 1 takes 1/3 from old column 0 and 1/3 from old column 1.
                    const double w =
                        std::min<double>(sx + 1, (x + 1) * scale) - std::max(double(sx), x * scale);
                    const uint32 p = from.pixels[size_t(sy) * size_t(from.size) + size_t(sx)];
                    const double a = (p >> 24) / 255.0 * w * h;
                    // Colours are summed weighted by alpha, so a clear neighbour, stored as black,
                    // cannot darken the edge of the icon.
                    sum[0] += a;
                    for (int c = 0; c < 3; c++)
                        sum[c + 1] += ((p >> (16 - 8 * c)) & 0xff) * a;
                }
            }
            const double area = scale * scale;
            // Four opaque pixels that each give 1/3 by 1/3 sum to 4/9, which is the whole area at
            // a scale of 2/3, so alpha comes out as 255. Colour is divided by the alpha sum
            // instead, which undoes the weighting; a sum of zero skips that division and leaves
            // transparent black.
            uint32 pixel = uint32(std::lround(sum[0] / area * 255)) << 24;
            for (int c = 0; c < 3 && sum[0] > 0; c++)
                pixel |= uint32(std::lround(sum[c + 1] / sum[0])) << (16 - 8 * c);
            to.pixels[size_t(y) * size_t(size) + size_t(x)] = pixel;
        }
    }
    return to;
}

// One rectangle per run of equal pixels in a row, on a grid of the icon's
// own pixels.
std::string Svg(const Picture& picture)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(picture.size) + "\" height=\"" + std::to_string(picture.size) +
                      "\" viewBox=\"0 0 " + std::to_string(picture.size) + " " +
                      std::to_string(picture.size) + "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < picture.size; y++) {
        // The step is the run's length, set at the end of the body. The top row of the large icon
        // is one clear pixel, 30 black ones and one clear pixel, and so becomes a single rectangle
        // at x 1, 30 wide.
        for (int x = 0; x < picture.size;) {
            const uint32 p = picture.pixels[size_t(y) * size_t(picture.size) + size_t(x)];
            int run = 1;
            while (x + run < picture.size &&
                   picture.pixels[size_t(y) * size_t(picture.size) + size_t(x + run)] == p)
                run++;
            // Clear runs are left out, and the background shows through. The fill drops the alpha
            // byte, which loses nothing here because Expand makes pixels either clear or fully
            // opaque.
            if ((p >> 24) != 0) {
                char rect[128];
                snprintf(rect, sizeof rect,
                         "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n",
                         x, y, run, unsigned(p & 0xffffff));
                svg += rect;
            }
            x += run;
        }
    }
    return svg + "</svg>\n";
}

bool Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A stream that failed to open or to write stays failed, so this one test after the flush
    // covers all three steps. Without the flush, an error in writing the last buffered bytes would
    // come after the result was returned.
    return bool(out.flush());
}

bool WritePng(const fs::path& folder, const Picture& picture)
{
    const std::string size = std::to_string(picture.size);
    const std::string png = kit::PngWriter::Encode(picture.pixels.data(), picture.size,
                                                   picture.size, picture.size, true);
    // An empty encoding counts as a failure and creates no file.
    return !png.empty() && Write(folder / (size + "x" + size) / "apps" / "zentrel.png", png);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || kit_app_resources.mini_icon == nullptr ||
        kit_app_resources.large_icon == nullptr) {
        std::fprintf(stderr, "usage: zentrel-icons FOLDER (for a program with icons)\n");
        return 1;
    }
    const fs::path folder = argv[1];
    // The 16 pixel icon has its own drawing and is not scaled down from the large one; the 48
    // pixel PNG and the SVG both derive from the large one.
    const Picture mini = Expand(kit_app_resources.mini_icon, B_MINI_ICON);
    const Picture large = Expand(kit_app_resources.large_icon, B_LARGE_ICON);
    // The chain stops at the first failure, and files written before it stay in place.
    const bool written = WritePng(folder, mini) && WritePng(folder, large) &&
                         WritePng(folder, Resample(large, 48)) &&
                         Write(folder / "scalable" / "apps" / "zentrel.svg", Svg(large));
    if (!written) {
        std::fprintf(stderr, "zentrel-icons: cannot write the icons under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
