// The command line and its --listen addresses.
#include "StatsdOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tools;
using namespace tools::statsd;

namespace {

// Gives an empty optional when the arguments are refused, with the reason in *error.
std::optional<StatsdOptions> Parse(const std::vector<std::string>& args, std::string* error)
{
    return StatsdOptions::Parse(args, error);
}

TEST(StatsdOptions, DefaultsListenOnLoopbackOnly)
{
    std::string error;
    const std::optional<StatsdOptions> options = Parse({}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    ASSERT_EQ(options->listen.size(), 1u);
    // The port comes from the constant, so a new default needs no change here.
    EXPECT_EQ(options->listen[0].ToString(),
              "127.0.0.1:" + std::to_string(StatsdOptions::kDefaultPort));
    EXPECT_EQ(options->flushMs, 1000);
    EXPECT_EQ(options->aggregation.maxSeries, 10000u);
    EXPECT_EQ(options->aggregation.percentiles, std::vector<double>{90});
    EXPECT_FALSE(options->pulseRate.has_value());
    EXPECT_FALSE(options->aggregation.id.has_value());
    EXPECT_EQ(options->aggregation.expireSeconds, 300);
}

// A first --listen replaces the default address, and further ones add to the list.
TEST(StatsdOptions, TakesEveryOption)
{
    std::string error;
    const std::optional<StatsdOptions> options = Parse({"--listen",
                                                        "127.0.0.2:9000",
                                                        "--listen",
                                                        "[::1]:0",
                                                        "--flush",
                                                        "250",
                                                        "--percentile",
                                                        "50",
                                                        "--percentile",
                                                        "99.9",
                                                        "--percentile",
                                                        "50",
                                                        "--max-series",
                                                        "7",
                                                        "--id",
                                                        "all",
                                                        "--tags",
                                                        "--pulse-rate",
                                                        "100000",
                                                        "--self",
                                                        "--no-start",
                                                        "--tcp-timeout",
                                                        "500",
                                                        "--signature",
                                                        "application/x-other",
                                                        "--expire",
                                                        "90s"},
                                                       &error);
    ASSERT_TRUE(options.has_value()) << error;
    ASSERT_EQ(options->listen.size(), 2u);
    EXPECT_EQ(options->listen[0].ToString(), "127.0.0.2:9000");
    EXPECT_EQ(options->listen[1].ToString(), "[::1]:0");
    EXPECT_EQ(options->flushMs, 250);
    // 50 is given twice and kept once, and the list replaces the default of 90.
    EXPECT_EQ(options->aggregation.percentiles, (std::vector<double>{50, 99.9}));
    EXPECT_EQ(options->aggregation.maxSeries, 7u);
    // An optional without a value compares unequal to the text, so a missing id fails here without
    // the optional being read.
    EXPECT_EQ(options->aggregation.id, "all");
    EXPECT_TRUE(options->aggregation.tagsInNames);
    EXPECT_EQ(options->pulseRate, 100000.0f);
    EXPECT_TRUE(options->self);
    EXPECT_TRUE(options->noStart);
    EXPECT_EQ(options->tcpTimeoutMs, 500);
    EXPECT_EQ(options->signature, "application/x-other");
    EXPECT_EQ(options->aggregation.expireSeconds, 90);
}

TEST(StatsdOptions, ExpiryTakesADurationWithItsUnit)
{
    // A number without a unit is in seconds, and a fraction is allowed. 10ms and 7d (7 * 86400 =
    // 604800 s) are still taken, while 9ms and 8d are refused below.
    const std::vector<std::pair<std::string, double>> durations = {
        {"10ms", 0.01}, {"1s", 1},     {"5m", 300}, {"2h", 7200},
        {"7d", 604800}, {"1.5s", 1.5}, {"45", 45}};
    for (const auto& [text, seconds] : durations) {
        std::string error;
        const std::optional<StatsdOptions> options = Parse({"--expire", text}, &error);
        ASSERT_TRUE(options.has_value()) << text << ": " << error;
        // The comparison is exact, so 10ms has to come out as the very double that 0.01 stands
        // for.
        EXPECT_EQ(options->aggregation.expireSeconds, seconds) << text;
    }
}

TEST(StatsdOptions, RefusesBadValuesWithAReason)
{
    // Several rows lie just past a limit: --flush 9, a percentile of 0 or 100.5, and port 65536,
    // which is more than 16 bits hold. --flush takes no unit, unlike --expire. An address needs
    // both host and port, and an IPv6 host needs brackets, since in "::1:8125" the port could not
    // be told from the address.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--flush"},
        {"--flush", "9"},
        {"--flush", "2h"},
        {"--max-series", "0"},
        {"--percentile", "0"},
        {"--percentile", "100.5"},
        {"--percentile", "nan"},
        {"--pulse-rate", "1000"},
        {"--id", ""},
        {"--expire", "x"},
        {"--expire", "9ms"},
        {"--expire", "8d"},
        {"--expire", "s"},
        {"--expire", "-1s"},
        {"--expire", "1.5x"},
        {"--expire", "1sec"},
        {"--listen", "8125"},
        {"--listen", ":8125"},
        {"--listen", "127.0.0.1:"},
        {"--listen", "127.0.0.1:65536"},
        {"--listen", "127.0.0.1:-1"},
        {"--listen", "::1:8125"},
        {"--listen", "[::1]8125"},
        {"--listen", "[]:8125"},
    };
    for (const std::vector<std::string>& args : bad) {
        // A new string for each row, so a reason left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(Parse(args, &error).has_value()) << args[0];
        EXPECT_FALSE(error.empty());
        // The reason is one line, fit to be printed as it is.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ListenAddress, KnowsLoopbackFromTheRest)
{
    struct Case {
        const char* text;
        bool loopback;
    };
    // Each element names its type, as the loop could not deduce one from bare braces.
    for (const Case& test :
         {Case{"127.0.0.1:1", true}, Case{"127.1.2.3:1", true}, Case{"[::1]:1", true},
          Case{"[::ffff:127.0.0.1]:1", true}, Case{"localhost:1", true}, Case{"0.0.0.0:1", false},
          Case{"192.168.1.2:1", false}, Case{"[::]:1", false}}) {
        std::string error;
        const std::optional<ListenAddress> address = ListenAddress::Parse(test.text, &error);
        // An address outside loopback still parses; telling the two apart is left to IsLoopback.
        ASSERT_TRUE(address.has_value()) << test.text << ": " << error;
        EXPECT_EQ(address->IsLoopback(), test.loopback) << test.text;
    }
}

} // namespace
