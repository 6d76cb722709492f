// Lines through a LineParser, and what it gave written down, for tables of
// cases.
#ifndef ZENTREL_TESTS_FEED_PARSED_LINES_H
#define ZENTREL_TESTS_FEED_PARSED_LINES_H

#include "LineParser.h"
#include "LineSink.h"
#include "ProbeTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tools::feed {

// Writes down what the parser gives: "name=value" per sample, "!token" per
// bad token, "!row" per row skipped whole, separated by blanks.
class RecordingSink : public LineSink {
public:
    explicit RecordingSink(const ProbeTable& probes) : fProbes(probes) {}
    void Sample(int32 probe, float value) override
    {
        char number[32];
        std::snprintf(number, sizeof number, "%g", double(value));
        Add(fProbes.FieldName(probe) + "=" + number);
    }
    void BadToken(std::string_view token) override { Add("!" + std::string(token)); }
    void BadRow(const std::string&) override { Add("!row"); }
    const std::string& Text() const { return fText; }

private:
    void Add(const std::string& entry) { fText += (fText.empty() ? "" : " ") + entry; }

    const ProbeTable& fProbes;
    std::string fText;
};

struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
    LineFormat format = LineFormat::Detect;
    std::vector<std::string> names = {};
};

inline std::string Parsed(const Case& c)
{
    ProbeTable probes;
    LineParser parser(&probes, c.format, c.names);
    RecordingSink sink(probes);
    for (const std::string& line : c.lines)
        parser.Parse(line, &sink);
    parser.Finish(&sink);
    return sink.Text();
}

inline void ExpectAll(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c), c.expected) << c.what;
}

} // namespace tools::feed

#endif
