/*
 * Turns raw bytes into text that stays on one line and within a byte limit. Escapes are added
 * whole, so a cut never falls inside one.
 */
#include "EscapedToken.h"

namespace {

std::string EscapedByte(unsigned char c)
{
    if (c == '\\')
        return "\\\\";
    if (c == '\t')
        return "\\t";
    if (c == '\r')
        return "\\r";
    if (c >= 0x20 && c < 0x7f)
        return std::string(1, char(c));
    static constexpr char kHex[] = "0123456789abcdef";
    return {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
}

} // namespace

std::string EscapedToken(std::string_view token, size_t maxBytes)
{
    static constexpr std::string_view kCut = "...";
    std::string escaped;
    for (size_t i = 0; i < token.size(); i++) {
        const std::string byte = EscapedByte(static_cast<unsigned char>(token[i]));
        // Room for the cut mark stays unless this is the last byte.
        const size_t reserve = i + 1 < token.size() ? kCut.size() : 0;
        // With maxBytes 5, "abcdef" takes a and b (1 + 1 + 3 = 5), then c would need 6, so the
        // result is "ab...".
        if (escaped.size() + byte.size() + reserve > maxBytes) {
            escaped += kCut;
            break;
        }
        escaped += byte;
    }
    return escaped;
}
