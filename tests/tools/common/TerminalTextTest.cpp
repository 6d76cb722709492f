// Outside input shown on a terminal: escaped so that no byte steers it, and
// cut without splitting an escape.
#include "TerminalText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TerminalText, PrintableAsItIsOthersEscapedCutTo80Bytes)
{
    struct Case {
        std::string input;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a.b:1|c 1.5", "a.b:1|c 1.5"},
        {std::string("a\"b\\c\t\r\x1b[2J\x7f\n\0", 14), "a\\\"b\\\\c\\t\\r\\x1b[2J\\x7f\\x0a\\x00"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(77, 'x') + "..."},
        {std::string(76, 'x') + "\x01" + std::string(10, 'y'), std::string(76, 'x') + "..."},
    };
    for (const Case& test : cases)
        EXPECT_EQ(TerminalText(test.input), test.shown);
    EXPECT_LE(TerminalText(std::string(1000, '\x01')).size(), 80u);
    EXPECT_EQ(TerminalText("abcdef", 5), "ab...");
}

} // namespace
