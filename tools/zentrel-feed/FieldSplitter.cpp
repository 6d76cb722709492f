/*
 * Holds the byte-class table and the parts of the splitter that are not inline; a byte with no
 * class gets 0 and is plain field text.
 */
#include "FieldSplitter.h"

namespace tools::feed {

constexpr std::array<uint8_t, 256> FieldSplitter::MakeClasses()
{
    std::array<uint8_t, 256> classes{};
    classes[' '] = classes['\t'] = kBlank;
    classes[','] = kComma;
    classes[';'] = kSemicolon;
    classes['"'] = classes['\''] = kQuote;
    classes['='] = classes[':'] = kPairSplit;
    return classes;
}

const std::array<uint8_t, 256> FieldSplitter::kClasses = MakeClasses();

FieldSplitter::FieldSplitter(std::string_view line, Style style)
    : fLine(line),
      fSeparators(style == Style::Columns ? kBlank | kComma | kSemicolon : kBlank | kComma),
      fCollapse(style == Style::Pairs)
{
    // Without this, a line such as "  1 2" in columns would begin with an empty field.
    SkipBlanks();
}

size_t FieldSplitter::QuoteEnd(std::string_view text, size_t at)
{
    const size_t close = text.find(text[at], at + 1);
    // For "ab",1 with `at` 0 the match is at 3, so the result is 4.
    return close == std::string_view::npos ? text.size() : close + 1;
}

} // namespace tools::feed
