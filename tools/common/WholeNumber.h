// A whole number given on a command line: decimal digits with an optional
// '-', nothing else, within [least, most].
#ifndef ZENTREL_TOOLS_WHOLE_NUMBER_H
#define ZENTREL_TOOLS_WHOLE_NUMBER_H

#include <string_view>

namespace tools {

// False, leaving `number` as it was, for any other text.
bool ParseWhole(std::string_view text, long least, long most, long* number);

} // namespace tools

#endif
