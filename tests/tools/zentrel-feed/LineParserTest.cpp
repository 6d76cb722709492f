// Lines to samples: numbers, the three formats, detection, the header rule,
// quoting and bad tokens, each as a table of input lines and what they give.
#include "LineParser.h"
#include "Number.h"
#include "ParsedLines.h"
#include "ProbeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace tools;
using namespace tools::feed;

namespace {

// A number passes on three checks: it is accepted, it compares equal to the nearest float of the
// expected value, and it has the same sign bit. Values are compared exactly, without a tolerance,
// so the parser has to round as the compiler rounds the literals.
TEST(Numbers, AcceptedFormsAndTheirValues)
{
    // Too large is no error: 1e39 is above the largest float (about 3.4e38) and 1e400 is above the
    // largest double too, and both give infinity. Too small gives zero and keeps the sign, as in
    // "-1e-400". One matching pair of quotes around the number is allowed.
    const std::vector<std::pair<std::string, float>> good = {{"0", 0},
                                                             {"-0", -0.0f},
                                                             {"12", 12},
                                                             {"+12", 12},
                                                             {"-2.5", -2.5f},
                                                             {".5", 0.5f},
                                                             {"5.", 5},
                                                             {"1e3", 1000},
                                                             {"1E-2", 0.01f},
                                                             {"+1.5e+2", 150},
                                                             {"\"3.25\"", 3.25f},
                                                             {"'7'", 7},
                                                             {"inf", INFINITY},
                                                             {"-inf", -INFINITY},
                                                             {"+Infinity", INFINITY},
                                                             {"1e39", INFINITY},
                                                             {"-1e39", -INFINITY},
                                                             {"1e400", INFINITY},
                                                             {"-1e-400", -0.0f},
                                                             {"1e-50", 0},
                                                             {"12345678901", 12345678901.0f},
                                                             {"0.00000001", 1e-8f}};
    for (const auto& [text, expected] : good) {
        // No row expects 42, so a parser that returns true without storing a value fails here.
        float value = 42;
        ASSERT_TRUE(ParseNumber(text, &value)) << text;
        EXPECT_EQ(value, expected) << text;
        // -0.0f == 0.0f holds, so the comparison above can't tell "-0" from "0"; the sign bit can.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
    float value;
    // NaN is unequal to itself and so can't stand in the table above.
    ASSERT_TRUE(ParseNumber("nan", &value));
    EXPECT_TRUE(std::isnan(value));
    // The whole text has to be the number: a blank at either end, a lone quote, an exponent
    // without digits or a second sign makes it no number. Hexadecimal and digit grouping are
    // refused as well.
    for (const char* bad : {"", "+", "-", ".", "++1", "+-1", "0x10", "1.2.3", "1,5", "1 ", " 1",
                            "1e", "e5", "\"1", "'1\"", "abc", "--1", "1_000"})
        EXPECT_FALSE(ParseNumber(bad, &value)) << bad;
}

// Without a header a sample is named by its position, counted from 1. Each case gets its own probe
// table and parser, so no names carry over from one case to the next.
TEST(LineParser, Columns)
{
    // A run of blanks is one separator, but two commas enclose an empty cell: "1,,3" gives columns
    // 1 and 3. A bad token uses up its position too, so in "1 x 3" the 3 stays in column 3. Quotes
    // keep "1,5" together as one cell, which is then no number and is reported with its quotes.
    // With the format forced to columns, "a=1" is a bad token in column 1 and no pair.
    ExpectAll({
        {"blanks", {"1 2  3"}, "1=1 2=2 3=3"},
        {"every separator", {"1,2;3\t4"}, "1=1 2=2 3=3 4=4"},
        {"blanks around commas", {" 1 , 2 ;3 "}, "1=1 2=2 3=3"},
        {"an empty cell keeps the columns", {"1,,3"}, "1=1 3=3"},
        {"a trailing comma", {"1,2,"}, "1=1 2=2"},
        {"number forms", {"+1 -2.5 1e3 nan inf -inf"}, "1=1 2=-2.5 3=1000 4=nan 5=inf 6=-inf"},
        {"quoted numbers", {"\"1.5\" '2'"}, "1=1.5 2=2"},
        {"a quoted cell holds separators", {"\"1,5\" 2"}, "!\"1,5\" 2=2"},
        {"bad tokens are skipped, columns kept", {"1 x 3", "4 5 0x6"}, "1=1 !x 3=3 1=4 2=5 !0x6"},
        {"a time of day is no pair and no probe", {"12:30:01 5"}, "1=5"},
        {"CRLF", {"1 2\r"}, "1=1 2=2"},
        {"skipped lines", {"", "   ", "\t", "# 1 2", "  # 3", "\r"}, ""},
        {"forced columns", {"a=1 2"}, "!a=1 2=2", LineFormat::Columns},
    });
}

// A line of words sets the names for the rows after it, until another such line replaces them. The
// header itself gives no sample and no report.
TEST(LineParser, HeaderLines)
{
    // vmstat prints two header lines and repeats them in the stream, so the second must replace
    // the first each time. Given names go by position: with only "x" given, column 1 is x and
    // column 2 is "2", not the header's "b". Names that the message uses for fields of its own get
    // a '_', hence id_.
    ExpectAll({
        {"vmstat's second header line names the columns",
         {"procs -----------memory---------- ---swap-- -----io---- -system-- ------cpu-----",
          " r  b   swpd   free   buff  cache   si   so    bi    bo   in   cs us sy id wa st",
          " 1  0      0 123 4 5 0 0 1 2 3 4 5 6 89 0 0",
          "procs -----------memory---------- ---swap-- -----io---- -system-- ------cpu-----",
          " r  b   swpd   free   buff  cache   si   so    bi    bo   in   cs us sy id wa st",
          " 2  0      0 124 4 5 0 0 1 2 3 4 5 6 88 0 0"},
         "r=1 b=0 swpd=0 free=123 buff=4 cache=5 si=0 so=0 bi=1 bo=2 in=3 cs=4 us=5 sy=6 id_=89 "
         "wa=0 st=0 r=2 b=0 swpd=0 free=124 buff=4 cache=5 si=0 so=0 bi=1 bo=2 in=3 cs=4 us=5 "
         "sy=6 id_=88 wa=0 st=0"},
        {"a CSV header", {"cpu,mem", "1,2", "4,5"}, "cpu=1 mem=2 cpu=4 mem=5"},
        {"a quoted CSV header", {"\"user time\",'sys'", "1,2"}, "user time=1 sys=2"},
        {"an empty header cell is named by position", {",a", "1,2"}, "1=1 a=2"},
        {"a header that changes mid-stream", {"a b", "1 2", "c d", "3 4"}, "a=1 b=2 c=3 d=4"},
        {"a new header ends the section before", {"a b", "1 2", "x y", "3 4"}, "a=1 b=2 x=3 y=4"},
        {"given names win over headers, positions after them",
         {"a b", "1 2"},
         "x=1 2=2",
         LineFormat::Detect,
         {"x"}},
        {"reserved names get a '_'",
         {"id pulse_rate window_position", "1 2 3"},
         "id_=1 pulse_rate_=2 window_position_=3"},
    });
}

// A detected pair line may hold words that give nothing, while a line forced to pairs has to
// account for each token.
TEST(LineParser, Pairs)
{
    // '=' is looked for before ':', so "a:b=1" is the name a:b, and quotes keep the colon in 'x:y'
    // out of the split. "time=12:30" gives nothing because 12:30 is no number. In the forced case
    // "1", "2", "a=" and "x" are all reported, though the same kinds of token are passed over in a
    // detected line.
    ExpectAll({
        {"name=value", {"temp=42 fan=1200"}, "temp=42 fan=1200"},
        {"name:value and commas", {"a:1,b:2, c=3"}, "a=1 b=2 c=3"},
        {"one name several times", {"a=1 a=2 a=3"}, "a=1 a=2 a=3"},
        {"quoted names and values",
         {"\"disk io\"=3 load=\"0.5\" 'x:y'=1"},
         "disk io=3 load=0.5 x:y=1"},
        {"a whole token quoted", {"\"x=4\" 'y:5'"}, "x=4 y=5"},
        {"'=' splits before ':'", {"a:b=1"}, "a:b=1"},
        {"words and pairs without a number are ignored", {"a=1 junk b=x c= =2 time=12:30"}, "a=1"},
        {"CRLF", {"a=1\r"}, "a=1"},
        {"a name with an empty value is no pair line", {"avg-cpu: %user %nice"}, ""},
        {"forced pairs", {"1 2", "a=", "x"}, "!1 !2 !a= !x", LineFormat::Pairs},
    });
}

// Nested names are joined with dots, and an array gives one sample per number under the array's
// own name.
TEST(LineParser, Json)
{
    ExpectAll({
        {"members", {"{\"a\":1,\"b\":2.5}"}, "a=1 b=2.5"},
        {"nested objects",
         {R"({"cpu":{"user":3,"sys":{"k":1}}, "x": -4e2})"},
         "cpu.user=3 cpu.sys.k=1 x=-400"},
        {"arrays of numbers", {R"({"v":[1,2,3]})"}, "v=1 v=2 v=3"},
        {"other members are ignored",
         {R"({"s":"x","t":true,"f":false,"n":null,"o":[{"a":1}],"m":[1,"x",[2]],"e":{},"z":4})"},
         "m=1 z=4"},
        {"bare NaN and Infinity", {R"({"a":NaN,"b":-Infinity})"}, "a=nan b=-inf"},
        {"escapes in names",
         {R"({"a\u00e9\"\n":1,"\ud83d\ude00":2})"},
         "a\xc3\xa9\"\n=1 \xf0\x9f\x98\x80=2"},
        {"blanks and CRLF", {" { \"a\" : 1 , \"b\" :[ 2 ] }\r"}, "a=1 b=2"},
        {"a trailing comma gives nothing", {R"({"a":1,})"}, "!}"},
        {"text after the object", {R"({"a":1} x)"}, "!x"},
        {"an unfinished object", {R"({"a":1)"}, "!{\"a\":1"},
        {"a bad escape", {R"({"a\q":1})"}, "!\"a\\q\":1}"},
        {"a lone surrogate", {R"({"\ud800":1})"}, "!\"\\ud800\":1}"},
        {"quoted numbers are strings", {R"({"a":"1"})"}, ""},
        {"a name no field can carry", {R"({"a\u0000b":1,"c":2})"}, std::string("!a\0b c=2", 8)},
        {"forced JSON", {"1 2"}, "!1 2", LineFormat::Json},
    });
}

// The text is well-formed JSON, 100000 objects deep, so only its depth can be the reason for
// refusing it. A parser that recursed for each level without a bound could run out of stack.
TEST(LineParser, JsonNestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 100000; i++)
        deep += "}";
    ProbeTable probes;
    LineParser parser(&probes, LineFormat::Detect, {});
    RecordingSink sink(probes);
    parser.Parse(deep, &sink);
    // Only the start of the report is compared: six characters, the '!' and the first {"a":.
    // Finish is not called, so the report has to come from Parse itself.
    EXPECT_EQ(sink.Text().substr(0, 6), "!{\"a\":");
    // A refused line must leave no names behind in the table.
    EXPECT_EQ(probes.Count(), 0);
}

// Pairs and JSON between two rows of columns don't disturb the positions: the last "5" goes to
// column 1 again.
TEST(LineParser, FormatsMixPerLine)
{
    ExpectAll({
        {"detected per line", {"1 2", "a=3", "{\"b\":4}", "5"}, "1=1 2=2 a=3 b=4 1=5"},
    });
}

// Probes are numbered from 0 in the order in which their names are first asked for, and asking
// again gives the same number.
TEST(ProbeTable, NamesAndNumbers)
{
    ProbeTable probes;
    EXPECT_EQ(probes.Find("a"), 0);
    EXPECT_EQ(probes.Find("id"), 1);
    EXPECT_EQ(probes.Find("a"), 0);
    // The probe is found by the name as given; only its field name is changed.
    EXPECT_EQ(probes.FieldName(1), "id_");
    // 65535 bytes is the longest name that is taken. One byte more, or a NUL within the name,
    // gives kNoProbe.
    EXPECT_EQ(probes.Find(std::string(65535, 'x')), 2);
    EXPECT_EQ(probes.Find(std::string(65536, 'x')), ProbeTable::kNoProbe);
    EXPECT_EQ(probes.Find(std::string("a\0b", 3)), ProbeTable::kNoProbe);
    // Refused names use up no number: only "a", "id" and the long name count.
    EXPECT_EQ(probes.Count(), 3);
}

// The cap holds for each window by itself, but the probe numbers run through all windows.
TEST(ProbeTable, EachWindowTakesNewNamesUpToItsCap)
{
    ProbeTable probes(2);
    EXPECT_EQ(probes.Find("a"), 0);
    // With two arguments the first is the window's key and the second the name within it, so this
    // "a" is not the "a" above.
    EXPECT_EQ(probes.Find("k", "a"), 1); // another window's own
    EXPECT_EQ(probes.Find("b"), 2);
    // "a" and "b" have filled this window. Names it already has are still found, as the next line
    // shows.
    EXPECT_EQ(probes.Find("c"), ProbeTable::kNoProbe);
    EXPECT_EQ(probes.Find("a"), 0);
    EXPECT_EQ(probes.Find("k", "b"), 3);
    EXPECT_EQ(probes.Find("k", "c"), ProbeTable::kNoProbe);
    // The "c" refused twice above is taken here, since window j is still empty.
    EXPECT_EQ(probes.Find("j", "c"), 4);
    EXPECT_EQ(probes.Count(), 5);
}

} // namespace
