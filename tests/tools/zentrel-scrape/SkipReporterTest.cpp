// How skipped lines are told: the first at once, then at most one line per
// 10 s with the count since, the text escaped and cut short.
#include "SkipReporter.h"

#include <gtest/gtest.h>

using namespace tools;
using namespace tools::scrape;

namespace {

ScrapeResult Skipped(size_t count, std::string text = "bad line")
{
    ScrapeResult result;
    result.skipped = count;
    if (count > 0)
        result.firstSkipped = SkippedLine{3, std::move(text), "bad value"};
    return result;
}

TEST(SkipReporterTest, FirstAtOnceThenAtMostOnePerTenSeconds)
{
    SkipReporter reporter;
    EXPECT_EQ(reporter.Note(Skipped(0), 0), std::nullopt);
    EXPECT_EQ(reporter.Note(Skipped(1), 1), "skipped line 3 (bad value): \"bad line\"");
    EXPECT_EQ(reporter.Note(Skipped(2), 2), std::nullopt);
    EXPECT_EQ(reporter.Note(Skipped(0), 11.5), std::nullopt); // nothing new to tell
    EXPECT_EQ(reporter.Note(Skipped(4), 12),
              "skipped line 3 (bad value): \"bad line\"; 6 lines skipped since the last report");
    EXPECT_EQ(reporter.Note(Skipped(1), 21.9), std::nullopt);
}

} // namespace
