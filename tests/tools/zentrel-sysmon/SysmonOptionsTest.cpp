/*
 * Checks how command-line arguments become a SysmonOptions: the defaults when none are given, the
 * accepted spellings, and the refusals. Parse returns an empty optional for bad input and puts the
 * reason into the string it is handed.
 */
#include "SysmonOptions.h"

#include <gtest/gtest.h>

using namespace tools;
using namespace tools::sysmon;

namespace {

TEST(SysmonOptionsTest, DefaultsAndGoodValues)
{
    std::string error;
    std::optional<SysmonOptions> options = SysmonOptions::Parse({}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->interval, std::chrono::seconds(1));
    EXPECT_FALSE(options->count.has_value());
    EXPECT_EQ(options->signature, "application/x-vnd.tolvek-zentrel");
    EXPECT_FALSE(options->noStart);

    options = SysmonOptions::Parse(
        {"--interval", "0.25", "--count", "3", "--signature", "application/x-test", "--no-start"},
        &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->interval, std::chrono::milliseconds(250));
    EXPECT_EQ(options->count, 3);
    EXPECT_EQ(options->signature, "application/x-test");
    EXPECT_TRUE(options->noStart);

    // The value may also follow an equals sign, and the ms suffix makes this the same interval as
    // the bare "0.25", which is in seconds.
    options = SysmonOptions::Parse({"--interval=250ms"}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->interval, std::chrono::milliseconds(250));
}

TEST(SysmonOptionsTest, BadValuesAreRefusedWithAReason)
{
    // Covers a missing or empty value, zero and negative numbers, non-finite and overly large
    // ones, an unknown suffix, a fraction or integer overflow in the count, and unknown arguments.
    const std::vector<std::vector<std::string>> bad = {
        {"--interval"},        {"--interval", "0"},   {"--interval", "-1"},
        {"--interval", "nan"}, {"--interval", "inf"}, {"--interval", "1x"},
        {"--interval", ""},    {"--interval", "1e9"}, {"--count", "0"},
        {"--count", "-2"},     {"--count", "2.5"},    {"--count", "99999999999999999999"},
        {"--signature", ""},   {"--verbose"},         {"extra"},
    };
    for (const std::vector<std::string>& args : bad) {
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(SysmonOptions::Parse(args, &error).has_value()) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

} // namespace
