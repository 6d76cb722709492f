// Numbers as zentrel-feed reads them: the tools' real numbers with a leading
// '+', nan, inf and -inf (any case), and surrounding quotes. Magnitudes
// beyond a float become infinity or zero, as a float would hold them.
#ifndef ZENTREL_FEED_NUMBER_H
#define ZENTREL_FEED_NUMBER_H

#include <string_view>

namespace tools::feed {

// True, with the value in `value`, when the whole of `text` is a number.
bool ParseNumber(std::string_view text, float* value);

// `text` without one pair of matching surrounding quotes ("..." or '...').
std::string_view Unquoted(std::string_view text);

} // namespace tools::feed

#endif
