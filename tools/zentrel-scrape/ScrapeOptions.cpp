/*
 * Binds every command line option to a field of one ScrapeOptions and checks the values as they
 * are read. Parser stores raw pointers to that struct in its readers, so the struct must stay in
 * place for as long as the parser is used. A reader returns nothing to accept a value, or the
 * reason for refusing it. Parse hands the words to ParseOptions and gives back its result.
 */
#include "ScrapeOptions.h"

#include "ProgramOptions.h"
#include "SeriesSelector.h"

namespace tools::scrape {

namespace {

// A window with more rows than this is of no use on any screen.
constexpr long kMostSeries = 10000;
constexpr long kLeastBytes = 1024;

// Compares with plain ASCII ranges, so the locale has no say. "_x1" passes; an empty name, "1x"
// and "a:b" do not.
bool IsLabelName(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// The reader it returns keeps `into` itself, not a copy of the vector. Each accepted expression is
// appended, so a repeated option adds to the earlier ones, and one that fails the check is never
// stored.
OptionParser::Reader Pattern(std::vector<std::string>* into)
{
    return [into](const std::string& value) -> std::optional<std::string> {
        if (const auto problem = SeriesSelector::Check(value))
            return "is not a regular expression (" + *problem + ")";
        into->push_back(value);
        return std::nullopt;
    };
}

} // namespace

OptionParser ScrapeOptions::Parser(ScrapeOptions* options)
{
    OptionParser parser(
        "zentrel-scrape", "[OPTION...] TARGET...",
        "Shows the statistics that Prometheus exporters and servers publish in the text format, "
        "live in the Zentrel viewer: one window per TARGET (a URL, or host:port for "
        "http://host:port/metrics), one probe per series, counters as rates per second, and a "
        "probe up, 1 when the scrape succeeded and 0 when not. Starts the viewer when none runs.");
    // The least interval of 10 ms matters beyond pacing: the fetchers cut the interval down to
    // whole milliseconds for their time limit, which must not become 0.
    parser.Time("--interval", "time between scrapes, and each scrape's limit", kMilliseconds,
                std::chrono::milliseconds(10), std::chrono::hours(24), &options->interval);
    parser.Value("--match", "REGEX",
                 "show the series whose name, or whole name{label=value,...} as the probe shows "
                 "it, the expression matches (repeatable; default: every counter and gauge but "
                 "the exporter's own go_*, process_* and promhttp_*)",
                 Pattern(&options->matches));
    parser.Value("--drop", "REGEX", "leave out the series it matches likewise (repeatable)",
                 Pattern(&options->drops));
    // The lower bound of 1 also guards the cast to size_t, where a negative number would turn into
    // a huge limit.
    parser.Whole("--max-series", "N", "probes per window at most (default 64)", 1, kMostSeries,
                 [options](long n) { options->maxSeries = size_t(n); });
    parser.Whole("--max-windows-per-target", "N",
                 "windows a target's --window-by label opens at most (default 32)", 1, kMostSeries,
                 [options](long n) { options->maxWindowsPerTarget = size_t(n); });
    parser.Whole("--max-bytes", "N", "refuse responses larger than N bytes (default 67108864)",
                 kLeastBytes, long(1) << 40, [options](long n) { options->maxBytes = size_t(n); });
    parser.Text("--id", "ID", "the window's id (default: the target's host:port)", &options->id);
    parser.Value("--window-by", "LABEL", "one window per value of LABEL, e.g. instance",
                 [options](const std::string& value) -> std::optional<std::string> {
                     // An empty windowBy means no split into windows, so an empty LABEL is refused
                     // here and cannot be mistaken for the default.
                     if (!IsLabelName(value))
                         return std::string("is not a label name");
                     options->windowBy = value;
                     return std::nullopt;
                 });
    parser.Flag("--list", "print the series of one scrape as their probes would be named, and exit",
                &options->list);
    AddViewerOptions(&parser, &options->signature, &options->noStart);
    // Targets are kept in the order given, and one named twice is scraped twice. Later code pairs
    // targets with fetch outcomes by their place in this list.
    parser.Operands([options](const std::string& word) -> std::optional<std::string> {
        std::string problem;
        const std::optional<TargetUrl> target = TargetUrl::Parse(word, &problem);
        if (!target.has_value())
            return "'" + word + "' " + problem;
        options->targets.push_back(*target);
        return std::nullopt;
    });
    // The operand reader sees one word at a time and cannot notice that there was none, hence this
    // separate check on the finished options.
    parser.Check([options]() -> std::optional<std::string> {
        if (options->targets.empty())
            return std::string("no target to scrape");
        return std::nullopt;
    });
    parser.Footer(kRunningExitStatuses);
    return parser;
}

std::optional<ScrapeOptions> ScrapeOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    return ParseOptions<ScrapeOptions>(args, error);
}

} // namespace tools::scrape
