// The command line of zentrel-feed.
#ifndef ZENTREL_FEED_OPTIONS_H
#define ZENTREL_FEED_OPTIONS_H

#include "LineParser.h"
#include "OptionParser.h"
#include "SampleBatch.h"
#include "StatProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::feed {

struct FeedOptions {
    std::string id = "zentrel-feed";
    std::vector<std::string> names;
    LineFormat format = LineFormat::Detect;
    bool strict = false;
    size_t maxLine = 1 << 20;
    int32 maxProbes = ProbeTable::kDefaultMaxProbes; // per window
    size_t batch = 65536;
    int flushMs = 20;
    SampleBatch::WindowSettings window;
    bool tee = false;
    bool noStart = false;
    bool verbose = false;
    bool windowPerKey = false;
    size_t explain = 0; // lines to explain instead of feeding; 0: feed
    std::string signature = stat_protocol::kViewerSignature;
    std::vector<std::string> inputs; // "-" is standard input

    // The command line's options, read into `options`.
    static OptionParser Parser(FeedOptions* options);
    // The options, or a one-line reason in `error`.
    static std::optional<FeedOptions> Parse(const std::vector<std::string>& args,
                                            std::string* error);
};

} // namespace tools::feed

#endif
