/*
 * Writes a one-line note about a piece of input when the limiter lets it through, and otherwise
 * only has the occurrence counted.
 */
#include "ThrottledNote.h"

#include "TerminalText.h"

#include <cstdio>

namespace tools::statsd {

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
    // Asked before the text is built, so a flood costs no formatting.
    if (!fLimiter.Occurred(fClock()))
        return;
    std::string line = "zentrel-statsd: " + fWhat + " (" + std::string(reason) + "): \"" +
                       TerminalText(input, kShownBytes) + "\"";
    // With 3 held back the line ends in "and 3 more since the last note".
    if (fLimiter.Held() > 0)
        line += " and " + std::to_string(fLimiter.Held()) + " more since the last note";
    fWriter(line + "\n");
}

} // namespace tools::statsd
