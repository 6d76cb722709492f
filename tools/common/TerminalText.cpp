/*
 * Escapes byte by byte and remembers the last length that leaves room for the cut mark, so that a
 * cut never splits an escape.
 */
#include "TerminalText.h"

namespace tools {

namespace {

std::string EscapedByte(unsigned char c)
{
    if (c == '\\' || c == '"')
        return {'\\', char(c)};
    if (c == '\t')
        return "\\t";
    if (c == '\r')
        return "\\r";
    if (c >= 0x20 && c < 0x7f)
        return std::string(1, char(c));
    static constexpr char kHex[] = "0123456789abcdef";
    // High half first: byte 0x1b gives \x1b.
    return {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
}

} // namespace

std::string TerminalText(std::string_view text, size_t maxBytes)
{
    static constexpr std::string_view kCut = "...";
    std::string escaped;
    size_t fitsWithCut = 0; // how much of `escaped` leaves room for the cut mark
    for (char c : text) {
        escaped += EscapedByte(static_cast<unsigned char>(c));
        if (escaped.size() + kCut.size() <= maxBytes)
            fitsWithCut = escaped.size();
        // With maxBytes 5, "abcdef" reaches six bytes, shrinks back to "ab" and returns as
        // "ab...".
        if (escaped.size() > maxBytes) {
            escaped.resize(fitsWithCut);
            return escaped += kCut;
        }
    }
    return escaped;
}

} // namespace tools
