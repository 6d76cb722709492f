/*
 * Checks how the tools turn command-line text into values and how they word a refusal. The
 * duration tests run tables of cases through ParseDuration and DurationText. The parser tests
 * build their parser with ParserFor, whose options and callbacks write into a Parsed struct. A
 * test then calls Parse and compares that struct, the error or the help text. The Parsed has to
 * outlive its parser, which keeps pointers into it.
 */
#include "OptionParser.h"
#include "Duration.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

TEST(DurationTest, ReadsUnitsAndTheBareUnit)
{
    using std::chrono::microseconds;
    // The bare unit applies to a number without a suffix: "250" with milliseconds is 250000
    // microseconds. Cases with a suffix are given a different bare unit, so a parser that used it
    // by mistake would fail. The last case is about 3.6e23 microseconds, more than a 64-bit count
    // holds, and is refused instead of wrapping.
    const struct {
        const char* text;
        DurationUnit bare;
        std::optional<Duration> duration;
    } kCases[] = {
        {"250ms", kSeconds, microseconds(250000)},
        {"10s", kMilliseconds, microseconds(10000000)},
        {"5m", kMilliseconds, microseconds(300000000)},
        {"2h", kSeconds, microseconds(7200000000)},
        {"1.5s", kMilliseconds, microseconds(1500000)},
        {"40us", kSeconds, microseconds(40)},
        {"40\u00b5s", kSeconds, microseconds(40)},
        {"250", kMilliseconds, microseconds(250000)},
        {"0.25", kSeconds, microseconds(250000)},
        {"100000", kMicroseconds, microseconds(100000)},
        {"0", kSeconds, microseconds(0)},
        {"", kSeconds, std::nullopt},
        {"x", kSeconds, std::nullopt},
        {"-1s", kSeconds, std::nullopt},
        {"+1s", kSeconds, std::nullopt},
        {"1 s", kSeconds, std::nullopt},
        {"1sec", kSeconds, std::nullopt},
        {"s", kSeconds, std::nullopt},
        {"inf", kSeconds, std::nullopt},
        {"nan", kSeconds, std::nullopt},
        {"1e300", kSeconds, std::nullopt},
        {"99999999999999h", kSeconds, std::nullopt},
    };
    // Comparing the optionals covers both outcomes: nullopt matches only a refusal.
    for (const auto& c : kCases)
        EXPECT_EQ(ParseDuration(c.text, c.bare), c.duration) << c.text;
}

TEST(DurationTest, TextUsesTheLargestWholeUnit)
{
    EXPECT_EQ(DurationText(std::chrono::milliseconds(250)), "250ms");
    EXPECT_EQ(DurationText(std::chrono::seconds(10)), "10s");
    EXPECT_EQ(DurationText(std::chrono::minutes(5)), "5m");
    // 90 seconds are not a whole number of minutes, so the text stays in seconds. Likewise 1500
    // microseconds below are not whole milliseconds.
    EXPECT_EQ(DurationText(std::chrono::seconds(90)), "90s");
    EXPECT_EQ(DurationText(std::chrono::microseconds(1500)), "1500us");
    // Zero is a whole number of every unit, and is written in seconds.
    EXPECT_EQ(DurationText(Duration(0)), "0s");
}

// Receives what a parser reads. The initial values stand for options that were not given, and the
// initial time also appears in the help text as "default 1s".
struct Parsed {
    bool flag = false;
    std::string text = "default";
    long number = 0;
    Duration time = std::chrono::seconds(1);
    std::vector<std::string> operands;
};

// The callbacks capture the pointer to the Parsed and not the parser, so the parser can be
// returned by value.
OptionParser ParserFor(Parsed* into)
{
    OptionParser parser("zentrel-test", "[OPTION...] WORD...", "Tests the parser.");
    parser.Flag("--flag", "a flag", &into->flag);
    parser.Text("--text", "TEXT", "some text", &into->text);
    // Both limits are allowed values: 11 is refused as not "from 1 to 10".
    parser.Whole("--number", "N", "a number", 1, 10, [into](long n) { into->number = n; });
    parser.Time("--time", "a time", kMilliseconds, std::chrono::milliseconds(10),
                std::chrono::minutes(1), &into->time);
    // A callback accepts a word by returning nullopt and refuses it by returning the error text.
    parser.Operands([into](const std::string& word) -> std::optional<std::string> {
        if (word == "bad")
            return "'bad' is no word";
        into->operands.push_back(word);
        return std::nullopt;
    });
    // Judges the arguments as a whole, which no single operand can: that at least one WORD was
    // given. A request for help or the version skips it.
    parser.Check([into]() -> std::optional<std::string> {
        if (into->operands.empty())
            return "no WORD";
        return std::nullopt;
    });
    return parser;
}

TEST(OptionParserTest, ReadsOptionsInBothFormsAndOperands)
{
    Parsed parsed;
    OptionParser parser = ParserFor(&parsed);
    // A lone "-" is an operand. "--" ends the options and is dropped itself, so the second
    // "--flag" is kept as a word.
    ASSERT_TRUE(parser.Parse(
        {"a", "--flag", "--text", "t", "--number=7", "--time", "2s", "-", "--", "--flag"}))
        << parser.Error();
    EXPECT_TRUE(parsed.flag);
    EXPECT_EQ(parsed.text, "t");
    EXPECT_EQ(parsed.number, 7);
    EXPECT_EQ(parsed.time, std::chrono::seconds(2));
    EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a", "-", "--flag"}));
    EXPECT_FALSE(parser.WantsHelp());

    Parsed bare;
    OptionParser second = ParserFor(&bare);
    ASSERT_TRUE(second.Parse({"w", "--time", "250"}));
    EXPECT_EQ(bare.time, std::chrono::milliseconds(250));
}

TEST(OptionParserTest, EachProblemIsOneLineNamingIt)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } kCases[] = {
        {{"w", "--bogus"}, "unknown option --bogus"},
        {{"w", "--bogus=1"}, "unknown option --bogus"},
        {{"w", "--text"}, "--text needs a value"},
        {{"w", "--text="}, "--text: '' is empty"},
        {{"w", "--flag=yes"}, "--flag takes no value"},
        {{"w", "--number", "11"}, "--number: '11' is not a whole number from 1 to 10"},
        {{"w", "--time", "x"}, "--time: 'x' is not a duration"},
        {{"w", "--time", "5ms"}, "--time: '5ms' is not from 10ms to 1m"},
        {{"bad"}, "'bad' is no word"},
        {{}, "no WORD"},
    };
    // A new Parsed and parser for each case keep values and errors from carrying over. The "w" in
    // the option cases satisfies the final check, so the option is the only problem.
    for (const auto& c : kCases) {
        Parsed parsed;
        OptionParser parser = ParserFor(&parsed);
        EXPECT_FALSE(parser.Parse(c.args)) << c.error;
        EXPECT_EQ(parser.Error(), c.error);
    }
}

TEST(OptionParserTest, HelpAndVersionSkipTheLastCheck)
{
    for (const char* asked : {"--help", "-h", "--version"}) {
        Parsed parsed;
        OptionParser parser = ParserFor(&parsed);
        // No WORD is given, so Parse can succeed only by leaving out the final check.
        EXPECT_TRUE(parser.Parse({asked})) << parser.Error();
        EXPECT_TRUE(parser.WantsHelp() || parser.WantsVersion());
    }
}

TEST(OptionParserTest, HelpTextListsEveryOptionWithDefaultsAndUnits)
{
    Parsed parsed;
    const std::string help = ParserFor(&parsed).HelpText();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.rfind("usage: zentrel-test [OPTION...] WORD...\n\nTests the parser.\n\n", 0), 0u)
        << help;
    // Each text starts and ends with a line break, so a whole line of the help has to match,
    // including its column spacing.
    for (const char* line :
         {"\n  --flag                a flag\n", "\n  --number N            a number\n",
          "\n  --time TIME           a time (default 1s; a bare number is milliseconds)\n",
          "\n  --help                show this text\n",
          "\n  --version             show the "
          "version\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line << help;
    // Measures each line without its line break; 79 characters are the most allowed.
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

} // namespace
