/*
 * Strips the sign and the hex prefix, reads the digits as unsigned, then checks the range of long
 * before the caller's own.
 */
#include "WholeNumber.h"

#include <charconv>
#include <climits>

namespace tools {

bool ParseWhole(std::string_view text, long least, long most, long* number, WholeSyntax syntax)
{
    const bool negative = text.starts_with('-');
    if (negative || (syntax.plus && text.starts_with('+')))
        text.remove_prefix(1);
    int base = 10;
    // A bare "0x" stays decimal and fails at the 'x'.
    if (syntax.hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Unsigned: from_chars takes no second sign.
    unsigned long magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    // The negative limit is one larger, so LONG_MIN itself can be read.
    if (text.empty() || stop != end || error != std::errc() ||
        magnitude > (negative ? 0UL - static_cast<unsigned long>(LONG_MIN) : LONG_MAX))
        return false;
    // Negated while unsigned, because the magnitude of LONG_MIN does not fit a long.
    const long value = negative ? long(0UL - magnitude) : long(magnitude);
    if (value < least || value > most)
        return false;
    *number = value;
    return true;
}

} // namespace tools
