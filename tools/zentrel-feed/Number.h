// Numbers as zentrel-feed reads them: decimal and exponent forms, nan, inf
// and -inf (any case), a leading '+' and surrounding quotes, converted with
// std::from_chars so that no locale changes what a line means. Magnitudes
// beyond a float become infinity or zero, as a float would hold them.
#ifndef ZENTREL_FEED_NUMBER_H
#define ZENTREL_FEED_NUMBER_H

#include <string_view>

// True, with the value in `value`, when the whole of `text` is a number.
bool ParseNumber(std::string_view text, float* value);

// `text` without one pair of matching surrounding quotes ("..." or '...').
std::string_view Unquoted(std::string_view text);

#endif
