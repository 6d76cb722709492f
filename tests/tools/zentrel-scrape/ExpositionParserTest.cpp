// The exposition parser on a table of texts: every sample, type and skipped
// line it reports, in order.
#include "ExpositionParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tools;
using namespace tools::scrape;

namespace {

// Feeds exposition texts to ExpositionParser and compares what it reports with lists of expected
// lines. Recorder receives the parser's callbacks and turns each into one string, so a single
// vector comparison checks content, order, and that nothing is missing or extra. Parse runs a text
// through a fresh parser, while the last test keeps one parser over two rounds to check that no
// state carries over.
const char* TypeName(MetricType type)
{
    switch (type) {
    case MetricType::Counter:
        return "counter";
    case MetricType::Gauge:
        return "gauge";
    case MetricType::Histogram:
        return "histogram";
    case MetricType::Summary:
        return "summary";
    case MetricType::Untyped:
        break;
    }
    return "untyped";
}

// Writes each event as one line: "TYPE name type", "name{k=v,...} value[@ts]"
// with the labels in their order, or "!line reason".
class Recorder : public ExpositionSink {
public:
    std::vector<std::string> events;

    void OnType(std::string_view name, MetricType type) override
    {
        events.push_back("TYPE " + std::string(name) + " " + TypeName(type));
    }
    void OnSample(const Sample& sample) override
    {
        std::string text(sample.name);
        // Doubles as a flag: it stays '{' until a label has been written, then becomes ','. A
        // sample without labels therefore gets no braces at all, so "z{} 6" is recorded as "z 6".
        char separator = '{';
        for (const Label& label : sample.labels) {
            text += separator + std::string(label.name) + "=" + std::string(label.value);
            separator = ',';
        }
        if (separator == ',')
            text += '}';
        char value[64];
        // %g keeps six significant digits and drops trailing zeros, so 1.5e3 is recorded as 1500.
        // Expected values in the tables must be written in that form.
        std::snprintf(value, sizeof value, " %g", sample.value);
        text += value;
        // Asks whether a timestamp is present, not whether it is nonzero, so a timestamp of 0
        // would still be written as @0.
        if (sample.timestamp)
            text += "@" + std::to_string(*sample.timestamp);
        events.push_back(text);
    }
    // Lines count from 1, as the "!1" expected for a first line shows; the unnamed second argument
    // is left out of the event.
    void OnMalformed(size_t line, std::string_view, std::string_view reason) override
    {
        events.push_back("!" + std::to_string(line) + " " + std::string(reason));
    }
};

struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> events;
};

// HELP lines, comments and blank lines yield no event when well formed, so the expected lists
// simply lack them. The OpenMetrics types fold into the ones TypeName knows: unknown into untyped,
// info and stateset into gauge, gaugehistogram into histogram.
const std::vector<Case> kCases = {
    {"help, type and comments",
     "# HELP a_total Requests, \\\"escaped\\\" and all.\n# TYPE a_total counter\n"
     "a_total 1\n# any comment\n#\n# HELP\tb\n",
     {"TYPE a_total counter", "a_total 1"}},
    {"every type, OpenMetrics' too",
     "# TYPE a gauge\n# TYPE b histogram\n# TYPE c summary\n# TYPE d untyped\n"
     "# TYPE e unknown\n# TYPE f info\n# TYPE g gaugehistogram\n# TYPE h stateset\n",
     {"TYPE a gauge", "TYPE b histogram", "TYPE c summary", "TYPE d untyped", "TYPE e untyped",
      "TYPE f gauge", "TYPE g histogram", "TYPE h gauge"}},
    {"labels with escapes",
     "a{path=\"C:\\\\dir\",say=\"\\\"hi\\\"\",two=\"x\\ny\",empty=\"\"} 2\n",
     {"a{path=C:\\dir,say=\"hi\",two=x\ny,empty=} 2"}},
    {"values",
     "a NaN\nb +Inf\nc -Inf\nd Inf\ne 1.5e3\nf -0.25\ng +2\nh 1e999\n",
     {"a nan", "b inf", "c -inf", "d inf", "e 1500", "f -0.25", "g 2", "h inf"}},
    {"timestamps", "a 1 1700000000000\nb 2 -5\n", {"a 1@1700000000000", "b 2@-5"}},
    {"blanks, CRLF, a trailing comma, no final newline",
     "\n  a { x = \"1\" , y=\"2\",} 3 \r\n\t\n\r\nb:c_d 4\t 5\r\nz{} 6",
     {"a{x=1,y=2} 3", "b:c_d 4@5", "z 6"}},
    {"# EOF ends the text", "a 1\n# EOF\nb 2\n", {"a 1"}},
    {"# EOF with text after it is a comment", "a 1\n# EOF now\nb 2\n", {"a 1", "b 2"}},
    {"a skipped line does not stop the next", "a{\nb 2\n", {"!1 bad label name", "b 2"}},
    {"a second TYPE line is skipped",
     "# TYPE a gauge\n# TYPE a counter\na 1\n",
     {"TYPE a gauge", "!2 second TYPE line for a metric", "a 1"}},
};

// Each text is one malformed line; the reason the parser gives for it.
const std::vector<std::pair<std::string, std::string>> kMalformed = {
    {"1a 2", "bad metric name"},
    {"a-b 1", "bad metric name"},
    {"{x=\"1\"} 1", "bad metric name"},
    {"a{1x=\"1\"} 2", "bad label name"},
    {"a{x:y=\"1\"} 2", "no '=' after a label name"},
    {"a{x\"1\"} 1", "no '=' after a label name"},
    {"a{x=1} 1", "label value not in quotes"},
    {"a{x=\"1} 1", "label value without its closing quote"},
    {"a{x=\"1\\", "label value without its closing quote"},
    {"a{x=\"\\t\"} 1", "unknown escape in a label value"},
    {std::string("a{x=\"\0\"} 1", 11), "NUL byte in a label value"},
    {std::string("a{x=\"\\n\0\"} 1", 13), "NUL byte in a label value"},
    {"a{x=\"1\" y=\"2\"} 1", "no ',' or '}' after a label value"},
    {"a{x=\"1\"", "no ',' or '}' after a label value"},
    {"a{x=\"1\",x=\"2\"} 1", "the same label twice"},
    {"a", "missing value"},
    {"a{x=\"1\"}", "missing value"},
    {"a one", "bad value"},
    {"a 0x10", "bad value"},
    {"a ++1", "bad value"},
    {"a 1 2.5", "bad timestamp"},
    {"a 1 99999999999999999999", "bad timestamp"},
    {"a 1 2 3", "text after the timestamp"},
    {"# TYPE", "TYPE without a metric name"},
    {"# TYPE 1a gauge", "bad metric name in TYPE"},
    {"# TYPE a", "unknown metric type"},
    {"# TYPE a bogus", "unknown metric type"},
    {"# TYPE a gauge extra", "text after the metric type"},
    {"# HELP", "HELP without a metric name"},
    {"# HELP a-b text", "bad metric name in HELP"},
};

std::vector<std::string> Parse(const std::string& text)
{
    // New objects for each call keep the rows independent: a failure in one cannot come from what
    // an earlier text left behind.
    ExpositionParser parser;
    Recorder recorder;
    parser.Parse(text, recorder);
    return recorder.events;
}

TEST(ExpositionParserTest, TableOfTexts)
{
    for (const Case& c : kCases)
        EXPECT_EQ(Parse(c.text), c.events) << c.what;
}

TEST(ExpositionParserTest, EveryKindOfMalformedLineIsSkippedWithItsReason)
{
    // The good line added after each bad one shows that parsing resumes at the next line: the open
    // quote in a{x="1} 1, for example, must not swallow "ok 1".
    for (const auto& [line, reason] : kMalformed)
        EXPECT_EQ(Parse(line + "\nok 1\n"), (std::vector<std::string>{"!1 " + reason, "ok 1"}))
            << line;
}

TEST(ExpositionParserTest, OneParserReadsManyTextsAlike)
{
    ExpositionParser parser;
    // If metric names with a TYPE line were remembered between texts, the second round would
    // report "!1 second TYPE line for a metric" instead of "TYPE a gauge".
    for (int round = 0; round < 2; round++) {
        Recorder recorder;
        // The TYPE line is allowed again in the next text; escaped and plain
        // values keep their own text when a later label's value is escaped.
        parser.Parse("# TYPE a gauge\na{x=\"\\\\1\",y=\"2\",z=\"\\\"3\"} 1\n", recorder);
        EXPECT_EQ(recorder.events,
                  (std::vector<std::string>{"TYPE a gauge", "a{x=\\1,y=2,z=\"3} 1"}));
    }
}

} // namespace
