// The command line.
#include "FeedOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tools;
using namespace tools::feed;

namespace {

// Lets each test pass a braced list. The program's own name is not part of it: an empty list is a
// command line without arguments.
std::optional<FeedOptions> Parse(const std::vector<std::string>& args, std::string* error)
{
    return FeedOptions::Parse(args, error);
}

TEST(FeedOptions, Defaults)
{
    std::string error;
    const auto options = Parse({}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->id, "zentrel-feed");
    EXPECT_EQ(options->format, LineFormat::Detect);
    EXPECT_EQ(options->maxLine, size_t(1) << 20);
    EXPECT_EQ(options->batch, 65536u);
    EXPECT_EQ(options->flushMs, 20);
    // Pulse rate and position stay unset rather than taking a default value, so "not given" can be
    // told from any value given.
    EXPECT_FALSE(options->window.pulseRate.has_value());
    EXPECT_FALSE(options->window.position.has_value());
    // Without a file argument the list still holds one entry, "-", so the inputs are not empty.
    EXPECT_EQ(options->inputs, std::vector<std::string>{"-"});
}

TEST(FeedOptions, EveryOption)
{
    std::string error;
    // Values come both as the next argument and after '='. The "--" ends the options, so the
    // "--tee" behind it is an input, while the earlier one sets the flag.
    const auto options = Parse({"--id",
                                "vm",
                                "--names=a,b,,c",
                                "--format",
                                "pairs",
                                "--strict",
                                "--max-line",
                                "100",
                                "--batch=10",
                                "--flush",
                                "0",
                                "--pulse-rate",
                                "100ms",
                                "--position=40,-60",
                                "--tee",
                                "--no-start",
                                "--verbose",
                                "--explain=20",
                                "--window-per-key",
                                "--signature",
                                "application/x-other",
                                "a.csv",
                                "-",
                                "--",
                                "--tee"},
                               &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->id, "vm");
    // The empty name between the two commas is kept, so "c" stays fourth instead of moving up to
    // third place.
    EXPECT_EQ(options->names, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(options->format, LineFormat::Pairs);
    EXPECT_TRUE(options->strict && options->tee && options->noStart && options->verbose &&
                options->windowPerKey);
    EXPECT_EQ(options->maxLine, 100u);
    EXPECT_EQ(options->batch, 10u);
    EXPECT_EQ(options->flushMs, 0);
    // The rate is held in microseconds: "100ms" is 100 * 1000 = 100000. The flush interval above
    // is held in milliseconds.
    EXPECT_EQ(options->window.pulseRate, 100000.0f);
    EXPECT_EQ(options->window.position, BPoint(40, -60));
    EXPECT_EQ(options->explain, 20u);
    EXPECT_EQ(options->signature, "application/x-other");
    EXPECT_EQ(options->inputs, (std::vector<std::string>{"a.csv", "-", "--tee"}));
}

TEST(FeedOptions, RefusedWithAReason)
{
    // Each message is compared whole, so rewording one in the parser means changing it here. The
    // cases tell apart a missing value ("--id") from an empty one ("--id="), and a text that is no
    // duration ("inf") from a duration out of range ("2h"). "-1" after "--flush" is taken as its
    // value, not as another option. Whole numbers are tried just outside their range: 0 and
    // 16777217 for a batch of 1 to 16777216.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--id"}, "--id needs a value"},
        {{"--id="}, "--id: '' is empty"},
        {{"--format", "xml"}, "--format: 'xml' is not columns, pairs, json or auto"},
        {{"--batch", "0"}, "--batch: '0' is not a whole number from 1 to 16777216"},
        {{"--explain", "0"}, "--explain: '0' is not a whole number from 1 to 1000000000"},
        {{"--batch", "16777217"}, "--batch: '16777217' is not a whole number from 1 to 16777216"},
        {{"--max-line", "15"}, "--max-line: '15' is not a whole number from 16 to 1073741824"},
        {{"--flush", "-1"}, "--flush: '-1' is not a duration"},
        {{"--flush", "2h"}, "--flush: '2h' is not from 0s to 1h"},
        {{"--pulse-rate", "0"}, "--pulse-rate: '0' is not from 1us to 1h"},
        {{"--pulse-rate", "inf"}, "--pulse-rate: 'inf' is not a duration"},
        {{"--position", "1"}, "--position: '1' is not X,Y"},
        {{"--position", "1,2,3"}, "--position: '1,2,3' is not X,Y"},
        {{"--position", "1,nan"}, "--position: '1,nan' is not X,Y"},
        {{"--strict=yes"}, "--strict takes no value"},
    };
    for (const auto& [args, reason] : cases) {
        // A fresh string for each case, so a reason left by the one before cannot satisfy the
        // comparison.
        std::string error;
        // The first argument labels a failure, so a case needs at least one argument.
        EXPECT_FALSE(Parse(args, &error).has_value()) << args[0];
        EXPECT_EQ(error, reason);
    }
}

} // namespace
