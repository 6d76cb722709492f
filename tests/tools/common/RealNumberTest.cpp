// Real numbers in the tools' one grammar: what each syntax adds, where the
// number ends, out-of-range magnitudes both ways, for floats and doubles;
// and the short-decimal fast path against from_chars.
#include "RealNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace tools;

namespace {

// Takes neither a leading plus nor the words for infinity and NaN. kPlus adds the plus sign, and
// kAll adds both.
constexpr RealSyntax kPlain;
constexpr RealSyntax kPlus{.plus = true};
constexpr RealSyntax kAll{.plus = true, .special = true};

// One text with the result expected of it. The value counts only when read is kNumber.
template <typename Real> struct Case {
    std::string text;
    RealSyntax syntax;
    RealRead read;
    Real value = 0; // for kNumber
};

template <typename Real> void ExpectAll(const std::vector<Case<Real>>& cases)
{
    for (const Case<Real>& test : cases) {
        // A refused text must leave the output alone, so 42 has to be there still after kNotNumber
        // or kOutOfRange.
        Real value = 42;
        ASSERT_EQ(ReadReal(test.text, test.syntax, &value), test.read) << test.text;
        const Real expected = test.read == RealRead::kNumber ? test.value : Real(42);
        // NaN is not equal to itself, so it needs its own test and must skip the comparison below.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << test.text;
            continue;
        }
        EXPECT_EQ(value, expected) << test.text;
        // 0 and -0 compare equal, so only the sign bit shows that "-0" kept its sign.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << test.text;
    }
}

constexpr RealRead kNumber = RealRead::kNumber;
constexpr RealRead kNot = RealRead::kNotNumber;
constexpr RealRead kRange = RealRead::kOutOfRange;

TEST(RealNumber, DoublesInEachSyntax)
{
    // Four hundred digits with no exponent are beyond the largest double, about 1.8e308. The tiny
    // text is 1e-401, below the smallest one, so both ends of the range are reached by digits
    // alone.
    const std::string nines(400, '9');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // Large though its exponent is negative: 1e500 times 1e-100.
    const std::string large = "1" + std::string(500, '0') + "e-100";
    // The same text appears with several syntaxes where the answer depends on them: "+1" is no
    // number in kPlain but is 1 in kPlus.
    ExpectAll<double>({
        {"12", kPlain, kNumber, 12},
        {"-0", kPlain, kNumber, -0.0},
        {"-0.5", kPlain, kNumber, -0.5},
        {".5", kPlain, kNumber, 0.5},
        {"5.", kPlain, kNumber, 5},
        {"1E+2", kPlain, kNumber, 100},
        {"0.1", kPlain, kNumber, 0.1},
        {"123456789012345", kPlain, kNumber, 123456789012345.0},
        {"1234567890123456789", kPlain, kNumber, 1234567890123456789.0},
        {"+1", kPlain, kNot},
        {"+1", kPlus, kNumber, 1},
        {"+-1", kPlus, kNot},
        {"++1", kAll, kNot},
        {"+", kAll, kNot},
        {"-", kAll, kNot},
        {"", kAll, kNot},
        {".", kAll, kNot},
        {" 1", kAll, kNot},
        {"1 ", kAll, kNot},
        {"1e", kAll, kNot},
        {"1,5", kAll, kNot},
        {"1_0", kAll, kNot},
        {"0x10", kAll, kNot},
        {"0x1p3", kAll, kNot},
        {"inf", kPlus, kNot},
        {"nan", kPlus, kNot},
        {"inf", kAll, kNumber, INFINITY},
        {"-Infinity", kAll, kNumber, -INFINITY},
        {"+Inf", kAll, kNumber, INFINITY},
        {"NaN", kAll, kNumber, NAN},
        {"infx", kAll, kNot},
        // Too large: infinite where the syntax has infinities, else refused.
        {"1e999", kPlain, kRange},
        {"1e999", kAll, kNumber, INFINITY},
        {"-1e999", kAll, kNumber, -INFINITY},
        {nines, kPlus, kRange},
        {large, kPlain, kRange},
        // Too small: the zero it rounds to, in every syntax.
        {"1e-999", kPlain, kNumber, 0},
        {"-1e-999", kAll, kNumber, -0.0},
        {tiny, kPlain, kNumber, 0},
        {"5e-324", kPlain, kNumber, 5e-324},
    });
}

TEST(RealNumber, FloatsRoundAtTheirOwnRange)
{
    // 1e39 is an ordinary double but too large for a float, so the range has to be judged for the
    // type asked for. 3.4028236e38 lies just above the largest float and rounds to infinity. 1e-40
    // is below the normal floats but must be kept as a subnormal, not become zero.
    ExpectAll<float>({
        {"2.5", kPlain, kNumber, 2.5f},
        {"12345678901", kPlain, kNumber, 12345678901.0f},
        {"0.00000001", kPlain, kNumber, 1e-8f},
        {"1e39", kPlain, kRange},
        {"1e39", kAll, kNumber, INFINITY},
        {"3.4028236e38", kAll, kNumber, INFINITY},
        {"-1e39", kAll, kNumber, -INFINITY},
        {"1e-50", kPlain, kNumber, 0},
        {"-1e-50", kPlain, kNumber, -0.0f},
        {"1e-40", kPlain, kNumber, 1e-40f},
    });
}

// The one-pass reading of short decimals gives what from_chars gives.
template <typename Real> void ExpectShortDecimalsAgree(uint64_t most)
{
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; i++) {
        std::string text = std::to_string(random() % most);
        // The position runs from before the first digit to after the last. For "123", 0 gives
        // ".123" and 2 gives "12.3", while 3 leaves it a whole number.
        const size_t point = random() % (text.size() + 1);
        if (point < text.size())
            text.insert(point, ".");
        if (random() % 2)
            text.insert(0, "-");
        Real fast = 0, exact = 0;
        // The returned length must cover the whole text, which shows that the fast path read it
        // and did not decline.
        ASSERT_EQ(ShortDecimalLength(text, &fast), text.size()) << text;
        std::from_chars(text.data(), text.data() + text.size(), exact);
        ASSERT_EQ(fast, exact) << text;
    }
}

TEST(RealNumber, ShortDecimalsAgreeWithFromChars)
{
    // The limits keep the digits exact in each type: at most 9999999 for a float, below 2^24, and
    // fifteen digits for a double, below 2^53.
    ExpectShortDecimalsAgree<float>(10000000);
    ExpectShortDecimalsAgree<double>(1000000000000000);
}

} // namespace
