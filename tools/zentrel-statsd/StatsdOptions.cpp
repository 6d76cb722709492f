/*
 * Builds the command line parser whose callbacks write each accepted value straight into one
 * StatsdOptions. The callbacks keep the raw pointer they are given, so that object must stay at
 * its address for as long as the parser is used. Options that may be repeated add to a list, and
 * two defaults need extra care for that reason: the listen address is filled in by the check at
 * the end, and the default percentile is cleared by the first one given. A callback answers
 * nullopt for a value it took and a reason for one it refused.
 */
#include "StatsdOptions.h"

#include "ProgramOptions.h"
#include "RealNumber.h"

#include <algorithm>

namespace tools::statsd {

namespace {

// Cuts off what is below a whole millisecond: 10.9 ms gives 10.
long Milliseconds(Duration duration)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

} // namespace

OptionParser StatsdOptions::Parser(StatsdOptions* options)
{
    using std::chrono::milliseconds;
    OptionParser parser("zentrel-statsd", "[OPTION...]",
                        "Receives statsd lines (name:value|type[|@rate][|#tag:val,...]) over UDP "
                        "and TCP and sends them to the Zentrel viewer once per flush interval: "
                        "the name up to its first '.' is the window, the rest the probe. Starts "
                        "the viewer when none runs.");
    parser.Value("--listen", "HOST:PORT",
                 "UDP and TCP address, repeatable; [IPV6]:PORT; port 0 picks a free one "
                 "(default 127.0.0.1:8125)",
                 [options](const std::string& value) -> std::optional<std::string> {
                     std::string error;
                     // The reason from ListenAddress goes in brackets into the refusal, and
                     // nothing is added to the list then.
                     const std::optional<ListenAddress> address =
                         ListenAddress::Parse(value, &error);
                     if (!address.has_value())
                         return "is no address (" + error + ")";
                     // Adds to the list without looking for an equal address already in it.
                     options->listen.push_back(*address);
                     return std::nullopt;
                 });
    // The bounds, 10 to 3,600,000 ms, keep the interval above zero and well inside an int.
    parser.Time("--flush", "flush interval (default 1s)", kMilliseconds, milliseconds(10),
                std::chrono::hours(1),
                [options](Duration flush) { options->flushMs = int(Milliseconds(flush)); });
    parser.Value("--percentile", "P",
                 "timer percentile to send as NAME.pP, repeatable (default 90)",
                 [options](const std::string& value) { return options->TakePercentile(value); });
    parser.Whole("--max-series", "N", "distinct series kept at most (default 10000)", 1, 10000000,
                 [options](long n) { options->aggregation.maxSeries = size_t(n); });
    // The interval passes through whole milliseconds and is divided as a double, so parts of a
    // second survive: 1500 ms is stored as 1.5 and the lower bound of 10 ms as 0.01.
    parser.Time("--expire", "forget a series that received nothing this long (default 5m)",
                kSeconds, milliseconds(10), std::chrono::hours(24 * 7), [options](Duration expire) {
                    options->aggregation.expireSeconds = double(Milliseconds(expire)) / 1000;
                });
    // A second name replaces the first, unlike the repeatable options, which collect.
    parser.Value("--id", "NAME", "everything into the one window NAME, under whole names",
                 [options](const std::string& value) -> std::optional<std::string> {
                     if (value.empty())
                         return std::string("is empty");
                     options->aggregation.id = value;
                     return std::nullopt;
                 });
    parser.Flag("--tags", "append tags to probe names as name{k=v,...}",
                &options->aggregation.tagsInNames);
    // Stored as the plain microsecond count, without the rounding of Milliseconds: 50ms becomes
    // 50000. The upper bound, 1000000, is still exact in a float. Without this option the optional
    // stays empty.
    parser.Time("--pulse-rate",
                "the windows' redraw interval, 50ms to 1s, sent with each window's first message",
                kMicroseconds, milliseconds(50), std::chrono::seconds(1),
                [options](Duration rate) { options->pulseRate = float(rate.count()); });
    parser.Flag("--self", "add a window \"zentrel-statsd\" with the daemon's own counts",
                &options->self);
    parser.Time(
        "--tcp-timeout", "close a TCP connection that sends nothing this long (default 10s)",
        kMilliseconds, milliseconds(10), std::chrono::hours(1),
        [options](Duration timeout) { options->tcpTimeoutMs = int(Milliseconds(timeout)); });
    AddViewerOptions(&parser, &options->signature, &options->noStart);
    // The default address cannot be preset in the list, because --listen appends and would then
    // add to it instead of replacing it. The result of Parse is dereferenced unchecked, which
    // relies on the constant text being a valid address; keep that so when changing it.
    parser.Check([options]() -> std::optional<std::string> {
        if (options->listen.empty()) {
            std::string error;
            options->listen.push_back(
                *ListenAddress::Parse("127.0.0.1:" + std::to_string(kDefaultPort), &error));
        }
        return std::nullopt;
    });
    parser.Footer(kRunningExitStatuses);
    return parser;
}

std::optional<StatsdOptions> StatsdOptions::Parse(const std::vector<std::string>& args,
                                                  std::string* error)
{
    return ParseOptions<StatsdOptions>(args, error);
}

// Given percentiles replace the default one.
std::optional<std::string> StatsdOptions::TakePercentile(const std::string& value)
{
    double percentile = 0;
    // The range is open at 0 and closed at 100, so 100 is accepted and 0 is refused. A refusal
    // returns before the list is touched.
    if (!ParseReal(value, RealSyntax(), &percentile) || percentile <= 0 || percentile > 100)
        return std::string("is not a number above 0 and at most 100");
    std::vector<double>& percentiles = aggregation.percentiles;
    // Only the first accepted value clears the preset list; percentileGiven then keeps later ones
    // from clearing it again. Giving 50 and then 99 leaves 50 and 99, in that order.
    if (!percentileGiven)
        percentiles.clear();
    percentileGiven = true;
    // Compares the parsed numbers, not their text, so 95 and 95.0 are kept once.
    if (std::find(percentiles.begin(), percentiles.end(), percentile) == percentiles.end())
        percentiles.push_back(percentile);
    return std::nullopt;
}

} // namespace tools::statsd
