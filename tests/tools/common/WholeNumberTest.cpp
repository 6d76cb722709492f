// Whole numbers from a command line: digits and a '-' only, within bounds,
// and nothing written for a text that is refused.
#include "WholeNumber.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tools;

namespace {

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
        long number = 42;
        EXPECT_EQ(ParseWhole(test.text, -5, 100, &number), test.number.has_value()) << test.text;
        EXPECT_EQ(number, test.number.value_or(42)) << test.text;
    }
}

} // namespace
