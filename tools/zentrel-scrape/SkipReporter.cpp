/*
 * Turns a scrape's skipped lines into at most one note and carries the count of unreported ones
 * over to the next.
 */
#include "SkipReporter.h"

#include "TerminalText.h"

namespace tools::scrape {

std::optional<std::string> SkipReporter::Note(const ScrapeResult& result, double now)
{
    // Added before the limiter is asked: 3 lines held back and 2 now give "5 lines skipped".
    fUnreported += result.skipped;
    const auto when =
        ReportLimiter::Clock::time_point(std::chrono::duration_cast<ReportLimiter::Clock::duration>(
            std::chrono::duration<double>(now)));
    if (!result.firstSkipped || !fLimiter.Occurred(when))
        return std::nullopt;
    const SkippedLine& line = *result.firstSkipped;
    std::string note = "skipped line " + std::to_string(line.line) + " (" + line.reason + "): \"" +
                       TerminalText(line.text) + "\"";
    if (fUnreported > 1)
        note += "; " + std::to_string(fUnreported) + " lines skipped since the last report";
    fUnreported = 0;
    return note;
}

} // namespace tools::scrape
