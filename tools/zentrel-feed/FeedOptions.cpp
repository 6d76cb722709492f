#include "FeedOptions.h"

#include "Number.h"
#include "WholeNumber.h"

#include <cmath>
#include <functional>
#include <map>

namespace tools::feed {

namespace {

bool ParseCount(const std::string& text, long lowest, long highest, size_t* count)
{
    long value = 0;
    if (!ParseWhole(text, lowest, highest, &value))
        return false;
    *count = size_t(value);
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(',', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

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
    return text.find_first_of("\"'") == std::string::npos && ParseNumber(text, value) &&
           std::isfinite(*value);
}

bool ParsePosition(const std::string& text, std::optional<BPoint>* position)
{
    const std::vector<std::string> parts = SplitCommas(text);
    BPoint where;
    if (parts.size() != 2 || !ParseFinite(parts[0], &where.x) || !ParseFinite(parts[1], &where.y))
        return false;
    *position = where;
    return true;
}

bool ParsePulseRate(const std::string& text, std::optional<float>* rate)
{
    float value;
    if (!ParseFinite(text, &value) || value <= 0)
        return false;
    *rate = value;
    return true;
}

// How each option that takes a value reads it; false, with `error` set, for
// a value it refuses.
using ValueParser = std::function<bool(FeedOptions*, const std::string&, std::string*)>;

template <typename Accept> ValueParser Expecting(const char* what, Accept accept)
{
    return [what, accept](FeedOptions* options, const std::string& value, std::string* error) {
        if (accept(options, value))
            return true;
        *error = std::string("takes ") + what + ", not '" + value + "'";
        return false;
    };
}

const std::map<std::string, ValueParser>& ValueOptions()
{
    static const std::map<std::string, ValueParser> kOptions = {
        {"--id", Expecting("a non-empty window id",
                           [](FeedOptions* o, const std::string& v) {
                               o->id = v;
                               return !v.empty();
                           })},
        {"--names", Expecting("names separated by commas",
                              [](FeedOptions* o, const std::string& v) {
                                  o->names = SplitCommas(v);
                                  return !v.empty();
                              })},
        {"--format", Expecting("columns, pairs, json or auto",
                               [](FeedOptions* o, const std::string& v) {
                                   return ParseFormat(v, &o->format);
                               })},
        {"--max-line", Expecting("bytes from 16 to 1073741824",
                                 [](FeedOptions* o, const std::string& v) {
                                     return ParseCount(v, 16, long(1) << 30, &o->maxLine);
                                 })},
        {"--batch", Expecting("samples from 1 to 16777216",
                              [](FeedOptions* o, const std::string& v) {
                                  return ParseCount(v, 1, long(1) << 24, &o->batch);
                              })},
        {"--flush", Expecting("milliseconds from 0 to 3600000",
                              [](FeedOptions* o, const std::string& v) {
                                  size_t ms = 0;
                                  const bool ok = ParseCount(v, 0, 3600000, &ms);
                                  o->flushMs = int(ms);
                                  return ok;
                              })},
        {"--pulse-rate", Expecting("microseconds above 0",
                                   [](FeedOptions* o, const std::string& v) {
                                       return ParsePulseRate(v, &o->window.pulseRate);
                                   })},
        {"--position", Expecting("X,Y",
                                 [](FeedOptions* o, const std::string& v) {
                                     return ParsePosition(v, &o->window.position);
                                 })},
        {"--explain", Expecting("lines from 1 to 1000000000",
                                [](FeedOptions* o, const std::string& v) {
                                    return ParseCount(v, 1, 1000000000, &o->explain);
                                })},
        {"--signature", Expecting("a non-empty signature",
                                  [](FeedOptions* o, const std::string& v) {
                                      o->signature = v;
                                      return !v.empty();
                                  })},
    };
    return kOptions;
}

const std::map<std::string, bool FeedOptions::*>& FlagOptions()
{
    static const std::map<std::string, bool FeedOptions::*> kFlags = {
        {"--strict", &FeedOptions::strict},    {"--tee", &FeedOptions::tee},
        {"--no-start", &FeedOptions::noStart}, {"--verbose", &FeedOptions::verbose},
        {"--help", &FeedOptions::help},        {"-h", &FeedOptions::help},
        {"--version", &FeedOptions::version},
    };
    return kFlags;
}

} // namespace

std::optional<FeedOptions> FeedOptions::Parse(const std::vector<std::string>& args,
                                              std::string* error)
{
    FeedOptions options;
    bool onlyInputs = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (onlyInputs || arg == "-" || !arg.starts_with("-")) {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyInputs = true;
            continue;
        }
        if (const auto flag = FlagOptions().find(arg); flag != FlagOptions().end()) {
            options.*(flag->second) = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto option = ValueOptions().find(name);
        if (option == ValueOptions().end()) {
            *error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (equals == std::string::npos && i + 1 >= args.size()) {
            *error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
        if (!option->second(&options, value, error)) {
            *error = name + " " + *error;
            return std::nullopt;
        }
    }
    if (options.inputs.empty())
        options.inputs.push_back("-");
    return options;
}

const char* FeedOptions::Usage()
{
    return "usage: zentrel-feed [OPTION...] [FILE...]\n"
           "\n"
           "Reads lines of numbers from the FILEs (standard input without any, or for -)\n"
           "and shows each column or name as a probe of one Zentrel window. A line is\n"
           "columns (numbers separated by blanks, tabs, commas or semicolons, named by\n"
           "--names, else by the latest header line, else 1, 2, ...), pairs (name=value\n"
           "or name:value) or one JSON object; each number is one sample.\n"
           "\n"
           "  --id ID             the window (default zentrel-feed)\n"
           "  --names A,B,...     the names of the columns\n"
           "  --format FORMAT     columns, pairs, json, or auto: detected per line (default)\n"
           "  --strict            exit with status 1 at the first bad token or line\n"
           "  --max-line BYTES    skip lines longer than this (default 1048576)\n"
           "  --batch SAMPLES     send once this many samples are read (default 65536)\n"
           "  --flush MS          send samples at the latest this long after they were\n"
           "                      read (default 20)\n"
           "  --pulse-rate US     the window's redraw interval, in microseconds\n"
           "  --position X,Y      the window's left-top corner on the screen\n"
           "  --tee               copy the input to standard output unchanged\n"
           "  --no-start          do not start the viewer when none runs\n"
           "  --verbose           count lines, samples and skipped tokens at the end\n"
           "  --explain LINES     show how the first LINES lines are read, send nothing\n"
           "  --signature SIG     the viewer's signature\n"
           "                      (default application/x-vnd.tolvek-zentrel)\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 when all input was sent, 1 for bad options, unreadable input\n"
           "or (with --strict) bad input, 2 when no viewer runs or starts, 3 when the\n"
           "viewer went away.\n";
}

} // namespace tools::feed
