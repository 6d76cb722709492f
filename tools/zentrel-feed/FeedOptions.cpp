/*
 * Builds the option parser whose readers write straight into a FeedOptions, and the small text
 * readers they use. Each reader answers with nothing when it takes a value, or with the reason for
 * refusing it. Parser only sets up the table of options; Parse hands the arguments to the shared
 * ParseOptions. The defaults are the member initializers of FeedOptions, so an option that is not
 * given leaves its field alone.
 */
#include "FeedOptions.h"

#include "ProgramOptions.h"
#include "RealNumber.h"

#include <map>

namespace tools::feed {

namespace {

// Empty parts are kept: "a,,b" gives "a", "" and "b", and "a," ends with an empty part. There is
// always at least one part, so an empty text gives one empty string.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(',', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Names match exactly, in lower case. An unknown name leaves `format` as it was.
bool ParseFormat(const std::string& text, LineFormat* format)
{
    static const std::map<std::string, LineFormat> kFormats = {{"auto", LineFormat::Detect},
                                                               {"columns", LineFormat::Columns},
                                                               {"pairs", LineFormat::Pairs},
                                                               {"json", LineFormat::Json}};
    const auto found = kFormats.find(text);
    if (found == kFormats.end())
        return false;
    *format = found->second;
    return true;
}

bool ParseFinite(const std::string& text, float* value)
{
    return ParseReal(text, RealSyntax{.plus = true}, value);
}

// Needs exactly two parts, as in "10,20". The count is tested first, so parts[1] is not touched
// for a text such as "10". `position` is set only when both numbers are read; a refused text
// leaves it unchanged.
bool ParsePosition(const std::string& text, std::optional<BPoint>* position)
{
    const std::vector<std::string> parts = SplitCommas(text);
    BPoint where;
    if (parts.size() != 2 || !ParseFinite(parts[0], &where.x) || !ParseFinite(parts[1], &where.y))
        return false;
    *position = where;
    return true;
}

// A reader of `what` that `accept` takes or refuses.
template <typename Accept> OptionParser::Reader Expecting(const char* what, Accept accept)
{
    // `what` is kept as a pointer, not copied, so it must outlive the parser; the callers here
    // pass string literals. It completes the message "is not ...".
    return [what, accept](const std::string& value) -> std::optional<std::string> {
        if (accept(value))
            return std::nullopt;
        return std::string("is not ") + what;
    };
}

} // namespace

// The readers keep the pointer `o`, so the options must stay in place for as long as the returned
// parser is used.
OptionParser FeedOptions::Parser(FeedOptions* o)
{
    OptionParser parser(
        "zentrel-feed", "[OPTION...] [FILE...]",
        "Reads lines of numbers from the FILEs (standard input without any, or for -) and shows "
        "each column or name as a probe of one Zentrel window. A line is columns (named by "
        "--names, else by the header above, with labels, sections, key and time columns, else 1, "
        "2, ...), pairs (name=value or name:value) or JSON; each number is one sample. --explain "
        "shows how lines are read. Starts the viewer when none runs.");
    parser.Text("--id", "ID", "the window (default zentrel-feed)", &o->id);
    parser.Value("--names", "A,B,...", "the names of the columns",
                 Expecting("names separated by commas", [o](const std::string& v) {
                     o->names = SplitCommas(v);
                     return !v.empty();
                 }));
    parser.Value("--format", "FORMAT", "columns, pairs, json, or auto: detected per line (default)",
                 Expecting("columns, pairs, json or auto",
                           [o](const std::string& v) { return ParseFormat(v, &o->format); }));
    parser.Flag("--strict", "exit with status 1 at the first bad token or line", &o->strict);
    // The upper bounds here and below keep the casts exact: 1 << 30 bytes fits size_t, and 1000000
    // probes fits int32.
    parser.Whole("--max-line", "BYTES", "skip lines longer than this (default 1048576)", 16,
                 long(1) << 30, [o](long n) { o->maxLine = size_t(n); });
    parser.Whole("--max-probes", "N",
                 "names sent per window at most, the viewer's own cap; the rest are skipped as bad "
                 "tokens (default 512)",
                 1, 1000000, [o](long n) { o->maxProbes = int32(n); });
    // At least 1, as Feeder sends when the count of samples reaches this number.
    parser.Whole("--batch", "SAMPLES", "send once this many samples are read (default 65536)", 1,
                 long(1) << 24, [o](long n) { o->batch = size_t(n); });
    // The feeder waits in whole milliseconds, so a fraction is cut off here. The longest time, one
    // hour, is 3600000 ms and fits an int.
    parser.Time(
        "--flush", "send samples at the latest this long after they were read (default 20ms)",
        kMilliseconds, Duration(0), std::chrono::hours(1), [o](Duration flush) {
            o->flushMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(flush).count());
        });
    parser.Time("--pulse-rate", "the window's redraw interval", kMicroseconds, Duration(1),
                std::chrono::hours(1),
                [o](Duration rate) { o->window.pulseRate = float(rate.count()); });
    parser.Value("--position", "X,Y", "the window's left-top corner on the screen",
                 Expecting("X,Y", [o](const std::string& v) {
                     return ParsePosition(v, &o->window.position);
                 }));
    parser.Flag("--window-per-key",
                "show each key of a table (a CPU, a device) in a window of its own, ID KEY",
                &o->windowPerKey);
    parser.Flag("--tee", "copy the input to standard output unchanged", &o->tee);
    parser.Flag("--verbose", "count lines, samples and skipped tokens at the end", &o->verbose);
    // Starts at 1 because 0 in the field means feeding instead of explaining.
    parser.Whole("--explain", "LINES", "show how the first LINES lines are read, send nothing", 1,
                 1000000000, [o](long n) { o->explain = size_t(n); });
    AddViewerOptions(&parser, &o->signature, &o->noStart);
    parser.Operands([o](const std::string& input) -> std::optional<std::string> {
        o->inputs.push_back(input);
        return std::nullopt;
    });
    // With no FILE given the list becomes just "-", so the loops over the inputs need no special
    // case for standard input.
    parser.Check([o]() -> std::optional<std::string> {
        if (o->inputs.empty())
            o->inputs.push_back("-");
        return std::nullopt;
    });
    parser.Footer("Exit status: 0 when all input was sent, 1 for bad usage, unreadable input or "
                  "(with --strict) bad input, 2 when no viewer runs and none starts (or "
                  "--no-start forbids starting one), 3 when the viewer went away, 128+N when "
                  "stopped by signal N, after the samples read were sent.");
    return parser;
}

std::optional<FeedOptions> FeedOptions::Parse(const std::vector<std::string>& args,
                                              std::string* error)
{
    return ParseOptions<FeedOptions>(args, error);
}

} // namespace tools::feed
