/*
 * Escapes a text byte by byte; the limit counts input bytes, so the result can reach 320
 * characters plus the dots.
 */
#include "TerminalText.h"

#include <cstdio>

namespace {

constexpr size_t kShownBytes = 80;

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string escaped;
    for (size_t i = 0; i < text.size() && i < kShownBytes; i++) {
        // As a negative char, byte 0xc3 would be printed as \xffffffc3 and cut off in `hex`.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            escaped.append({'\\', static_cast<char>(c)});
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            escaped.append(hex);
        } else {
            escaped.push_back(static_cast<char>(c));
        }
    }
    if (text.size() > kShownBytes)
        escaped.append("...");
    return escaped;
}
