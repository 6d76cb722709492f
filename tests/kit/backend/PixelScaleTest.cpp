// The scale a display draws at: the one asked for by name, the one a desktop
// asks for (GDK_SCALE, else Xft.dpi / 96, taken to the nearest allowed
// scale), and the exact mapping between kit and display pixels.
#include "kit/backend/PixelScale.h"

#include <gtest/gtest.h>

#include <optional>

using kit::PixelScale;

namespace {

float Factor(std::optional<PixelScale> scale)
{
    return scale ? scale->Factor() : 0;
}

} // namespace

TEST(PixelScale, ANamedScaleIsOneOfTheFourWrittenPlainly)
{
    const struct {
        const char* text;
        float factor; // 0: refused
    } kCases[] = {
        {"1", 1},     {"1.5", 1.5}, {"2", 2},  {"3", 3},   {"2.0", 2}, {"1.50", 1.5},
        {"03", 3},    {"2.5", 0},   {"4", 0},  {"0", 0},   {"0.5", 0}, {"-2", 0},
        {"+2", 0},    {"2e0", 0},   {" 2", 0}, {"2 ", 0},  {"2.", 0},  {".5", 0},
        {"1.5.0", 0}, {"two", 0},   {"", 0},   {"nan", 0}, {"inf", 0}, {"0x2", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Factor(PixelScale::Parse(c.text)), c.factor) << "'" << c.text << "'";
    EXPECT_FALSE(PixelScale::Parse(nullptr));
}

TEST(PixelScale, TheDesktopsScaleIsGdkScaleElseXftDpiTakenToTheNearest)
{
    const struct {
        const char* gdkScale; // null: not set
        const char* xftDpi;   // null: not in the resources
        float factor;
    } kCases[] = {
        {nullptr, nullptr, 1},
        {"2", nullptr, 2},
        {"2", "96", 2}, // GDK_SCALE wins
        {"1", "192", 1},
        {"1.5", nullptr, 1.5},
        {"3", nullptr, 3},
        {"4", nullptr, 3},    // above the largest: the largest
        {"0.5", nullptr, 1},  // below the smallest: the smallest
        {"1.25", nullptr, 1}, // a tie goes to the smaller
        {"2.5", nullptr, 2},
        {"1.8", nullptr, 2},
        {"1e308", nullptr, 3},
        {nullptr, "96", 1},
        {nullptr, "96.0", 1},
        {nullptr, "120", 1}, // 1.25, a tie
        {nullptr, "144", 1.5},
        {nullptr, "168", 1.5}, // 1.75, a tie
        {nullptr, "192", 2},
        {nullptr, "240", 2}, // 2.5, a tie
        {nullptr, "288", 3},
        {nullptr, "600", 3},
        {nullptr, "72", 1},
        // Junk is not a setting: the next source decides.
        {"abc", "192", 2},
        {"", "192", 2},
        {"0", "144", 1.5},
        {"-2", nullptr, 1},
        {"2x", nullptr, 1},
        {"nan", "192", 2},
        {"inf", nullptr, 1},
        {nullptr, "lots", 1},
        {nullptr, "-96", 1},
        {nullptr, "0", 1},
        {"junk", "junk", 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(PixelScale::FromDesktop(c.gdkScale, c.xftDpi).Factor(), c.factor)
            << "GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "(unset)")
            << " Xft.dpi=" << (c.xftDpi ? c.xftDpi : "(unset)");
    }
}

// Every display pixel belongs to exactly one kit pixel, the blocks follow
// each other without gaps, on both sides of 0, far out too.
TEST(PixelScale, KitPixelsTileTheDisplaysPixels)
{
    for (const char* name : {"1", "1.5", "2", "3"}) {
        const PixelScale scale = *PixelScale::Parse(name);
        SCOPED_TRACE(name);
        for (int32 base : {0, -100, 1 << 28, -(1 << 28)}) {
            for (int32 kit = base - 10; kit <= base + 10; kit++) {
                const int32 first = scale.ToDevice(kit);
                const int32 next = scale.ToDevice(kit + 1);
                ASSERT_GE(next - first, 1);
                ASSERT_LE(next - first, 3);
                for (int32 device = first; device < next; device++)
                    ASSERT_EQ(scale.ToKit(device), kit) << device;
            }
        }
    }
    const PixelScale half = *PixelScale::Parse("1.5");
    EXPECT_EQ(half.ToDevice(301), 451);
    EXPECT_EQ(half.ToDevice(-1), -2);
    EXPECT_EQ(PixelScale().ToDevice(-7), -7);
}
