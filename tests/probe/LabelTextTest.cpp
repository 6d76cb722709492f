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

struct RangeCase {
    float characters;
    double minimum;
    double maximum;
    const char* expected;
};

template <size_t N> void ExpectRanges(const RangeCase (&cases)[N])
{
    for (const auto& c : cases) {
        EXPECT_EQ(Label(c.characters).Range(c.minimum, c.maximum), c.expected)
            << c.minimum << " " << c.maximum << " in " << c.characters;
    }
}

TEST(LabelText, RangesShortenStepByStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const RangeCase cases[] = {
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
    ExpectRanges(cases);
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

// Ends that differ never read alike: a form that rounds them together is
// passed over, and failing all forms the range is its low end and its span
// ("+…" when even the span does not fit).
TEST(LabelText, RangeEndsThatDifferReadDifferently)
{
    const RangeCase cases[] = {
        {13, 1012.8, 1013.2, "1012.8|1013.2"}, // fits as it is
        {11, 1012.8, 1013.2, "1012.8 +0.4"},   // "1013|1013" is no range
        {9, 1012.8, 1013.2, "1013 +0.4"},      //
        {11, 0.0003, 0.000304, "300\xc2\xb5|304\xc2\xb5"},
        {9, 99999, 100001, "99999 +2"},              // "100k|100k" would hide the change
        {9, 5, 5, "5|5"},                            // equal ends may read alike
        {9, 7e5, 7e5, "700k|700k"},                  //
        {8, 16470, 16470.0001, "16k +\xe2\x80\xa6"}, // no span fits: the low end
        {4, 1012.8, 1013.2, "\xe2\x80\xa6"},         // nothing fits whole
    };
    ExpectRanges(cases);
}

// The value label takes the range's notation, so that "0.0003" never
// stands beside "300\xb5|310\xb5"; a plain range leaves the value its digits.
TEST(LabelText, AValueReadsAsItsRangeDoes)
{
    LabelText::Notation notation = LabelText::Notation::Plain;
    EXPECT_EQ(Label(9).Range(0.0003, 0.00031, &notation), "300\xc2\xb5|310\xc2\xb5");
    EXPECT_EQ(notation, LabelText::Notation::Compact);
    EXPECT_EQ(Label(7).Value(0.0003, notation), "300\xc2\xb5");
    EXPECT_EQ(Label(7).Value(0.0003), "0.0003");

    EXPECT_EQ(Label(9).Range(-2.25, -2.25, &notation), "-2.2|-2.2");
    EXPECT_EQ(notation, LabelText::Notation::Plain);
    EXPECT_EQ(Label(7).Value(-2.25, notation), "-2.25");
}

// A cut name keeps its start and its end, so rows that differ at the end
// read differently; a title keeps its start.
TEST(LabelText, NamesKeepBothEndsAndTitlesTheirStart)
{
    const struct {
        float characters;
        const char* name;
        const char* expected;
    } cases[] = {
        {6, "memory", "memory"},
        {5, "memory", "me\xe2\x80\xa6ry"},
        {11, "api.latency.p90", "api.l\xe2\x80\xa6y.p90"},
        {11, "api.latency.p99", "api.l\xe2\x80\xa6y.p99"},
        {4, "d\xc3\xa9j\xc3\xa0vu", "d\xc3\xa9\xe2\x80\xa6u"}, // whole characters
        {2, "xyz", "x\xe2\x80\xa6"},
        {0, "x", "\xe2\x80\xa6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Label(c.characters).Name(c.name), c.expected) << c.name;
    EXPECT_EQ(Label(6).Title("memory"), "memory");
    EXPECT_EQ(Label(5).Title("memory"), "memo\xe2\x80\xa6");
    EXPECT_EQ(Label(3).Title("d\xc3\xa9j\xc3\xa0vu"), "d\xc3\xa9\xe2\x80\xa6");
}

} // namespace
