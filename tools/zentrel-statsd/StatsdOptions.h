// The command line of zentrel-statsd.
#ifndef ZENTREL_STATSD_OPTIONS_H
#define ZENTREL_STATSD_OPTIONS_H

#include "ListenAddress.h"
#include "OptionParser.h"
#include "StatProtocol.h"
#include "StatsdAggregator.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::statsd {

struct StatsdOptions {
    // statsd's own port, where every client sends by default.
    static constexpr int kDefaultPort = 8125;

    std::vector<ListenAddress> listen; // 127.0.0.1:8125 when none is given
    int flushMs = 1000;
    AggregatorSettings aggregation;
    std::optional<float> pulseRate; // microseconds, sent with a window's first message
    bool self = false;
    bool noStart = false;
    int tcpTimeoutMs = 10000; // a TCP connection silent this long is closed
    std::string signature = stat_protocol::kViewerSignature;

    // The command line's options, read into `options`.
    static OptionParser Parser(StatsdOptions* options);
    // The options, or nothing with a one-line reason in `error`.
    static std::optional<StatsdOptions> Parse(const std::vector<std::string>& args,
                                              std::string* error);

private:
    bool percentileGiven = false;
    std::optional<std::string> TakePercentile(const std::string& value);
};

} // namespace tools::statsd

#endif
