#include "ThrottledNote.h"

#include "TerminalText.h"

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
    std::string line = "zentrel-statsd: " + fWhat + " (" + std::string(reason) + "): \"" +
                       TerminalText(input, kShownBytes) + "\"";
    if (fLeftOut > 0)
        line += " and " + std::to_string(fLeftOut) + " more since the last note";
    fWriter(line + "\n");
    fLastWritten = now;
    fLeftOut = 0;
}
