// A token of the input made safe for a one-line report: printable ASCII as
// it is (a backslash doubled), every other byte as \t, \r or \xHH, and cut
// to `maxBytes` with "..." at the end when it is longer.
#ifndef ZENTREL_FEED_ESCAPED_TOKEN_H
#define ZENTREL_FEED_ESCAPED_TOKEN_H

#include <string>
#include <string_view>

std::string EscapedToken(std::string_view token, size_t maxBytes = 80);

#endif
