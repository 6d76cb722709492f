#include "Number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                  1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint32_t kExactMantissa = uint32_t(1) << 24;

// The common short decimal ("12", "-0.125") without from_chars: when its
// digits and its power of ten are both exact floats, one correctly rounded
// division gives the correctly rounded value. False for anything else.
bool ParseShortDecimal(std::string_view text, float* value)
{
    size_t at = text.front() == '-' ? 1 : 0;
    uint32_t mantissa = 0;
    size_t digits = 0, fraction = 0;
    bool point = false;
    for (; at < text.size(); at++) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 8)
            return false;
        mantissa = mantissa * 10 + uint32_t(c - '0');
        fraction += point ? 1 : 0;
    }
    if (digits == 0 || mantissa > kExactMantissa || fraction >= std::size(kExactPowers))
        return false;
    const float magnitude = float(mantissa) / kExactPowers[fraction];
    *value = text.front() == '-' ? -magnitude : magnitude;
    return true;
}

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
    if (ParseShortDecimal(text, value))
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
