// Numbers as zentrel-feed reads them: decimal and exponent forms, nan, inf
// and -inf (any case), a leading '+' and surrounding quotes, converted with
// std::from_chars so that no locale changes what a line means. Magnitudes
// beyond a float become infinity or zero, as a float would hold them.
#ifndef ZENTREL_FEED_NUMBER_H
#define ZENTREL_FEED_NUMBER_H

#include <cstdint>
#include <iterator>
#include <string_view>

namespace tools::feed {

// True, with the value in `value`, when the whole of `text` is a number.
bool ParseNumber(std::string_view text, float* value);

// The length of the short decimal ("12", "-0.125") that `text` starts with,
// its value in `value`; 0 when it starts with none. Short means that its
// digits and its power of ten are exact floats, so that one correctly
// rounded division gives the correctly rounded value, without from_chars.
// Inline: it reads most numbers of a feed.
inline size_t ShortDecimalLength(std::string_view text, float* value)
{
    static constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr uint32_t kMaxDigits = 7; // 9999999 < 2^24
    const bool negative = !text.empty() && text.front() == '-';
    size_t at = negative ? 1 : 0;
    uint32_t mantissa = 0, digits = 0, fraction = 0;
    bool point = false;
    for (; at < text.size(); at++) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + uint32_t(c - '0');
            digits++;
            fraction += point ? 1 : 0;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > kMaxDigits || fraction >= std::size(kExactPowers))
        return 0;
    const float magnitude = float(mantissa) / kExactPowers[fraction];
    *value = negative ? -magnitude : magnitude;
    return at;
}

// `text` without one pair of matching surrounding quotes ("..." or '...').
std::string_view Unquoted(std::string_view text);

} // namespace tools::feed

#endif
