#include "Number.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace tools::feed {

namespace {

// A decimal beyond the range of a double: its exponent's sign tells
// overflow from underflow.
float OutOfRange(std::string_view text, bool negative)
{
    const size_t exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() &&
                      text[exponent + 1] == '-';
    const float magnitude = tiny ? 0.0f : INFINITY;
    return negative ? -magnitude : magnitude;
}

} // namespace

std::string_view Unquoted(std::string_view text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

bool ParseNumber(std::string_view text, float* value)
{
    text = Unquoted(text);
    // from_chars takes a '-' but no '+'; a sign after a '+' is refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return false;
    }
    if (text.empty())
        return false;
    if (ShortDecimalLength(text, value) == text.size())
        return true;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    if (stop != end)
        return false;
    if (error == std::errc())
        return true;
    if (error != std::errc::result_out_of_range)
        return false;
    // Beyond a float: a double holds the nearest float's direction.
    double wide = 0;
    const auto [wideStop, wideError] = std::from_chars(text.data(), end, wide);
    if (wideStop != end || wideError != std::errc())
        *value = OutOfRange(text, text.front() == '-');
    else if (std::fabs(wide) > double(FLT_MAX))
        *value = wide > 0 ? INFINITY : -INFINITY;
    else
        *value = float(wide);
    return true;
}

} // namespace tools::feed
