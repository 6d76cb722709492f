// Notes about outside input: escaped, cut, and at most one per period.
#include "ThrottledNote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ThrottledNote, ShowsInputEscapedAndCut)
{
    struct Case {
        std::string input;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a.b:1|c", "a.b:1|c"},
        {std::string("a\0b\n\x1b[2J\\", 9), "a\\x00b\\x0a\\x1b[2J\\\\"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(77, 'x') + "..."},
        // An escape is never cut in half.
        {std::string(76, 'x') + "\x01" + std::string(10, 'y'), std::string(76, 'x') + "..."},
    };
    for (const Case& test : cases) {
        const std::string shown = ThrottledNote::Escaped(test.input);
        EXPECT_EQ(shown, test.shown);
        EXPECT_LE(shown.size(), ThrottledNote::kShownBytes);
    }
}

TEST(ThrottledNote, WritesTheFirstThenOnePerPeriodWithWhatWasLeftOut)
{
    std::vector<std::string> written;
    auto now = std::chrono::steady_clock::time_point();
    ThrottledNote note(
        "bad line", [&](const std::string& line) { written.push_back(line); }, [&] { return now; });
    note.Note("no type", "a:1");
    now += std::chrono::seconds(1);
    note.Note("no value", "b");
    note.Note("no value", "c");
    EXPECT_EQ(written.size(), 1u);
    now += ThrottledNote::kPeriod;
    note.Note("unknown type", "d:1|x");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], "zentrel-statsd: bad line (no type): \"a:1\"\n");
    EXPECT_EQ(written[1], "zentrel-statsd: bad line (unknown type): \"d:1|x\" and 2 more since "
                          "the last note\n");
}

} // namespace
