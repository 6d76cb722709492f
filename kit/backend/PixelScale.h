// How many display pixels one unit of the kit is: 1, 1.5, 2 or 3.
//
// The kit lays out, places and hit-tests in its own units; only what reaches
// the display grows. Kit pixel p covers the display pixels from
// ToDevice(p) = floor(N * p) up to ToDevice(p + 1) - 1: at scale 2 every kit
// pixel is a 2 x 2 block, at 1.5 the blocks are 1 and 2 pixels wide in turn.
// All arithmetic is exact (the scale is a whole number of halves).
#ifndef KIT_BACKEND_PIXEL_SCALE_H
#define KIT_BACKEND_PIXEL_SCALE_H

#include <SupportDefs.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace kit {

class PixelScale {
public:
    // Scale 1: a kit pixel is a display pixel.
    constexpr PixelScale() = default;

    // The allowed scale that `text` spells as a plain decimal ("2", "1.5",
    // "2.0"); none for anything else.
    static std::optional<PixelScale> Parse(const char* text);
    // The allowed scale nearest to `factor`, a tie going to the smaller;
    // none when the factor is not a positive finite number.
    static std::optional<PixelScale> Nearest(double factor);
    // What a desktop asks for: GDK_SCALE when it is a positive number, else
    // Xft.dpi / 96, each taken to the nearest allowed scale; 1 when neither
    // says. Either text may be null (not set).
    static PixelScale FromDesktop(const char* gdkScale, const char* xftDpi);

    float Factor() const { return float(fHalves) / 2; }
    bool IsUnit() const { return fHalves == 2; }

    // The first display pixel of kit pixel p; also the display size of p
    // kit pixels counted from 0.
    int32 ToDevice(int32 kitPixel) const
    {
        if (IsUnit())
            return kitPixel;
        return int32(FloorDiv(int64(kitPixel) * fHalves, 2));
    }
    // The kit pixel that covers display pixel d.
    int32 ToKit(int32 devicePixel) const
    {
        if (IsUnit())
            return devicePixel;
        return int32(FloorDiv((int64(devicePixel) + 1) * 2 + fHalves - 1, fHalves) - 1);
    }

    bool operator==(const PixelScale& other) const = default;

private:
    // The allowed scales, in halves.
    static constexpr int32 kAllowedHalves[] = {2, 3, 4, 6};

    explicit constexpr PixelScale(int32 halves) : fHalves(halves) {}
    static std::optional<double> Number(const char* text);
    static int64 FloorDiv(int64 a, int64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

    int32 fHalves = 2;
};

// A number written whole, from its first character to its last.
inline std::optional<double> PixelScale::Number(const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::optional<PixelScale> PixelScale::Parse(const char* text)
{
    // Digits with at most one point: no signs, exponents or blanks.
    if (text == nullptr || std::isdigit(static_cast<unsigned char>(*text)) == 0)
        return std::nullopt;
    bool point = false;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '.' && !point && std::isdigit(static_cast<unsigned char>(c[1])) != 0)
            point = true;
        else if (std::isdigit(static_cast<unsigned char>(*c)) == 0)
            return std::nullopt;
    }
    const std::optional<double> value = Number(text);
    for (int32 halves : kAllowedHalves) {
        if (value && *value * 2 == halves)
            return PixelScale(halves);
    }
    return std::nullopt;
}

inline std::optional<PixelScale> PixelScale::Nearest(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    // Up to half-way to the next scale, a tie included, is nearer this one.
    constexpr size_t kLast = std::size(kAllowedHalves) - 1;
    for (size_t i = 0; i < kLast; i++) {
        if (factor * 4 <= kAllowedHalves[i] + kAllowedHalves[i + 1])
            return PixelScale(kAllowedHalves[i]);
    }
    return PixelScale(kAllowedHalves[kLast]);
}

inline PixelScale PixelScale::FromDesktop(const char* gdkScale, const char* xftDpi)
{
    if (std::optional<double> scale = Number(gdkScale)) {
        if (std::optional<PixelScale> nearest = Nearest(*scale))
            return *nearest;
    }
    if (std::optional<double> dpi = Number(xftDpi)) {
        if (std::optional<PixelScale> nearest = Nearest(*dpi / 96))
            return *nearest;
    }
    return PixelScale();
}

} // namespace kit

#endif
