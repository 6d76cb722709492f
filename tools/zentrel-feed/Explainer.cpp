/*
 * Runs the line parser with this object as its sink and prints each line, followed by what the
 * parser calls back with, indented below it. Run goes through the inputs and ExplainInput reads
 * one of them; both test fLines, so the limit counts lines over all inputs together. Nothing is
 * batched or sent.
 */
#include "Explainer.h"

#include "LineReader.h"
#include "TerminalText.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tools::feed {

Explainer::Explainer(const FeedOptions& options, std::FILE* out)
    : fOptions(options), fOut(out), fParser(&fProbes, options.format, options.names)
{
    fParser.Explain(true);
    fParser.WindowPerKey(options.windowPerKey);
}

int Explainer::Run()
{
    bool readAll = true;
    for (const std::string& input : fOptions.inputs) {
        // The call stands first in the && so that a later input is still explained after one that
        // could not be read.
        readAll = ExplainInput(input) && readAll;
        if (fLines >= fOptions.explain)
            break;
    }
    std::fflush(fOut);
    return readAll ? 0 : 1;
}

bool Explainer::ExplainInput(const std::string& input)
{
    const bool standard = input == "-";
    const int fd = standard ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "zentrel-feed: cannot read %s: %s\n", input.c_str(),
                     std::strerror(errno));
        return false;
    }
    LineReader reader(fd, fOptions.maxLine);
    LineReader::Filled filled = LineReader::Filled::Data;
    while (fLines < fOptions.explain && filled != LineReader::Filled::End) {
        filled = reader.Read(-1, -1);
        if (filled == LineReader::Filled::Failed)
            break;
        std::string_view line;
        // The limit is tested before Next, so no line is taken from the reader once enough are
        // explained. An overlong line counts towards the limit too.
        for (LineReader::Got got;
             fLines < fOptions.explain && (got = reader.Next(&line)) != LineReader::Got::Nothing;) {
            fLines++;
            std::fprintf(fOut, "%s:%lld: %s\n", standard ? "stdin" : input.c_str(),
                         static_cast<long long>(reader.LineNumber()),
                         TerminalText(line, 200).c_str());
            if (got == LineReader::Got::Line)
                fParser.Parse(line, this);
            else
                std::fprintf(fOut, "    longer than --max-line, skipped\n");
        }
    }
    // Skipped once the limit is reached: what the parser still holds at the end of the input is
    // asked for only when there is room to explain more.
    if (fLines < fOptions.explain)
        fParser.Finish(this);
    if (!standard)
        close(fd);
    return filled != LineReader::Filled::Failed;
}

void Explainer::Sample(int32 probe, float value)
{
    // Window 0 adds nothing to the output; another window is named as the id, a space and its key.
    const int32 window = fProbes.WindowOf(probe);
    const std::string in =
        window == 0 ? "" : " in window '" + fOptions.id + " " + fProbes.WindowKey(window) + "'";
    std::fprintf(fOut, "    %.7g -> %s%s\n", double(value),
                 TerminalText(fProbes.FieldName(probe)).c_str(), TerminalText(in).c_str());
}

void Explainer::Time(double seconds)
{
    // Floor, not a plain cast, keeps times before the epoch in the right second: -0.5 becomes -1,
    // where a cast would give 0.
    const std::time_t whole = std::time_t(std::floor(seconds));
    std::tm fields{};
    localtime_r(&whole, &fields);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    std::fprintf(fOut, "    taken at %s (%.3f s since the epoch)\n", text, seconds);
}

void Explainer::BadToken(std::string_view token)
{
    std::fprintf(fOut, "    skipped '%s': no number, or no name for it\n",
                 TerminalText(token).c_str());
}

void Explainer::BadRow(const std::string& why)
{
    std::fprintf(fOut, "    %s\n", why.c_str());
}

void Explainer::Note(std::string_view how)
{
    std::fprintf(fOut, "  %.*s\n", int(how.size()), how.data());
}

} // namespace tools::feed
