// Notes about outside input: at most one per period, with what was left out.
#include "ThrottledNote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tools;
using namespace tools::statsd;

namespace {

// Both the writer and the clock are passed in, so lines land in a vector and the period passes
// without waiting.
TEST(ThrottledNote, WritesTheFirstThenOnePerPeriodWithWhatWasLeftOut)
{
    std::vector<std::string> written;
    auto now = std::chrono::steady_clock::time_point();
    ThrottledNote note(
        "bad line", [&](const std::string& line) { written.push_back(line); }, [&] { return now; });
    note.Note("no type", "a:1");
    now += std::chrono::seconds(1);
    // These two fall inside the period opened by the first note: nothing is written, but both are
    // counted.
    note.Note("no value", "b");
    note.Note("no value", "c");
    EXPECT_EQ(written.size(), 1u);
    now += ThrottledNote::kPeriod;
    note.Note("unknown type", "d:1|x");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], "zentrel-statsd: bad line (no type): \"a:1\"\n");
    // The count covers only the two notes held back, not the one being written.
    EXPECT_EQ(written[1], "zentrel-statsd: bad line (unknown type): \"d:1|x\" and 2 more since "
                          "the last note\n");
}

} // namespace
