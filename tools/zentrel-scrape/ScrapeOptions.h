// The command line of zentrel-scrape.
#ifndef ZENTREL_SCRAPE_OPTIONS_H
#define ZENTREL_SCRAPE_OPTIONS_H

#include "Duration.h"
#include "OptionParser.h"
#include "StatProtocol.h"
#include "TargetUrl.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::scrape {

struct ScrapeOptions {
    std::vector<TargetUrl> targets;
    Duration interval = std::chrono::seconds(1); // between scrapes, and each scrape's time limit
    std::vector<std::string> matches;
    std::vector<std::string> drops;
    size_t maxSeries = 64;           // probes per window
    size_t maxWindowsPerTarget = 32; // with --window-by
    size_t maxBytes = size_t(64) << 20;
    std::string id;       // the window of every URL; empty: each URL's host:port
    std::string windowBy; // a label whose values name windows; empty: none
    std::string signature = stat_protocol::kViewerSignature;
    bool noStart = false;
    bool list = false; // print the series of one scrape, and exit

    // The command line's options, read into `options`.
    static OptionParser Parser(ScrapeOptions* options);
    // The options, or a one-line reason in `error`.
    static std::optional<ScrapeOptions> Parse(const std::vector<std::string>& args,
                                              std::string* error);
};

} // namespace tools::scrape

#endif
