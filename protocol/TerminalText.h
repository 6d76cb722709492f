// Text a sender chose (ids, names, lines), made safe for a one-line report
// on a terminal by the viewer and the tools alike: printable ASCII as it is
// with quotes and backslashes escaped, \t and \r named, every other byte as
// \xHH (so that no escape sequence reaches the terminal), cut to `maxBytes`
// with "..." at the end when it is longer.
#ifndef ZENTREL_TERMINAL_TEXT_H
#define ZENTREL_TERMINAL_TEXT_H

#include <string>
#include <string_view>

namespace terminal_text {

inline void AppendEscaped(unsigned char c, std::string* out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    if (c == '\\' || c == '"')
        *out += {'\\', char(c)};
    else if (c == '\t')
        *out += "\\t";
    else if (c == '\r')
        *out += "\\r";
    else if (c >= 0x20 && c < 0x7f)
        *out += char(c);
    else
        *out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
}

} // namespace terminal_text

inline std::string TerminalText(std::string_view text, size_t maxBytes = 80)
{
    static constexpr std::string_view kCut = "...";
    std::string escaped;
    size_t fitsWithCut = 0; // how much of `escaped` leaves room for the cut mark
    for (char c : text) {
        terminal_text::AppendEscaped(static_cast<unsigned char>(c), &escaped);
        if (escaped.size() + kCut.size() <= maxBytes)
            fitsWithCut = escaped.size();
        if (escaped.size() > maxBytes) {
            escaped.resize(fitsWithCut);
            return escaped += kCut;
        }
    }
    return escaped;
}

#endif
