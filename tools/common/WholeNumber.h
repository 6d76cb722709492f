// A whole number read from text: decimal digits with an optional '-',
// nothing else, within [least, most]; what a tool's own grammar adds it asks
// for in WholeSyntax.
#ifndef ZENTREL_TOOLS_WHOLE_NUMBER_H
#define ZENTREL_TOOLS_WHOLE_NUMBER_H

#include <string_view>

namespace tools {

struct WholeSyntax {
    bool plus = false; // a leading '+', not followed by another sign
    bool hex = false;  // 0x or 0X and hexadecimal digits, after the sign
};

// False, leaving `number` as it was, for any other text.
bool ParseWhole(std::string_view text, long least, long most, long* number,
                WholeSyntax syntax = {});

} // namespace tools

#endif
