// zentrel-feed: lines of numbers from a pipe or files into a Zentrel window.
#include "Explainer.h"
#include "FeedOptions.h"
#include "Feeder.h"
#include "StopSignals.h"
#include "ViewerLauncher.h"
#include "WireSizes.h"

#include <Messenger.h>

#include <csignal>
#include <cstdio>

namespace tools::feed {

int Main(int argc, char** argv)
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
    if (options->explain > 0)
        return Explainer(*options, stdout).Run();
    // Before the messenger starts its thread, which must not take them.
    StopSignals stops;
    std::signal(SIGPIPE, SIG_IGN);

    ViewerLauncher launcher(options->signature);
    if (!launcher.Answers()) {
        if (options->noStart) {
            std::fprintf(stderr,
                         "zentrel-feed: no viewer runs under %s, and --no-start forbids starting "
                         "one.\n",
                         options->signature.c_str());
            return Feeder::kNoViewer;
        }
        if (!launcher.Start(ViewerLauncher::FindProgram(), &error)) {
            std::fprintf(stderr, "zentrel-feed: no viewer runs, and %s.\n", error.c_str());
            return Feeder::kNoViewer;
        }
    }
    auto viewer = std::make_unique<BMessenger>(options->signature.c_str());
    Feeder feeder(*options, std::move(viewer), &stops, wire::kMaxMessageSize);
    return feeder.Run();
}

} // namespace tools::feed

int main(int argc, char** argv)
{
    return tools::feed::Main(argc, argv);
}
