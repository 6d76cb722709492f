// zentrel-feed: lines of numbers from a pipe or files into a Zentrel window.
#include "FeedOptions.h"
#include "Feeder.h"
#include "StopSignals.h"
#include "ViewerLauncher.h"

#include "WireSizes.h"

#include <csignal>
#include <cstdio>

namespace {

constexpr auto kStartPatience = std::chrono::seconds(5);

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<FeedOptions> options =
        FeedOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options.has_value()) {
        std::fprintf(stderr, "zentrel-feed: %s (see --help)\n", error.c_str());
        return Feeder::kBadInput;
    }
    if (options->help) {
        std::fputs(FeedOptions::Usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("zentrel-feed %s\n", ZENTREL_VERSION);
        return 0;
    }
    // Before the messenger starts its thread, which must not take them.
    StopSignals stops;
    std::signal(SIGPIPE, SIG_IGN);

    const ViewerLauncher launcher(options->signature);
    std::unique_ptr<BMessenger> viewer = options->noStart
                                             ? launcher.Connect(&error)
                                             : launcher.ConnectStarting(kStartPatience, &error);
    if (viewer == nullptr) {
        std::fprintf(stderr, "zentrel-feed: %s%s.\n", error.c_str(),
                     options->noStart ? ", and --no-start forbids starting one" : "");
        return Feeder::kNoViewer;
    }
    Feeder feeder(*options, std::move(viewer), &stops, wire::kMaxMessageSize);
    return feeder.Run();
}
