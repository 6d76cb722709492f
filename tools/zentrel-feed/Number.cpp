/*
 * Takes one pair of matching quotes off a text and has ParseReal read the rest, with a leading
 * plus and the special words allowed.
 */
#include "Number.h"

#include "RealNumber.h"

namespace tools::feed {

std::string_view Unquoted(std::string_view text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

bool ParseNumber(std::string_view text, float* value)
{
    return ParseReal(Unquoted(text), RealSyntax{.plus = true, .special = true}, value);
}

} // namespace tools::feed
