#include "ThrottledNote.h"

#include <cstdio>

ThrottledNote::ThrottledNote(std::string what, Writer writer, Clock clock)
    : fWhat(std::move(what)), fWriter(std::move(writer)), fClock(std::move(clock))
{
    if (!fWriter)
        fWriter = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
    if (!fClock)
        fClock = [] { return std::chrono::steady_clock::now(); };
}

void ThrottledNote::Note(std::string_view reason, std::string_view input)
{
    const auto now = fClock();
    if (fLastWritten.has_value() && now - *fLastWritten < kPeriod) {
        fLeftOut++;
        return;
    }
    std::string line =
        "zentrel-statsd: " + fWhat + " (" + std::string(reason) + "): \"" + Escaped(input) + "\"";
    if (fLeftOut > 0)
        line += " and " + std::to_string(fLeftOut) + " more since the last note";
    fWriter(line + "\n");
    fLastWritten = now;
    fLeftOut = 0;
}

std::string ThrottledNote::Escaped(std::string_view input)
{
    constexpr std::string_view kCut = "...";
    std::string shown;
    size_t fitsWithCut = 0; // how much of `shown` stays when it must be cut
    for (char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7f) {
            char piece[5];
            std::snprintf(piece, sizeof piece, "\\x%02x", byte);
            shown += piece;
        } else {
            shown += c;
        }
        if (shown.size() > kShownBytes) {
            shown.resize(fitsWithCut);
            return shown.append(kCut);
        }
        if (shown.size() + kCut.size() <= kShownBytes)
            fitsWithCut = shown.size();
    }
    return shown;
}
