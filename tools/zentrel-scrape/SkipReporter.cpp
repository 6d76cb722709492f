#include "SkipReporter.h"

#include <cstdio>

namespace {

constexpr size_t kShownBytes = 80;

} // namespace

std::string SkipReporter::Escaped(std::string_view text)
{
    std::string escaped;
    for (size_t i = 0; i < text.size() && i < kShownBytes; i++) {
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

std::optional<std::string> SkipReporter::Note(const ScrapeResult& result, double now)
{
    fUnreported += result.skipped;
    if (!result.firstSkipped || (fLastReport && now - *fLastReport < kQuietSeconds))
        return std::nullopt;
    const SkippedLine& line = *result.firstSkipped;
    std::string note = "skipped line " + std::to_string(line.line) + " (" + line.reason + "): \"" +
                       Escaped(line.text) + "\"";
    if (fUnreported > 1)
        note += "; " + std::to_string(fUnreported) + " lines skipped since the last report";
    fLastReport = now;
    fUnreported = 0;
    return note;
}
