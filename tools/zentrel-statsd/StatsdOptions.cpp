#include "StatsdOptions.h"

#include "WholeNumber.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <set>

namespace tools::statsd {

namespace {

const std::set<std::string> kValueOptions = {"--listen",    "--flush",       "--max-series",
                                             "--id",        "--percentile",  "--pulse-rate",
                                             "--signature", "--tcp-timeout", "--expire"};

// What an option with a value takes, for its error message.
std::string Wanted(const std::string& option)
{
    if (option == "--flush" || option == "--tcp-timeout")
        return "milliseconds from 10 to 3600000";
    if (option == "--max-series")
        return "a whole number from 1 to 10000000";
    if (option == "--pulse-rate")
        return "microseconds from 50000 to 1000000";
    if (option == "--expire")
        return "a duration from 10ms to 7d, such as 30s or 5m";
    return "a non-empty name";
}

bool ParseReal(const std::string& text, double* out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(*out);
}

// "250ms", "30s", "5m", "2h", "1d": a whole number and its unit.
bool ParseDuration(const std::string& text, long minMs, long maxMs, long* ms)
{
    static const std::vector<std::pair<std::string, long>> kUnits = {
        {"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}, {"d", 86400000}};
    const size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos)
        return false;
    for (const auto& [unit, unitMs] : kUnits) {
        long count = 0;
        if (text.compare(digits, std::string::npos, unit) == 0 &&
            ParseWhole(text.substr(0, digits), 0, maxMs / unitMs, &count) &&
            count * unitMs >= minMs) {
            *ms = count * unitMs;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<StatsdOptions> StatsdOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    StatsdOptions options;
    bool percentileGiven = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (options.TakeFlag(arg))
            continue;
        if (kValueOptions.count(arg) == 0) {
            *error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            *error = arg + " needs a value";
            return std::nullopt;
        }
        // Given percentiles replace the default one.
        if (arg == "--percentile" && !percentileGiven) {
            options.aggregation.percentiles.clear();
            percentileGiven = true;
        }
        if (!options.Take(arg, args[++i], error))
            return std::nullopt;
    }
    if (options.listen.empty())
        options.listen.push_back(
            *ListenAddress::Parse("127.0.0.1:" + std::to_string(kDefaultPort), error));
    return options;
}

bool StatsdOptions::TakeFlag(const std::string& arg)
{
    if (arg == "--help" || arg == "-h")
        help = true;
    else if (arg == "--version")
        version = true;
    else if (arg == "--tags")
        aggregation.tagsInNames = true;
    else if (arg == "--self")
        self = true;
    else if (arg == "--no-start")
        noStart = true;
    else
        return false;
    return true;
}

bool StatsdOptions::Take(const std::string& option, const std::string& value, std::string* error)
{
    long whole = 0;
    double real = 0;
    if (option == "--listen") {
        const std::optional<ListenAddress> address = ListenAddress::Parse(value, error);
        if (address.has_value())
            listen.push_back(*address);
        return address.has_value();
    }
    if (option == "--percentile")
        return TakePercentile(value, error);
    if (option == "--flush" && ParseWhole(value, 10, 3600000, &whole))
        flushMs = int(whole);
    else if (option == "--tcp-timeout" && ParseWhole(value, 10, 3600000, &whole))
        tcpTimeoutMs = int(whole);
    else if (option == "--expire" && ParseDuration(value, 10, 7 * 86400000L, &whole))
        aggregation.expireSeconds = double(whole) / 1000;
    else if (option == "--max-series" && ParseWhole(value, 1, 10000000, &whole))
        aggregation.maxSeries = size_t(whole);
    else if (option == "--pulse-rate" && ParseReal(value, &real) && real >= 50000 &&
             real <= 1000000)
        pulseRate = float(real);
    else if (option == "--id" && !value.empty())
        aggregation.id = value;
    else if (option == "--signature" && !value.empty())
        signature = value;
    else {
        *error = option + " takes " + Wanted(option) + ", not '" + value + "'";
        return false;
    }
    return true;
}

bool StatsdOptions::TakePercentile(const std::string& value, std::string* error)
{
    double percentile = 0;
    if (!ParseReal(value, &percentile) || percentile <= 0 || percentile > 100) {
        *error = "--percentile takes a number above 0 and at most 100, not '" + value + "'";
        return false;
    }
    std::vector<double>& percentiles = aggregation.percentiles;
    if (std::find(percentiles.begin(), percentiles.end(), percentile) == percentiles.end())
        percentiles.push_back(percentile);
    return true;
}

const char* StatsdOptions::Usage()
{
    return "usage: zentrel-statsd [OPTION...]\n"
           "\n"
           "Receives statsd lines (name:value|type[|@rate][|#tag:val,...]) over UDP and TCP\n"
           "and sends them to the Zentrel viewer once per flush interval: the name up to\n"
           "its first '.' is the window, the rest the probe.\n"
           "\n"
           "  --listen HOST:PORT   UDP and TCP address, repeatable; [IPV6]:PORT; port 0\n"
           "                       picks a free one (default 127.0.0.1:8125)\n"
           "  --flush MS           flush interval in milliseconds (default 1000)\n"
           "  --percentile P       timer percentile to send as NAME.pP, repeatable (default 90)\n"
           "  --max-series N       distinct series kept at most (default 10000)\n"
           "  --expire DURATION    forget a series that received nothing this long: 30s,\n"
           "                       5m, 1h (default 5m)\n"
           "  --id NAME            everything into the one window NAME, under whole names\n"
           "  --tags               append tags to probe names as name{k=v,...}\n"
           "  --pulse-rate US      the windows' redraw interval in microseconds\n"
           "                       (50000 to 1000000), sent with each window's first message\n"
           "  --self               add a window \"zentrel-statsd\" with the daemon's own counts\n"
           "  --no-start           exit with status 2 when no viewer runs, instead of\n"
           "                       starting one\n"
           "  --tcp-timeout MS     close a TCP connection that sends nothing this long\n"
           "                       (default 10000)\n"
           "  --signature SIG      the viewer's signature\n"
           "                       (default application/x-vnd.tolvek-zentrel)\n"
           "  --version            show the version\n"
           "  --help               show this text\n";
}

} // namespace tools::statsd
