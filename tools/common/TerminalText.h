// Outside input made safe for a one-line report on a terminal: printable
// ASCII as it is with quotes and backslashes escaped, \t and \r named, every
// other byte as \xHH (so that no escape sequence reaches the terminal), cut
// to `maxBytes` with "..." at the end when it is longer.
#ifndef ZENTREL_TOOLS_TERMINAL_TEXT_H
#define ZENTREL_TOOLS_TERMINAL_TEXT_H

#include <string>
#include <string_view>

namespace tools {

std::string TerminalText(std::string_view text, size_t maxBytes = 80);

} // namespace tools

#endif
