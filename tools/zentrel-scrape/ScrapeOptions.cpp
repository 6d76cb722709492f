#include "ScrapeOptions.h"

#include "SeriesSelector.h"
#include "WholeNumber.h"

#include <functional>

namespace tools::scrape {

namespace {

constexpr long kShortestInterval = 10;
constexpr long kLongestInterval = 86400000;
// A window with more rows than this is of no use on any screen.
constexpr size_t kMostSeries = 10000;
constexpr size_t kLeastBytes = 1024;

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

using Setter = std::function<std::optional<std::string>(ScrapeOptions&, const std::string&)>;

// A whole number from `least` to `most` into `field`.
template <typename Number>
Setter Whole(Number ScrapeOptions::*field, long least, long most, const char* what)
{
    return [=](ScrapeOptions& options, const std::string& value) -> std::optional<std::string> {
        long number = 0;
        if (!ParseWhole(value, least, most, &number))
            return std::string("takes ") + what + " from " + std::to_string(least) + " to " +
                   std::to_string(most) + ", not '" + value + "'";
        options.*field = static_cast<Number>(number);
        return std::nullopt;
    };
}

Setter Pattern(std::vector<std::string> ScrapeOptions::*field)
{
    return [=](ScrapeOptions& options, const std::string& value) -> std::optional<std::string> {
        if (const auto problem = SeriesSelector::Check(value))
            return "takes a regular expression; '" + value + "' is not one (" + *problem + ")";
        (options.*field).push_back(value);
        return std::nullopt;
    };
}

struct Option {
    const char* name;
    Setter set;
};

const std::vector<Option>& Options()
{
    static const std::vector<Option> table = {
        {"--interval",
         Whole(&ScrapeOptions::intervalMs, kShortestInterval, kLongestInterval, "milliseconds")},
        {"--max-series", Whole(&ScrapeOptions::maxSeries, 1, long(kMostSeries), "a number")},
        {"--max-bytes",
         Whole(&ScrapeOptions::maxBytes, long(kLeastBytes), long(1) << 40, "a number of bytes")},
        {"--match", Pattern(&ScrapeOptions::matches)},
        {"--drop", Pattern(&ScrapeOptions::drops)},
        {"--id",
         [](ScrapeOptions& options, const std::string& value) -> std::optional<std::string> {
             if (value.empty())
                 return "needs a non-empty window id";
             options.id = value;
             return std::nullopt;
         }},
        {"--window-by",
         [](ScrapeOptions& options, const std::string& value) -> std::optional<std::string> {
             if (!IsLabelName(value))
                 return "takes a label name, not '" + value + "'";
             options.windowBy = value;
             return std::nullopt;
         }},
    };
    return table;
}

const Option* Find(const std::string& name)
{
    for (const Option& option : Options())
        if (name == option.name)
            return &option;
    return nullptr;
}

// Sets one flag; false when `arg` is none.
bool SetFlag(ScrapeOptions& options, const std::string& arg)
{
    if (arg == "--help" || arg == "-h")
        options.help = true;
    else if (arg == "--version")
        options.version = true;
    else if (arg == "--no-start")
        options.noStart = true;
    else
        return false;
    return true;
}

} // namespace

std::optional<ScrapeOptions> ScrapeOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    ScrapeOptions options;
    bool onlyUrls = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (onlyUrls || arg.empty() || arg[0] != '-') {
            options.urls.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyUrls = true;
            continue;
        }
        if (SetFlag(options, arg))
            continue;
        // --name VALUE or --name=VALUE
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Option* option = Find(name);
        if (option == nullptr) {
            *error = "unknown option '" + name + "'";
            return std::nullopt;
        }
        if (equals == std::string::npos && i + 1 >= args.size()) {
            *error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
        if (const auto problem = option->set(options, value)) {
            *error = name + " " + *problem;
            return std::nullopt;
        }
    }
    if (options.urls.empty() && !options.help && !options.version) {
        *error = "no URL to scrape";
        return std::nullopt;
    }
    return options;
}

const char* ScrapeOptions::Usage()
{
    return "usage: zentrel-scrape [OPTION...] URL...\n"
           "\n"
           "Shows the statistics that Prometheus exporters and servers publish in the text\n"
           "format, live in the Zentrel viewer: one window per URL, one probe per series,\n"
           "counters as rates per second. Starts the viewer when none runs.\n"
           "\n"
           "  --interval MS       time between scrapes, and each scrape's limit (default 1000)\n"
           "  --match REGEX       show the series whose name or whole name{label=\"value\",...}\n"
           "                      the expression matches (repeatable; default: every counter\n"
           "                      and gauge)\n"
           "  --drop REGEX        leave out the series it matches likewise (repeatable)\n"
           "  --max-series N      probes per window at most (default 64)\n"
           "  --max-bytes N       refuse responses larger than N bytes (default 67108864)\n"
           "  --id ID             the window's id (default: the URL's host:port)\n"
           "  --window-by LABEL   one window per value of LABEL, e.g. instance\n"
           "  --no-start          exit with status 2 when the viewer does not run\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

} // namespace tools::scrape
