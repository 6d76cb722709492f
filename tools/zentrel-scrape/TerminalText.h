// Text from a target, made safe and short for a terminal: quotes and
// backslashes escaped, bytes outside printable ASCII as \xHH (so that no
// escape sequence reaches the terminal), cut after 80 bytes.
#ifndef ZENTREL_SCRAPE_TERMINAL_TEXT_H
#define ZENTREL_SCRAPE_TERMINAL_TEXT_H

#include <string>
#include <string_view>

std::string TerminalText(std::string_view text);

#endif
