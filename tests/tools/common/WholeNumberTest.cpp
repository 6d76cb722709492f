// Whole numbers: digits and a '-' only, within bounds, and nothing written
// for a text that is refused; a '+' and 0x hexadecimal where asked for.
#include "WholeNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

using namespace tools;

namespace {

// The bounds are inclusive: -5 and 100 are accepted, their neighbours -6 and 101 refused. Leading
// zeros are allowed, so "0010" is 10.
TEST(WholeNumber, DigitsWithinTheBoundsOnly)
{
    struct Case {
        std::string text;
        std::optional<long> number; // nothing: refused
    };
    const std::vector<Case> cases = {
        {"10", 10},  {"100", 100}, {"-5", -5},   {"0010", 10},
        {"-6", {}},  {"101", {}},  {"", {}},     {"-", {}},
        {"+20", {}}, {" 20", {}},  {"20 ", {}},  {"20ms", {}},
        {"2e1", {}}, {"20.0", {}}, {"0x14", {}}, {"99999999999999999999", {}},
    };
    for (const Case& test : cases) {
        // No case expects 42, so it marks an untouched output: after a refusal the second check
        // falls back to 42 and fails if the parser wrote anything.
        long number = 42;
        EXPECT_EQ(ParseWhole(test.text, -5, 100, &number), test.number.has_value()) << test.text;
        EXPECT_EQ(number, test.number.value_or(42)) << test.text;
    }
}

TEST(WholeNumber, PlusAndHexadecimalWhereAsked)
{
    struct Case {
        std::string text;
        std::optional<long> number; // nothing: refused
    };
    // The limits assume a 64-bit long. LONG_MIN has a magnitude one above LONG_MAX, so
    // "9223372036854775808" is accepted only behind a '-'; reading the digits into a long and
    // negating afterwards would overflow.
    const std::vector<Case> cases = {
        {"+20", 20},
        {"0x14", 20},
        {"0X1f", 31},
        {"-0x14", -20},
        {"+0x14", 20},
        {"010", 10}, // decimal, never octal
        {"-9223372036854775808", LONG_MIN},
        {"0x7fffffffffffffff", LONG_MAX},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"0x8000000000000000", {}},
        {"0x", {}},
        {"0x-1", {}},
        {"+-1", {}},
        {"++1", {}},
        {"-+1", {}},
        {"0x1g", {}},
        {"1e3", {}},
    };
    for (const Case& test : cases) {
        long number = 42;
        // With both switches set, "+20" and "0x14" pass; the test above leaves them out and
        // expects the same texts refused.
        EXPECT_EQ(ParseWhole(test.text, LONG_MIN, LONG_MAX, &number, {.plus = true, .hex = true}),
                  test.number.has_value())
            << test.text;
        EXPECT_EQ(number, test.number.value_or(42)) << test.text;
    }
}

} // namespace
