/*
 * Draws shapes, masks and copies straight into a surface's memory, keeping a running box of what
 * was touched. Shapes work in kit pixels against fClip and come down to Span, Plot or Walk, which
 * clip before anything is stored. BlendMask and Copy work in surface pixels against fDeviceClip.
 * Colours are converted to the surface's own format once, in SetColors, so the shape loops store
 * ready values; masks and copies convert pixel by pixel where the formats require it.
 */
#include "kit/private/interface/Rasterizer.h"

#include "kit/private/interface/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace kit {

// fDeviceClip is computed from fClip, and fClip is cut to the surface first, so the members must
// stay declared in the order surface, clip, device clip.
Rasterizer::Rasterizer(const Surface& surface, PixelBox clip)
    : fSurface(surface), fClip(clip & surface.KitBox()),
      fDeviceClip(surface.ToDevice(fClip) & surface.Box())
{
    SetColors({0, 0, 0, 255}, {255, 255, 255, 255}, B_SOLID_HIGH);
}

void Rasterizer::SetColors(rgb_color high, rgb_color low, const pattern& fill)
{
    fHigh = Value(high);
    fLow = Value(low);
    fPattern = fill;
    // Equal rows alone are not enough: eight rows of 0xaa are equal but make stripes. Only all
    // 0x00 (low colour) or all 0xff (high colour) counts as solid.
    fSolid =
        std::all_of(fill.data, fill.data + 8, [&](uint8 row) { return row == fill.data[0]; }) &&
        (fill.data[0] == 0 || fill.data[0] == 0xff);
}

uint32 Rasterizer::Value(rgb_color color) const
{
    if (fSurface.space == B_CMAP8)
        return Palette::Kit().IndexFor(color);
    return ColorWord(color);
}

bool Rasterizer::HighAt(int32 x, int32 y) const
{
    if (fSolid)
        return fPattern.data[0] != 0;
    // The top bit is the leftmost pixel: x = 10 gives column 2 and a shift of 5. The phase hangs
    // on the surface's origin and not on the shape, so neighbouring fills join without a seam.
    return (fPattern.data[y & 7] >> (7 - (x & 7))) & 1;
}

// Does no clipping and no Touch; callers do both.
void Rasterizer::Put(int32 x, int32 y)
{
    const uint32 value = HighAt(x, y) ? fHigh : fLow;
    if (fSurface.scale.IsUnit()) {
        Store(x, y, value);
        return;
    }
    const PixelBox block = fSurface.ToDevice({x, y, x, y});
    for (int32 row = block.top; row <= block.bottom; row++)
        for (int32 column = block.left; column <= block.right; column++)
            Store(column, row, value);
}

void Rasterizer::Store(int32 x, int32 y, uint32 value)
{
    if (fSurface.space == B_CMAP8)
        fSurface.Row8(y)[x] = uint8(value);
    else
        fSurface.Row32(y)[x] = value;
}

void Rasterizer::Plot(int32 x, int32 y)
{
    if (!fClip.Contains(x, y))
        return;
    Put(x, y);
    Touch({x, y, x, y});
}

// Ends that cross after clipping, or that were passed crossed, draw nothing. FillPolygon and
// FillBoxAround rely on this for empty runs.
void Rasterizer::Span(int32 y, int32 x0, int32 x1)
{
    if (y < fClip.top || y > fClip.bottom)
        return;
    x0 = std::max(x0, fClip.left);
    x1 = std::min(x1, fClip.right);
    if (x0 > x1)
        return;
    Touch({x0, y, x1, y});
    if (!fSolid) {
        for (int32 x = x0; x <= x1; x++)
            Put(x, y);
        return;
    }
    // A solid run fills its surface pixels row by row.
    const PixelBox run = fSurface.ToDevice({x0, y, x1, y});
    for (int32 row = run.top; row <= run.bottom; row++) {
        if (fSurface.space == B_CMAP8)
            std::fill(fSurface.Row8(row) + run.left, fSurface.Row8(row) + run.right + 1,
                      uint8(SolidValue()));
        else
            std::fill(fSurface.Row32(row) + run.left, fSurface.Row32(row) + run.right + 1,
                      SolidValue());
    }
}

uint32 Rasterizer::SolidValue() const
{
    return fPattern.data[0] != 0 ? fHigh : fLow;
}

// Every pixel of the Bresenham line inside the clip, both ends included.
template <typename Write> void Rasterizer::Walk(IntPoint from, IntPoint to, Write write)
{
    // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx = 3,
    // dy = -1 and error starts at 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
    const int32 dx = std::abs(to.x - from.x);
    const int32 dy = -std::abs(to.y - from.y);
    const int32 stepX = from.x < to.x ? 1 : -1;
    const int32 stepY = from.y < to.y ? 1 : -1;
    int32 error = dx + dy;
    IntPoint at = from;
    for (;;) {
        // Clipping tests each pixel and leaves the end points alone, so the visible part of a line
        // has the same pixels whatever the clip. The walk still costs the line's full length.
        if (fClip.Contains(at.x, at.y))
            write(at.x, at.y);
        if (at.x == to.x && at.y == to.y)
            break;
        // Taken once before both tests, so that a step in x does not sway the decision on y; both
        // may step, which makes a diagonal move.
        const int32 twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.y += stepY;
        }
    }
}

void Rasterizer::Line(IntPoint from, IntPoint to)
{
    // The bounding box is recorded, cut to the clip by Touch, so it can be larger than the pixels
    // the line really wrote.
    Touch({std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
           std::max(from.y, to.y)});
    // A solid colour is stored straight, without the pattern's test per
    // pixel: traces are drawn so, hundreds of segments a pulse.
    if (!fSolid || !fSurface.scale.IsUnit()) {
        Walk(from, to, [this](int32 x, int32 y) { Put(x, y); });
    } else if (fSurface.space == B_CMAP8) {
        const auto value = uint8(SolidValue());
        Walk(from, to, [this, value](int32 x, int32 y) { fSurface.Row8(y)[x] = value; });
    } else {
        const uint32 value = SolidValue();
        Walk(from, to, [this, value](int32 x, int32 y) { fSurface.Row32(y)[x] = value; });
    }
}

void Rasterizer::StrokeBox(const PixelBox& box)
{
    if (box.IsEmpty())
        return;
    Span(box.top, box.left, box.right);
    Span(box.bottom, box.left, box.right);
    // The corners belong to the two spans, so the sides start one row in; a box one or two rows
    // high has no side rows.
    for (int32 y = box.top + 1; y < box.bottom; y++) {
        Plot(box.left, y);
        Plot(box.right, y);
    }
}

void Rasterizer::FillBox(const PixelBox& box)
{
    // Clipping up front limits the loop to visible rows, however tall the box is.
    PixelBox area = box & fClip;
    for (int32 y = area.top; y <= area.bottom; y++)
        Span(y, area.left, area.right);
}

void Rasterizer::FillBoxAround(const PixelBox& box, const std::vector<PixelBox>& holes)
{
    const PixelBox area = box & fClip;
    // Sorted once, left to right: each row then walks the holes it crosses.
    std::vector<PixelBox> sorted;
    std::copy_if(holes.begin(), holes.end(), std::back_inserter(sorted),
                 [](const PixelBox& hole) { return !hole.IsEmpty(); });
    std::sort(sorted.begin(), sorted.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.left < b.left; });
    for (int32 y = area.top; y <= area.bottom; y++) {
        int32 x = area.left;
        for (const PixelBox& hole : sorted) {
            if (y < hole.top || y > hole.bottom)
                continue;
            // Fills the gap before the hole. With an area of 0..9 and holes 2..3 and 3..5, the
            // spans are 0..1, then 4..2, which is empty, then 6..9.
            Span(y, x, std::min(hole.left - 1, area.right));
            // The maximum keeps x from moving back when a hole ends inside an earlier, wider one.
            x = std::max(x, hole.right + 1);
        }
        Span(y, x, area.right);
    }
}

void Rasterizer::Polyline(const std::vector<IntPoint>& points, bool closed)
{
    if (points.empty())
        return;
    if (points.size() == 1) {
        Plot(points[0].x, points[0].y);
        return;
    }
    for (size_t i = 1; i < points.size(); i++)
        Line(points[i - 1], points[i]);
    if (closed)
        Line(points.back(), points.front());
}

void Rasterizer::FillPolygon(const std::vector<IntPoint>& points)
{
    if (points.empty())
        return;
    auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                           [](IntPoint a, IntPoint b) { return a.y < b.y; });
    int32 top = std::max(low->y, fClip.top);
    int32 bottom = std::min(high->y, fClip.bottom);
    std::vector<double> crossings;
    for (int32 y = top; y <= bottom; y++) {
        crossings.clear();
        for (size_t i = 0; i < points.size(); i++) {
            IntPoint a = points[i];
            // The index wraps, so the last point joins the first. A horizontal edge fails both
            // tests below, which also keeps the division from meeting a zero height.
            IntPoint b = points[(i + 1) % points.size()];
            // Half-open in y, so that a vertex shared by two edges counts once.
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                crossings.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit. A pair covers left <= x < right: crossings
        // 2.5 and 6.0 fill pixels 3..5.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            Span(y, int32(std::ceil(crossings[i])), int32(std::ceil(crossings[i + 1])) - 1);
    }
    // The half-open tests leave out the lowest row and right-hand edges that fall on whole pixels;
    // the outline supplies them. It also draws polygons that are a single point or a flat line.
    Polyline(points, true);
}

// Gives an opaque word for either format, with the surface's own alpha byte overridden.
uint32 Rasterizer::ReadWord(const Surface& surface, int32 x, int32 y) const
{
    if (surface.space == B_CMAP8)
        return Palette::Kit().Word(surface.Row8(y)[x]);
    return surface.Row32(y)[x] | 0xff000000u;
}

void Rasterizer::WriteWord(int32 x, int32 y, uint32 word)
{
    if (fSurface.space == B_CMAP8)
        fSurface.Row8(y)[x] = Palette::Kit().IndexFor(WordColor(word));
    else
        fSurface.Row32(y)[x] = word;
}

void Rasterizer::BlendMask(IntPoint leftTop, const uint8* coverage, int32 width, int32 height,
                           int32 pitch, rgb_color color)
{
    // The clip narrows the loops only; mask bytes are still indexed from leftTop, so a mask that
    // starts off the clip shows its proper part.
    PixelBox area =
        PixelBox{leftTop.x, leftTop.y, leftTop.x + width - 1, leftTop.y + height - 1} & fDeviceClip;
    const int32 channels[3] = {color.red, color.green, color.blue};
    // Full coverage is the colour itself, whatever lies under it.
    const uint32 opaque = ColorWord(color);
    for (int32 y = area.top; y <= area.bottom; y++) {
        const uint8* row = coverage + ptrdiff_t(y - leftTop.y) * pitch;
        for (int32 x = area.left; x <= area.right; x++) {
            int32 alpha = row[x - leftTop.x];
            // Skipping zero coverage leaves the stored pixel as it is, with no trip through the
            // palette's nearest match.
            if (alpha == 0)
                continue;
            if (alpha == 255) {
                WriteWord(x, y, opaque);
                continue;
            }
            uint32 under = ReadWord(fSurface, x, y);
            uint32 word = 0xff000000u;
            for (int32 c = 0; c < 3; c++) {
                int32 shift = 16 - 8 * c;
                int32 below = int32((under >> shift) & 0xff);
                // Adding 127 rounds the division to nearest. Channel 200 at alpha 128 over 100
                // gives (25600 + 12700 + 127) / 255 = 150.
                int32 mixed = (channels[c] * alpha + below * (255 - alpha) + 127) / 255;
                word |= uint32(mixed) << shift;
            }
            WriteWord(x, y, word);
        }
    }
    TouchDevice(area);
}

void Rasterizer::Copy(const Surface& source, const PixelBox& from, const PixelBox& kitTo)
{
    PixelBox sourceArea = from & source.Box();
    const PixelBox to = fSurface.ToDevice(kitTo);
    if (sourceArea.IsEmpty() || to.IsEmpty())
        return;
    PixelBox area = to & fDeviceClip;
    if (area.IsEmpty())
        return;
    // The source column of every destination column, or -1 outside the source.
    std::vector<int32> columns(size_t(area.Width()));
    for (int32 x = area.left; x <= area.right; x++) {
        // The position is measured from the unclipped boxes, so clipping does not shift the
        // scaling. With 4 source columns over 8, offset 5 reads column 5 * 4 / 8 = 2. The product
        // is 64-bit because two large widths can overflow 32 bits.
        int32 sx = from.left + int32(int64(x - to.left) * from.Width() / to.Width());
        // Source columns in range are never negative, so -1 is free to mean that the destination
        // pixel is left alone.
        columns[size_t(x - area.left)] = sx >= sourceArea.left && sx <= sourceArea.right ? sx : -1;
    }
    // The reference to entry 0 is used as the start of the whole table, so Word must keep
    // returning a reference into contiguous storage.
    const uint32* palette = &Palette::Kit().Word(0);
    if (from.Width() == to.Width() && from.Height() == to.Height() && source.space == B_CMAP8 &&
        fSurface.space == B_RGB32) {
        const IntPoint shift{from.left - to.left, from.top - to.top};
        // The source pixels that exist, moved to the destination: from.left 10 and to.left 30 give
        // a shift of -20, so source column 10 lands on 30. Intersecting with this replaces the
        // per-pixel range tests of the general loop.
        const PixelBox reached{sourceArea.left - shift.x, sourceArea.top - shift.y,
                               sourceArea.right - shift.x, sourceArea.bottom - shift.y};
        CopyIndexed(source, palette, shift, area & reached);
        return;
    }
    for (int32 y = area.top; y <= area.bottom; y++) {
        int32 sy = from.top + int32(int64(y - to.top) * from.Height() / to.Height());
        if (sy < sourceArea.top || sy > sourceArea.bottom)
            continue;
        for (int32 x = area.left; x <= area.right; x++) {
            int32 sx = columns[size_t(x - area.left)];
            if (sx < 0)
                continue;
            if (fSurface.space == B_RGB32) {
                fSurface.Row32(y)[x] = source.space == B_CMAP8 ? palette[source.Row8(sy)[sx]]
                                                               : source.Row32(sy)[sx] | 0xff000000u;
            } else if (source.space == B_CMAP8) {
                // Indices pass unchanged between 8-bit surfaces. This keeps
                // B_TRANSPARENT_MAGIC_CMAP8, which a conversion through IndexFor would replace
                // with another entry.
                fSurface.Row8(y)[x] = source.Row8(sy)[sx];
            } else {
                WriteWord(x, y, source.Row32(sy)[sx]);
            }
        }
    }
    // Records the whole clipped target, including rows and columns skipped for want of source
    // pixels.
    TouchDevice(area);
}

// An unscaled copy of 8-bit indices into 32-bit words, through the palette's
// table: `shift` takes a destination pixel to its source pixel.
void Rasterizer::CopyIndexed(const Surface& source, const uint32* palette, IntPoint shift,
                             const PixelBox& area)
{
    if (area.IsEmpty())
        return;
    const int32 width = area.Width(); // the words written could alias `area`
    for (int32 y = area.top; y <= area.bottom; y++) {
        const uint8* from = source.Row8(y + shift.y) + area.left + shift.x;
        uint32* to = fSurface.Row32(y) + area.left;
        for (int32 x = 0; x < width; x++)
            to[x] = palette[from[x]];
    }
    TouchDevice(area);
}

} // namespace kit
