// Label texts measured with a font of 6 pixels per character, so that every
// step of the shortening shows.
#include "LabelText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float SixPerCharacter(const char* text)
{
    float width = 0;
    for (const char* c = text; *c != '\0'; c++) {
        if ((static_cast<unsigned char>(*c) & 0xc0) != 0x80)
            width += 6;
    }
    return width;
}

LabelText Label(float characters)
{
    return LabelText(6 * characters, SixPerCharacter);
}

TEST(LabelText, RangesShortenStepByStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        float characters;
        double minimum;
        double maximum;
        const char* expected;
    } cases[] = {
        {11, 5, 7, "5|7"},                             // fits: as it always was
        {20, 1678.93, 2060.44, "1678.9|2060.4"},       // fits
        {11, 1678.93, 2060.44, "1679|2060"},           // fewer digits
        {8, 0.13333, 10, "0.133|10"},                  // fewer digits
        {11, 123456.7, 2345678.9, "123k|2.35M"},       // suffixes
        {11, -0.85, -1e-9, "-850m|-1e-9"},             // a suffix, a short exponent
        {11, 3.4e38, -3.4e38, "3e38|-3e38"},           // one digit
        {7, 3.4e38, -3.4e38, "3e38|\xe2\x80\xa6"},     // only one number fits
        {11, -inf, inf, "-inf|inf"},                   // non-finite as printf has it
        {10, 0.0012345, 0.00056, "1.23m|560\xc2\xb5"}, // small suffixes
        {9, 0.0012345, 0.00056, "1m|0.56m"},           // one digit only where it keeps the lead
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Label(c.characters).Range(c.minimum, c.maximum), c.expected)
            << c.minimum << " " << c.maximum << " in " << c.characters;
    }
}

TEST(LabelText, ValuesKeepTheirLeadingDigitAndSign)
{
    const struct {
        float characters;
        double value;
        const char* expected;
    } cases[] = {
        {7, 2060.44, "2060.4"},   {7, 1e6, "1e+06"},   {7, 123456, "123.5k"},
        {5, 123, "123"},          {4, 123.4, "123"},   {4, 0.0005678, "568\xc2\xb5"},
        {5, 123456, "123k"},      {5, -1e-9, "-1e-9"}, {4, 98765, "99k"},
        {7, std::nan(""), "nan"}, {4, 3.4e38, "3e38"}, {3, 3.4e38, "\xe2\x80\xa6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Label(c.characters).Value(c.value), c.expected) << c.value;
}

TEST(LabelText, NamesEndWithAnEllipsisOnlyWhenCut)
{
    EXPECT_EQ(Label(6).Name("memory"), "memory");
    EXPECT_EQ(Label(5).Name("memory"), "memo\xe2\x80\xa6");
    EXPECT_EQ(Label(3).Name("d\xc3\xa9j\xc3\xa0vu"), "d\xc3\xa9\xe2\x80\xa6");
    EXPECT_EQ(Label(0).Name("x"), "\xe2\x80\xa6");
}

} // namespace
